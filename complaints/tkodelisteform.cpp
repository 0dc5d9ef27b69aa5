/*
 * Edits one code list at a time in a grid of code, text and active mark. The grid holds the only
 * copy of what is typed: load() fills it from the database, saving hands its rows one by one to
 * SaveCode(), and deleting acts on the current row. A row is known as stored or new by the code
 * kept in its first cell's item data. Showing the window or choosing another list reads the grid
 * anew, so typing that was not saved is dropped then. CodesChanged tells other windows after a
 * save or a delete.
 */
#include "tkodelisteform.h"

#include "complaintanalysis.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order here is the order of the entries in ListeBox, whose index is used straight into this
// array: index 1 is CodeList::Arsak.
constexpr CodeList kLists[] = {CodeList::Kategori, CodeList::Arsak, CodeList::Alvor};
// Rows read from the database carry their code here; a new row has none.
constexpr int StoredCodeRole = Qt::UserRole + 1;

} // namespace

TKodelisteForm::TKodelisteForm(std::function<DbEngine *()> database, QWidget *parent)
    : QWidget(parent, Qt::Window), m_database(std::move(database))
{
    setObjectName(QStringLiteral("KodelisteForm"));
    setWindowTitle(QStringLiteral("Kodelister"));
    ListeBox = new QComboBox(this);
    ListeBox->setObjectName(QStringLiteral("ListeBox"));
    for (CodeList l : kLists)
        ListeBox->addItem(CodeListTitle(l));
    Grid = new QTableWidget(0, 3, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Tekst"), QStringLiteral("Aktiv")});
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    NyKnapp = button("NyKnapp", QStringLiteral("&Ny"));
    LagreKnapp = button("LagreKnapp", QStringLiteral("&Lagre"));
    SlettKnapp = button("SlettKnapp", QStringLiteral("&Slett"));
    LukkKnapp = button("LukkKnapp", QStringLiteral("L&ukk"));
    lMelding = new QLabel(this);
    lMelding->setObjectName(QStringLiteral("lMelding"));
    lMelding->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("&Liste:"), this));
    top->addWidget(ListeBox, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {NyKnapp, LagreKnapp, SlettKnapp})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(LukkKnapp);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid, 1);
    lay->addWidget(lMelding);
    lay->addLayout(buttons);
    resize(460, 360);

    // activated comes only from the user's own choice, so setting the box's index in code does not
    // read the grid anew.
    connect(ListeBox, &QComboBox::activated, this, &TKodelisteForm::ListeBoxChange);
    connect(NyKnapp, &QPushButton::clicked, this, &TKodelisteForm::NyKnappClick);
    connect(LagreKnapp, &QPushButton::clicked, this, &TKodelisteForm::LagreKnappClick);
    connect(SlettKnapp, &QPushButton::clicked, this, &TKodelisteForm::SlettKnappClick);
    connect(LukkKnapp, &QPushButton::clicked, this, &QWidget::close);
}

void TKodelisteForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TKodelisteForm::FormShow()
{
    // The old message goes before load(), so that an error reported by load() stays to be read.
    say(QString(), false);
    load();
}

void TKodelisteForm::ListeBoxChange(int)
{
    say(QString(), false);
    load();
}

