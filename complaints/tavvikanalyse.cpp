/*
 * Shows the classification, costs and similar cases of the complaint that is current on the bound
 * data source, and saves edits to them. Signals from the source lead to Reload, which sets m_id
 * and m_shown, fills the controls and ends with RefreshSimilar. An edit copies m_shown, changes
 * one value in the copy and gives it to store, which takes it over as m_shown only after it was
 * saved. While m_filling is set, the edit handlers return at once, so that filling the controls is
 * not taken for the user's input.
 */
#include "tavvikanalyse.h"

#include "complaintstatus.h"
#include "datasource.h"
#include "dbengine.h"
#include "field.h"
#include "table.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using By = ComplaintAnalysis::SimilarBy;

// Only exactly 1 takes the singular: 1 gives "1 åpent", while 0 and 2 give "0 åpne" and "2 åpne".
// The words are read as UTF-8 because they hold Norwegian letters.
QString plural(qint64 n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// The list of the similar complaints, open ones first.
void showSimilarList(QWidget *parent, const QString &title, const QList<ComplaintAnalysis::SimilarCase> &cases)
{
    auto *dlg = new QDialog(parent, Qt::Window);
    dlg->setObjectName(QStringLiteral("LikeAvvikForm"));
    // show() does not wait for the user, so the dialog must outlive this function and free itself
    // when closed. If it is still open when the parent goes, the parent deletes it.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(title);
    auto *grid = new QTableWidget(int(cases.size()), 6, dlg);
    grid->setObjectName(QStringLiteral("LikeGrid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Dato"), QStringLiteral("Status"),
                                     QStringLiteral("Kunde"), QStringLiteral("Leverandør"), QStringLiteral("Parti")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    for (int r = 0; r < cases.size(); ++r) {
        const auto &c = cases[r];
        const QStringList cells{QString::number(c.id), c.dato.toString(QStringLiteral("dd.MM.yyyy")),
                                StatusText(c.aktiv), c.kunde, c.leverandor, c.parti};
        // The table widget takes ownership of each item.
        for (int col = 0; col < cells.size(); ++col)
            grid->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    grid->resizeColumnsToContents();
    auto *lay = new QVBoxLayout(dlg);
    lay->addWidget(grid);
    dlg->resize(640, 320);
    dlg->show();
}

} // namespace

TAvvikAnalyse::TAvvikAnalyse(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AvvikAnalyse"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);

    auto box = [this](const char *name) {
        auto *b = new QComboBox(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setEditable(false);
        return b;
    };
    cbKategori = box("cbKategori");
    cbArsak = box("cbArsak");
    cbAlvor = box("cbAlvor");
    KodeKnapp = new QToolButton(this);
    KodeKnapp->setObjectName(QStringLiteral("KodeKnapp"));
    KodeKnapp->setText(QStringLiteral("…"));
    KodeKnapp->setToolTip(QStringLiteral("Kodelister"));
    KodeKnapp->setAutoRaise(true);
    // Stays off until SetCodeListWindow supplies something to open.
    KodeKnapp->setEnabled(false);

    grid->addWidget(new QLabel(QStringLiteral("Kategori:"), this), 0, 0);
    grid->addWidget(cbKategori, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Årsak:"), this), 0, 2);
    grid->addWidget(cbArsak, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Alvor:"), this), 0, 4);
    auto *alvor = new QHBoxLayout;
    alvor->addWidget(cbAlvor, 1);
    alvor->addWidget(KodeKnapp);
    grid->addLayout(alvor, 0, 5);

    auto money = [this](const char *name, const char *tip) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignRight);
        e->setToolTip(QString::fromUtf8(tip));
        e->setMinimumWidth(60);
        return e;
    };
    eKreditert = money("eKreditert", "Kreditert kunde, kroner");
    eTimer = money("eTimer", "Intern kostnad: timer, kroner");
    eMateriell = money("eMateriell", "Intern kostnad: materiell, kroner");
    eFrakt = money("eFrakt", "Intern kostnad: frakt, kroner");
    eGjenvunnet = money("eGjenvunnet", "Dekket av leverandør, kroner");
    lNetto = new QLabel(this);
    lNetto->setObjectName(QStringLiteral("lNetto"));
    lNetto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lNetto->font();
    bold.setBold(true);
    lNetto->setFont(bold);

    grid->addWidget(new QLabel(QStringLiteral("Kreditert:"), this), 1, 0);
    grid->addWidget(eKreditert, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Timer:"), this), 1, 2);
    grid->addWidget(eTimer, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Materiell:"), this), 1, 4);
    grid->addWidget(eMateriell, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Frakt:"), this), 2, 0);
    grid->addWidget(eFrakt, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Fra lev.:"), this), 2, 2);
    grid->addWidget(eGjenvunnet, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Netto:"), this), 2, 4);
    grid->addWidget(lNetto, 2, 5);

    lLike = new QLabel(this);
    lLike->setObjectName(QStringLiteral("lLike"));
    lLike->setWordWrap(true);
    // Rich text makes the anchors built by RefreshSimilar clickable; their href is what
    // LikeLinkActivated receives.
    lLike->setTextFormat(Qt::RichText);
    // Room for the warning and the counts, wrapped: the window's size is fixed.
    lLike->setMinimumHeight(lLike->fontMetrics().lineSpacing() * 4 + 4);
    lLike->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lLike, 3, 0, 1, 6);
    lMelding = new QLabel(this);
    lMelding->setObjectName(QStringLiteral("lMelding"));
    lMelding->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    lMelding->setWordWrap(true);
    lMelding->hide();
    grid->addWidget(lMelding, 4, 0, 1, 6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    const struct {
        QComboBox *box;
        CodeList list;
    } boxes[] = {{cbKategori, CodeList::Kategori}, {cbArsak, CodeList::Arsak}, {cbAlvor, CodeList::Alvor}};
    // activated comes only from the user's choice, not from setCurrentIndex. The list is captured
    // by value because the boxes array is gone once the constructor ends.
    for (const auto &b : boxes)
        connect(b.box, &QComboBox::activated, this, [this, list = b.list] { CodeChanged(list); });
    // One handler serves the five fields; the captured pointer tells CostEdited which cost part
    // was edited.
    for (QLineEdit *e : {eKreditert, eTimer, eMateriell, eFrakt, eGjenvunnet})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { CostEdited(e); });
    connect(lLike, &QLabel::linkActivated, this, &TAvvikAnalyse::LikeLinkActivated);
    connect(KodeKnapp, &QToolButton::clicked, this, [this] {
        if (m_showCodeLists)
            m_showCodeLists();
    });
    // The panel starts disabled, and Reload enables it once a stored complaint can be edited.
    setEnabled(false);
}

// An empty function turns the button off again.
void TAvvikAnalyse::SetCodeListWindow(std::function<void()> show)
{
    m_showCodeLists = std::move(show);
    KodeKnapp->setEnabled(bool(m_showCodeLists));
}

void TAvvikAnalyse::Bind(DataSource *source)
{
    // Drops every connection from the former source to this panel, the lambda's included since
    // this is its context object, so that one source at a time drives the panel.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (!source)
        return;
    connect(source, &DataSource::RecordMoved, this, &TAvvikAnalyse::Reload);
    connect(source, &DataSource::LayoutChange, this, &TAvvikAnalyse::Reload);
    connect(source, &DataSource::StateChange, this, &TAvvikAnalyse::Reload);
    // A null field stands for a change not tied to one field, so everything is read again. Of the
    // named fields only the three that the similar cases are looked up by matter here; a change in
    // another leaves the panel as it is.
    connect(source, &DataSource::DataChange, this, [this](Field *f) {
        if (!f) {
            Reload();
            return;
        }
        const QString n = f->FieldName();
        if (n == QLatin1String("kunde") || n == QLatin1String("leverandor") || n == QLatin1String("partinummer"))
            RefreshSimilar();
    });
    Reload();
}

// m_source is a QPointer and turns null when the source is destroyed, so the result must be
// tested.
Table *TAvvikAnalyse::table() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

// Null covers no source, no table and a closed table alike. A caller that gets an engine can
// therefore use table() without a test of its own.
DbEngine *TAvvikAnalyse::engine() const
{
    Table *t = table();
    return t && t->Active() ? t->Engine() : nullptr;
}

// engine() has to come first in the condition: it is what guarantees that t is not null in the
// tests after it. The answer also depends on m_id, so Reload sets that before asking.
bool TAvvikAnalyse::usable() const
{
    Table *t = table();
    // A new complaint not stored yet has no row to link to: it is classified once stored.
    return engine() && t->State() != TableState::Insert && !t->IsEmpty() && m_id > 0;
}

// Each row shows code and text but carries the bare code as its data, which is what CodeChanged
// stores. The empty first row lets the user take a code away again. An inactive code is listed
// only when the complaint already has it, so it stays visible but cannot be newly chosen for
// others.
void TAvvikAnalyse::fillCodes(QComboBox *box, CodeList list, const QString &current)
{
    box->clear();
    box->addItem(QString(), QString());
    QList<CodeEntry> codes;
    DbEngine *db = engine();
    ComplaintAnalysis a(*db);
    a.Codes(list, codes);
    bool have = current.isEmpty();
    for (const CodeEntry &c : codes) {
        if (!c.aktiv && c.kode != current)
            continue;
        const QString text = c.kode + QStringLiteral(" – ") + c.tekst + (c.aktiv ? QString() : QStringLiteral(" (inaktiv)"));
        box->addItem(text, c.kode);
        have = have || c.kode == current;
    }
    // A code another desk deleted stays on the complaint and is shown as it is.
    if (!have)
        box->addItem(current + QStringLiteral(" (slettet)"), current);
    // There is a row to find in each case: the empty one, the listed code or the one marked as
    // deleted.
    box->setCurrentIndex(box->findData(current));
}

// The order matters: m_id and an empty m_shown come first, so that nothing of the previous
// complaint remains, then the tables, the stored values, the enabled state and at last the
// controls.
void TAvvikAnalyse::Reload()
{
    // Disabling a field that has the focus can make it emit editingFinished, and CostEdited must
    // not take that for an edit of the new complaint.
    m_filling = true;
    lMelding->hide();
    Table *t = table();
    Field *id = t && t->Active() ? t->FindField(QStringLiteral("id")) : nullptr;
    // 0 means no complaint, which usable() refuses.
    m_id = id && !t->IsEmpty() ? id->AsInteger() : 0;
    m_shown = ComplaintClassification();
    if (DbEngine *db = engine()) {
        ComplaintAnalysis a(*db);
        // EnsureTables runs once for each engine in use, not at every move of the cursor. After a
        // failure m_tablesReady stays false, so the next Reload tries again; another engine also
        // starts it anew.
        if (!m_tablesReady || m_tablesOn != db) {
            m_tablesReady = a.EnsureTables();
            m_tablesOn = db;
        }
        if (m_tablesReady && usable())
            a.Load(m_id, m_shown);
    }
    const bool on = m_tablesReady && usable();
    // Must come before showCosts, which decides by isEnabled() whether to show amounts.
    setEnabled(on);
    if (on) {
        fillCodes(cbKategori, CodeList::Kategori, m_shown.kategori);
        fillCodes(cbArsak, CodeList::Arsak, m_shown.arsak);
        fillCodes(cbAlvor, CodeList::Alvor, m_shown.alvor);
    } else {
        for (QComboBox *b : {cbKategori, cbArsak, cbAlvor})
            b->clear();
    }
    showCosts();
    m_filling = false;
    // Runs for a disabled panel too, since it makes its own checks and clears the line when there
    // is no open table.
    RefreshSimilar();
}

// A cost part of 0 is shown as an empty field, but the net amount is written out even when it is
// 0. The red mark of a refused entry is taken off as well. On a disabled panel all the texts are
// empty.
void TAvvikAnalyse::showCosts()
{
    const ComplaintCosts &k = m_shown.kost;
    const bool on = isEnabled();
    const struct {
        QLineEdit *e;
        Ore v;
    } parts[] = {{eKreditert, k.kreditert}, {eTimer, k.timer}, {eMateriell, k.materiell}, {eFrakt, k.frakt},
                 {eGjenvunnet, k.gjenvunnet}};
    for (const auto &p : parts) {
        p.e->setText(on && p.v != 0 ? FormatKroner(p.v) : QString());
        p.e->setStyleSheet(QString());
    }
    lNetto->setText(on ? FormatKroner(k.Netto()) : QString());
}

// The message stays until a Reload, a successful store or an unchanged amount hides it.
void TAvvikAnalyse::refuse(const QString &why)
{
    lMelding->setText(why);
    lMelding->show();
}

// Saves the whole classification under m_id, not just the changed part, so c must start as a copy
// of m_shown. False comes with a message when Save refuses, and without one when there is no
// usable complaint.
bool TAvvikAnalyse::store(const ComplaintClassification &c)
{
    DbEngine *db = engine();
    if (!db || !usable())
        return false;
    ComplaintAnalysis a(*db);
    QString why;
    if (!a.Save(m_id, c, &why)) {
        refuse(why);
        return false;
    }
    // Set only after the save went through, so that the next edit does not build on values that
    // were refused.
    m_shown = c;
    lMelding->hide();
    return true;
}

void TAvvikAnalyse::CodeChanged(CodeList list)
{
    if (m_filling)
        return;
    QComboBox *box = list == CodeList::Kategori ? cbKategori : list == CodeList::Arsak ? cbArsak : cbAlvor;
    ComplaintClassification c = m_shown;
    // The other codes and the costs go along unchanged in the copy. Choosing the empty row stores
    // an empty code.
    c.code(list) = box->currentData().toString();
    if (!store(c)) {
        // The box goes back to what the complaint has, and the list is read anew (the code may
        // have gone on another desk).
        m_filling = true;
        const QString why = lMelding->text();
        fillCodes(box, list, m_shown.code(list));
        m_filling = false;
        refuse(why);
    }
}

// Ends in one of three ways: text that cannot be read is marked red and kept, an amount equal to
// the stored one is only tidied up, and a new amount is saved.
void TAvvikAnalyse::CostEdited(QLineEdit *edit)
{
    if (m_filling || !usable())
        return;
    Ore v = 0;
    QString why;
    if (!ParseKroner(edit->text(), v, &why)) {
        // The typed text stays for the user to mend; nothing is stored.
        edit->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        refuse(why);
        return;
    }
    ComplaintClassification c = m_shown;
    // A reference into the copy, so the assignment below changes just the part that belongs to the
    // edited field. The last branch stands for eGjenvunnet without a test; a further cost field
    // would need its own branch before it.
    Ore &part = edit == eKreditert ? c.kost.kreditert
                : edit == eTimer   ? c.kost.timer
                : edit == eMateriell ? c.kost.materiell
                : edit == eFrakt   ? c.kost.frakt
                                   : c.kost.gjenvunnet;
    part = v;
    // Nothing is written when the amount is the same, but the text is put in the standard format,
    // and 0 becomes empty. This also removes the red mark when the user goes back to the stored
    // amount.
    if (c == m_shown) {
        edit->setStyleSheet(QString());
        edit->setText(v != 0 ? FormatKroner(v) : QString());
        lMelding->hide();
        return;
    }
    if (store(c)) {
        m_filling = true;
        // Fills the fields from the new m_shown and works out the net amount again.
        showCosts();
        m_filling = false;
    }
}

// The kind's enum value is the index, so the values must lie within the four places of m_similar.
// The counts are those of the latest RefreshSimilar.
ComplaintAnalysis::SimilarCount TAvvikAnalyse::SimilarShown(ComplaintAnalysis::SimilarBy by) const
{
    return m_similar[size_t(by)];
}

void TAvvikAnalyse::RefreshSimilar()
{
    // Emptied first, so that SimilarShown does not give the former complaint's counts when this
    // returns early.
    m_similar.fill({});
    Table *t = table();
    DbEngine *db = engine();
    if (!db || t->IsEmpty()) {
        lLike->clear();
        return;
    }
    // A field the table lacks counts as an empty one, and spaces around the text are dropped
    // before the lookup.
    auto value = [t](const char *name) {
        Field *f = t->FindField(QString::fromLatin1(name));
        return f ? f->AsString().trimmed() : QString();
    };
    const QString kunde = value("kunde");
    const QString leverandor = value("leverandor");
    const QString parti = value("partinummer");
    Field *idField = t->FindField(QStringLiteral("id"));
    const qint64 id = idField ? idField->AsInteger() : 0;
    ComplaintAnalysis a(*db);
    // Read once, so that all four lookups use the same day even around midnight.
    const QDate today = QDate::currentDate();
    a.Similar(By::Kunde, kunde, QString(), id, today, m_similar[size_t(By::Kunde)]);
    a.Similar(By::Leverandor, leverandor, QString(), id, today, m_similar[size_t(By::Leverandor)]);
    a.Similar(By::Parti, parti, QString(), id, today, m_similar[size_t(By::Parti)]);
    // Only this kind needs two keys, supplier and lot; the three above pass an empty second key.
    a.Similar(By::LeverandorParti, leverandor, parti, id, today, m_similar[size_t(By::LeverandorParti)]);

    QStringList parts;
    // Sets the order on the line: lot, customer, supplier. The link names must match those
    // LikeLinkActivated compares with. Supplier and lot together are left out because they get the
    // warning of their own below.
    const struct {
        By by;
        const char *link;
        const char *what;
    } kinds[] = {{By::Parti, "parti", "samme parti"}, {By::Kunde, "kunde", "samme kunde"},
                 {By::Leverandor, "leverandor", "samme leverandør"}};
    // Kinds without a hit are skipped. Three cases for the customer, one of them open, give "samme
    // kunde: 3 (1 åpent)".
    for (const auto &k : kinds) {
        const auto &n = m_similar[size_t(k.by)];
        if (n.antall == 0)
            continue;
        parts << QStringLiteral("<a href=\"%1\">%2: %3</a> (%4)")
                     .arg(QString::fromLatin1(k.link), QString::fromUtf8(k.what))
                     .arg(n.antall)
                     .arg(plural(n.apne, "åpent", "åpne"));
    }
    QString html;
    // With two open cases the warning begins "Mulig partifeil: 2 åpne avvik til". Supplier and lot
    // are typed text and must be escaped, since the label reads HTML and a < or & in a name would
    // otherwise be taken as markup.
    const auto &batch = m_similar[size_t(By::LeverandorParti)];
    // Another open complaint from the same supplier on the same lot: the sign of a batch fault.
    if (batch.apne > 0)
        html = QStringLiteral("<a href=\"batch\" style=\"color:#ff0000\"><b>Mulig partifeil: %1 fra %2 på parti %3"
                              "</b></a><br>")
                   .arg(plural(batch.apne, "åpent avvik til", "åpne avvik til"), leverandor.toHtmlEscaped(),
                        parti.toHtmlEscaped());
    // Without hits and without a warning the text stays empty and the line is blank.
    if (!parts.isEmpty())
        html += QStringLiteral("Andre avvik siste 12 mnd, ") + parts.join(QStringLiteral(", "));
    lLike->setText(html);
}

// The keys are read from the current record at the moment of the click and not taken from the
// link, which carries only the kind.
void TAvvikAnalyse::LikeLinkActivated(const QString &link)
{
    Table *t = table();
    DbEngine *db = engine();
    if (!db)
        return;
    auto value = [t](const char *name) {
        Field *f = t->FindField(QString::fromLatin1(name));
        return f ? f->AsString().trimmed() : QString();
    };
    // The lot is the starting choice, so the link "parti" needs no branch of its own below.
    By by = By::Parti;
    QString v = value("partinummer");
    QString lot;
    QString title = QStringLiteral("Avvik med parti ") + v;
    if (link == QLatin1String("kunde")) {
        by = By::Kunde;
        v = value("kunde");
        title = QStringLiteral("Avvik for kunde ") + v;
    } else if (link == QLatin1String("leverandor")) {
        by = By::Leverandor;
        v = value("leverandor");
        title = QStringLiteral("Avvik for leverandør ") + v;
    } else if (link == QLatin1String("batch")) {
        by = By::LeverandorParti;
        // v still holds the lot number here and must be passed on before the supplier takes its
        // place.
        lot = v;
        v = value("leverandor");
        title = QStringLiteral("Avvik fra %1 på parti %2").arg(v, lot);
    }
    Field *idField = t->FindField(QStringLiteral("id"));
    QList<ComplaintAnalysis::SimilarCase> cases;
    ComplaintAnalysis a(*db);
    // The window opens only when the list could be read.
    if (a.SimilarList(by, v, lot, idField ? idField->AsInteger() : 0, QDate::currentDate(), cases))
        showSimilarList(this, title + QStringLiteral(" siste 12 måneder"), cases);
}