void TKodelisteForm::say(const QString &text, bool error)
{
    lMelding->setText(text);
    lMelding->setStyleSheet(error ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
}

void TKodelisteForm::load()
{
    // Emptied before anything can fail: without a connection, or after a failed read, the grid is
    // empty instead of showing another list's rows under this title.
    Grid->setRowCount(0);
    DbEngine *db = m_database ? m_database() : nullptr;
    const bool on = db != nullptr;
    for (QWidget *w : {static_cast<QWidget *>(NyKnapp), static_cast<QWidget *>(LagreKnapp),
                       static_cast<QWidget *>(SlettKnapp)})
        w->setEnabled(on);
    if (!db)
        return;
    ComplaintAnalysis a(*db);
    QList<CodeEntry> codes;
    // An index of -1, no entry chosen, counts as the first list. Codes() runs only once the tables
    // are there, and LastError() tells which of the two steps failed.
    if (!a.EnsureTables() || !a.Codes(kLists[qMax(0, ListeBox->currentIndex())], codes)) {
        say(a.LastError(), true);
        return;
    }
    Grid->setRowCount(int(codes.size()));
    for (int r = 0; r < codes.size(); ++r) {
        auto *code = new QTableWidgetItem(codes[r].kode);
        // The code is the key the complaints hold: it is not changed, only its text.
        code->setFlags(code->flags() & ~Qt::ItemIsEditable);
        // Set only for rows that come from the database. NyKnappClick() leaves it unset, and
        // saving and deleting tell new rows from stored ones by that.
        code->setData(StoredCodeRole, codes[r].kode);
        Grid->setItem(r, 0, code);
        Grid->setItem(r, 1, new QTableWidgetItem(codes[r].tekst));
        auto *active = new QTableWidgetItem;
        // The mark is changed by its check box alone; the cell takes no text.
        active->setFlags((active->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        active->setCheckState(codes[r].aktiv ? Qt::Checked : Qt::Unchecked);
        Grid->setItem(r, 2, active);
    }
}

// The new row lives only in the grid until it is saved. All three cells get an item, because
// LagreKnappClick() reads every cell of every row without testing for null. The code cell stays
// editable here, unlike in load(), since the key is yet to be chosen.
void TKodelisteForm::NyKnappClick()
{
    const int r = Grid->rowCount();
    Grid->insertRow(r);
    Grid->setItem(r, 0, new QTableWidgetItem);
    Grid->setItem(r, 1, new QTableWidgetItem);
    auto *active = new QTableWidgetItem;
    active->setFlags((active->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    active->setCheckState(Qt::Checked);
    Grid->setItem(r, 2, active);
    Grid->setCurrentCell(r, 0);
    Grid->editItem(Grid->item(r, 0));
}

void TKodelisteForm::LagreKnappClick()
{
    DbEngine *db = m_database ? m_database() : nullptr;
    if (!db)
        return;
    ComplaintAnalysis a(*db);
    const CodeList list = kLists[qMax(0, ListeBox->currentIndex())];
    QStringList refused;
    // Each row is saved on its own, and a refused one does not stop those after it. With three
    // rows where the second is refused, the first and third are still handed to SaveCode(), and
    // the message names "Rad 2" since rows are counted from 1 for the user.
    for (int r = 0; r < Grid->rowCount(); ++r) {
        CodeEntry e;
        // Spaces around the code are dropped before it is saved or tested for being empty; the
        // text is kept as typed.
        e.kode = Grid->item(r, 0)->text().trimmed();
        e.tekst = Grid->item(r, 1)->text();
        e.aktiv = Grid->item(r, 2)->checkState() == Qt::Checked;
        // An empty new row is left out.
        if (e.kode.isEmpty() && e.tekst.isEmpty() && !Grid->item(r, 0)->data(StoredCodeRole).isValid())
            continue;
        QString why;
        if (!a.SaveCode(list, e, &why))
            refused << QStringLiteral("Rad %1: %2").arg(r + 1).arg(why);
    }
    if (!refused.isEmpty()) {
        // The rows stay as typed, for the user to mend.
        say(refused.join(QLatin1Char('\n')), true);
        // Other rows may have been stored although one was refused, so the listeners are told here
        // too.
        emit CodesChanged();
        return;
    }
    // Reading back gives the new rows their stored code and locks their code cells.
    load();
    say(QStringLiteral("Lagret."), false);
    emit CodesChanged();
}

void TKodelisteForm::SlettKnappClick()
{
    const int r = Grid->currentRow();
    if (r < 0)
        return;
    const QVariant stored = Grid->item(r, 0)->data(StoredCodeRole);
    // A row that was never stored is only taken out of the grid; the database is not asked.
    if (!stored.isValid()) {
        Grid->removeRow(r);
        return;
    }
    DbEngine *db = m_database ? m_database() : nullptr;
    if (!db)
        return;
    ComplaintAnalysis a(*db);
    qint64 uses = 0;
    const QString code = stored.toString();
    // The count in uses is shown only for InUse, where the row stays so that the user can make it
    // inactive instead. Deleted and Missing both read the grid anew, which takes the row away, and
    // set their message after that.
    switch (a.DeleteCode(kLists[qMax(0, ListeBox->currentIndex())], code, &uses)) {
    case ComplaintAnalysis::DeleteResult::Deleted:
        load();
        say(QStringLiteral("Koden %1 er slettet.").arg(code), false);
        emit CodesChanged();
        break;
    case ComplaintAnalysis::DeleteResult::InUse:
        say(QStringLiteral("Koden %1 er i bruk på %2 avvik og kan ikke slettes. Gjør den inaktiv i stedet.")
                .arg(code)
                .arg(uses),
            true);
        break;
    case ComplaintAnalysis::DeleteResult::Missing:
        load();
        say(QStringLiteral("Koden %1 finnes ikke lenger.").arg(code), true);
        break;
    case ComplaintAnalysis::DeleteResult::Failed:
        say(a.LastError(), true);
        break;
    }
}
