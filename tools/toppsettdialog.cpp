/*
 * Builds a tabbed settings dialog out of a table of keys, fills its controls from the stored
 * settings and writes them back. The constructor only creates the widgets; the values come in when
 * the window is shown, which leads through FormShow to Les. OK and "Bruk" store the fields through
 * Skriv, and "Hent" reads them in again with Les. The controls meet in m_controls, keyed by object
 * name, so a name in the key table has to match the names looked up here, and buildTabs has to run
 * before anything reads or writes a field. The System tab can also send the settings files to a
 * server or fetch them, after which the dialog loads what arrived.
 */
#include "toppsettdialog.h"

#include "cp1252.h"
#include "dialogs.h"
#include "ftpfiles.h"
#include "ftptransfer.h"
#include "log.h"
#include "printengine.h"
#include "printer.h"
#include "programname.h"
#include "replacetextfile.h"
#include "settings.h"
#include "systemqueries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order of the three parts matters: chooseFile splits the string at ";;" and picks by index,
// where 0 is the HTML filter and 2 is "Programfiler".
const QString kProgramFilter = QStringLiteral("Hyper Text Markup Language (*.HTM* *.htm*);;Alle filer (*);;Programfiler (*)");

// Each page sits in a scroll area, so a long tab scrolls and does not force the window to grow.
// The returned grid is installed on the page, which is how pageOf in buildTabs gets back from a
// grid to its page with parentWidget().
QGridLayout *tabGrid(QTabWidget *tabs, const QString &title)
{
    auto *scroll = new QScrollArea(tabs);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    // The ampersand marks the shortcut letter and is dropped from the name: "Arbei&d" gives
    // "ArbeidPage".
    page->setObjectName(QString(title).remove(QLatin1Char('&')) + QStringLiteral("Page"));
    auto *grid = new QGridLayout(page);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(page);
    tabs->addTab(scroll, title);
    return grid;
}

// These kinds carry their caption in the check box itself, so buildTabs gives them no separate
// label.
bool isCheck(SetupKind k)
{
    return k == SetupKind::IntCheck || k == SetupKind::BoolCheck || k == SetupKind::JaCheck
           || k == SetupKind::JaUnlessNei;
}

// Skriv and workingTimeMissing both read times through this function, so they agree on what counts
// as empty. A partly filled field is returned as it stands, without the mask's blanks.
QString timeText(const QLineEdit *e)
{
    // An empty time field holds only its colon; nothing was typed then.
    const QString t = e->text();
    return t == QLatin1String(":") ? QString() : t;
}

} // namespace

TOppsettDialog::TOppsettDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OppsettDialog"));
    setWindowTitle(QStringLiteral("Oppsett"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    setFont(f);
    // Wider than the design: every tab's fields must be readable in the desktop's fonts.
    resize(820, 500);

    auto *v = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    // PageControl1 has to exist by now, since the pages are created as its children.
    buildTabs();

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *h = new QHBoxLayout(panel);
    h->addStretch(1);
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, panel);
        b->setObjectName(QLatin1String(name));
        h->addWidget(b);
        return b;
    };
    OKBtn = button("OKBtn", QStringLiteral("O&k"));
    OKBtn->setDefault(true);
    CancelBtn = button("CancelBtn", QStringLiteral("&Avbryt"));
    BitBtn1 = button("BitBtn1", QStringLiteral("Bruk"));
    BitBtn3 = button("BitBtn3", QStringLiteral("Hent"));
    v->addWidget(panel);
    connect(OKBtn, &QPushButton::clicked, this, &TOppsettDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TOppsettDialog::CancelBtnClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TOppsettDialog::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TOppsettDialog::BitBtn3Click);

    // FormCreate
    if (ProgramName.isEmpty())
        ProgramName = QStringLiteral("Oppsett");
    // The flag is what ShowSetupDialog reports to its caller. Skriv sets it, Les clears it.
    m_saved = false;
}

// Creates the widget for one key and registers it under the key's control name. Les and Skriv cast
// the widget by the same kind without checking, so the class chosen here must fit the casts there.
// A new kind needs a case in all three methods; without one here, w stays null and the naming
// below the switch fails.
QWidget *TOppsettDialog::makeControl(const SetupKey &key, QWidget *parent)
{
    QWidget *w = nullptr;
    switch (key.kind) {
    case SetupKind::Text:
    case SetupKind::Password:
    case SetupKind::WholeNumber: {
        auto *e = new QLineEdit(parent);
        if (key.kind == SetupKind::Password)
            e->setEchoMode(QLineEdit::Password);
        if (key.kind == SetupKind::WholeNumber)
            e->setMaximumWidth(60);
        w = e;
        break;
    }
    case SetupKind::Time: {
        auto *e = new QLineEdit(parent);
        // In a Qt mask 9 is a required digit and 0 an optional one, and the character after the
        // semicolon is shown for blanks. The colon is part of the field's text even when nothing
        // is typed, which is why timeText exists.
        e->setInputMask(QStringLiteral("90:00;_"));
        e->setMaximumWidth(60);
        w = e;
        break;
    }
    case SetupKind::Spin: {
        auto *s = new QSpinBox(parent);
        // The range must be set before Les fills the box, because setValue clamps. With a range of
        // 1 to 9, a stored 12 is shown as 9, and Skriv then writes 9.
        s->setRange(key.minimum, key.maximum);
        w = s;
        break;
    }
    case SetupKind::IntCheck:
    case SetupKind::BoolCheck:
    case SetupKind::JaCheck:
    case SetupKind::JaUnlessNei:
        w = new QCheckBox(key.label, parent);
        break;
    case SetupKind::Combo: {
        auto *c = new QComboBox(parent);
        // Being editable lets Les show a stored text that is not among the items; on a fixed list
        // setCurrentText would ignore it. NoInsert keeps typed text from being added to the list.
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(key.items);
        w = c;
        break;
    }
    }
    w->setObjectName(key.control);
    m_controls.insert(key.control, w);
    return w;
}

// Lays out the key table first and then adds what the table cannot describe, tab by tab. The later
// blocks look up controls made by the first loop, so that loop has to stay ahead of them.
void TOppsettDialog::buildTabs()
{
    QHash<QString, QGridLayout *> grids;
    QHash<QString, int> counts;
    // "&Tekster" gets no grid and no page here, because its page is a tab widget inserted further
    // down. A key placed on that tab would make pageOf follow a null pointer.
    for (const QString &tab : SetupTabs())
        grids.insert(tab, tab == QLatin1String("&Tekster") ? nullptr : tabGrid(PageControl1, tab));
    // Key rows on their tab, two label-and-control pairs to a line on the long tabs.
    auto place = [&](const QString &tab, const QString &label, QWidget *control) {
        QGridLayout *g = grids.value(tab);
        // A tab missing from the hash starts at 0, so n is the number of controls already placed
        // there. With 14 rows to a column, the control with n = 17 lands in row 3, its label in
        // grid column 2 and the control itself in column 3.
        const int n = counts[tab]++;
        const int perColumn = 14;
        const int row = n % perColumn;
        const int col = (n / perColumn) * 2;
        if (!label.isEmpty()) {
            auto *l = new QLabel(label, control->parentWidget());
            l->setBuddy(control); // the underlined letter goes to the field
            g->addWidget(l, row, col);
        }
        g->addWidget(control, row, col + 1);
    };
    auto pageOf = [&](const QString &tab) { return grids.value(tab)->parentWidget(); };

    for (const SetupKey &k : SetupKeys()) {
        if (k.tab == QLatin1String("Databaser") && k.key.startsWith(QLatin1String("Database_")))
            continue; // the database rows are laid out as a table below
        QWidget *c = makeControl(k, pageOf(k.tab));
        place(k.tab, isCheck(k.kind) ? QString() : k.label, c);
    }

    // "&Avdeling" is complete; "Arbei&d" gets its radio group.
    {
        QWidget *page = pageOf(QStringLiteral("Arbei&d"));
        auto *group = new QGroupBox(QStringLiteral("Bortetillegg"), page);
        group->setObjectName(QStringLiteral("RadioGroupBorte"));
        auto *gl = new QHBoxLayout(group);
        // Radio buttons with the same parent exclude each other, so both must be children of this
        // group box.
        Kroner = new QRadioButton(QStringLiteral("Kroner"), group);
        Kroner->setObjectName(QStringLiteral("Kroner"));
        Prosent = new QRadioButton(QStringLiteral("Prosent"), group);
        Prosent->setObjectName(QStringLiteral("Prosent"));
        gl->addWidget(Kroner);
        gl->addWidget(Prosent);
        place(QStringLiteral("Arbei&d"), QString(), group);
        m_controls.insert(QStringLiteral("RadioGroupBorte"), group);
    }
    // Kept as a member because done() and workingTimeMissing use the field directly. The key table
    // has to supply a line edit of this name.
    ArbeidStart = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("ArbeidStart")));

    // "&Utskrift": the two printer boxes with their default-printer ticks.
    {
        QWidget *page = pageOf(QStringLiteral("&Utskrift"));
        Skriver = new QComboBox(page);
        Skriver->setObjectName(QStringLiteral("Skriver"));
        StandardSkriver = new QCheckBox(QStringLiteral("Bruk standardskriver"), page);
        StandardSkriver->setObjectName(QStringLiteral("StandardSkriver"));
        BrevSkriver = new QComboBox(page);
        BrevSkriver->setObjectName(QStringLiteral("BrevSkriver"));
        StandardBrev = new QCheckBox(QStringLiteral("Bruk standardskriver"), page);
        StandardBrev->setObjectName(QStringLiteral("StandardBrev"));
        place(QStringLiteral("&Utskrift"), QStringLiteral("&Liste-skriver:"), Skriver);
        place(QStringLiteral("&Utskrift"), QString(), StandardSkriver);
        place(QStringLiteral("&Utskrift"), QStringLiteral("&Brev-skriver:"), BrevSkriver);
        place(QStringLiteral("&Utskrift"), QString(), StandardBrev);
        for (QWidget *w : {static_cast<QWidget *>(Skriver), static_cast<QWidget *>(StandardSkriver),
                           static_cast<QWidget *>(BrevSkriver), static_cast<QWidget *>(StandardBrev)})
            m_controls.insert(w->objectName(), w);
        // clicked and activated are emitted for the user's actions only, not when code sets a
        // value. Les can therefore fill these controls without marking the printers as touched,
        // and the handlers do not set each other off.
        connect(StandardSkriver, &QCheckBox::clicked, this, &TOppsettDialog::StandardSkriverClick);
        connect(StandardBrev, &QCheckBox::clicked, this, &TOppsettDialog::StandardBrevClick);
        connect(Skriver, &QComboBox::activated, this, [this] {
            m_printerTouched = true;
            StandardSkriver->setChecked(Skriver->currentIndex() < 0);
        });
        connect(BrevSkriver, &QComboBox::activated, this, [this] {
            m_brevTouched = true;
            StandardBrev->setChecked(BrevSkriver->currentIndex() < 0);
        });
        Orientering = qobject_cast<QCheckBox *>(m_controls.value(QStringLiteral("Orientering")));
        connect(Orientering, &QCheckBox::clicked, this, &TOppsettDialog::OrienteringClick);
        if (auto *vis = m_controls.value(QStringLiteral("VisSkriver")))
            vis->setToolTip(QStringLiteral("Bruker ikke skriver-dialogboks"));
        auto *font = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("FontHeader")));
        font->setToolTip(QStringLiteral("Dobbelklikk for å hent ny font"));
        // The double click lands on the line edit inside the editable combo box, not on the box,
        // so the filter has to be installed on that inner widget.
        font->lineEdit()->installEventFilter(this);
    }

    // "&Tekster": one memo per standard-text file.
    {
        auto *texts = new QTabWidget(PageControl1);
        texts->setObjectName(QStringLiteral("TeksterPages"));
        // Each caption is paired with the address of the member that receives its memo. The array
        // of object names below runs parallel to this list and must keep the same order and
        // length.
        const QList<std::pair<const char *, QPlainTextEdit **>> memos = {
            {"Standardtekster", &Memo},
            {"Tekst for henting av vare", &SdtTekst},
            {"Salgstekster", &StdTekst2},
            {"Bransjer", &Bransjetekst},
            {"Leveringsmåte", &Leveringstekst},
        };
        const char *names[] = {"Memo", "SdtTekst", "StdTekst2", "Bransjetekst", "Leveringstekst"};
        for (int i = 0; i < memos.size(); ++i) {
            auto *m = new QPlainTextEdit(texts);
            m->setObjectName(QLatin1String(names[i]));
            *memos[i].second = m;
            m_controls.insert(m->objectName(), m);
            texts->addTab(m, QString::fromUtf8(memos[i].first));
        }
        // The other tabs were added in SetupTabs order, so inserting at this index puts the page
        // in its listed place. From here on a tab's index equals its index in SetupTabs, which
        // done() relies on when it switches to the working-time tab.
        PageControl1->insertTab(SetupTabs().indexOf(QStringLiteral("&Tekster")), texts, QStringLiteral("&Tekster"));
    }

    // "&Diverse": file choosers and the "Standard" buttons.
    {
        QWidget *page = pageOf(QStringLiteral("&Diverse"));
        auto chooser = [&](const char *name, const char *field) {
            auto *b = new QToolButton(page);
            b->setObjectName(QLatin1String(name));
            b->setText(QStringLiteral("..."));
            // The field is looked up when the button is made and captured by the click handler, so
            // it must already have come from the key table.
            auto *e = qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(field)));
            connect(b, &QToolButton::clicked, this, [this, e] { chooseFile(e, 2); });
            place(QStringLiteral("&Diverse"), QString(), b);
        };
        chooser("SpeedButton9", "Tekstbehandler");
        chooser("SpeedButton10", "RegneArk");
        const QList<std::pair<const char *, void (TOppsettDialog::*)()>> defaults = {
            {"DefKnapp1", &TOppsettDialog::DefKnapp1Click},
            {"Def2", &TOppsettDialog::Def2Click},
            {"Def3", &TOppsettDialog::Def3Click},
            {"Button1", &TOppsettDialog::Button1Click},
        };
        for (const auto &d : defaults) {
            auto *b = new QPushButton(QStringLiteral("Standard"), page);
            b->setObjectName(QLatin1String(d.first));
            connect(b, &QPushButton::clicked, this, d.second);
            place(QStringLiteral("&Diverse"), QString(), b);
        }
    }

    // "Databaser": the rows of the suite's databases and the product-file grid.
    {
        QWidget *page = pageOf(QStringLiteral("Databaser"));
        // The table has a grid of its own, so its five columns do not affect the label and control
        // columns of the page.
        auto *table = new QWidget(page);
        auto *tg = new QGridLayout(table);
        tg->addWidget(new QLabel(QStringLiteral("Alternativ plassering av database"), table), 0, 1);
        tg->addWidget(new QLabel(QStringLiteral("Åpne"), table), 0, 2);
        tg->addWidget(new QLabel(QStringLiteral("Eksl."), table), 0, 3);
        tg->addWidget(new QLabel(QStringLiteral("RO"), table), 0, 4);
        int row = 1;
        for (const DatabaseRow &r : DatabaseRows()) {
            tg->addWidget(new QLabel(r.caption, table), row, 0);
            int col = 1;
            for (const SetupKey &k : SetupKeys()) {
                // The closing underscore in the prefix keeps a database name from also matching a
                // longer name that begins the same way.
                if (!k.key.startsWith(QStringLiteral("Database_") + r.name + QLatin1Char('_')))
                    continue;
                QWidget *c = makeControl(k, table);
                if (auto *cb = qobject_cast<QCheckBox *>(c))
                    cb->setText(QString());
                // The key's ending chooses the column under the headings above: "_Mappe" goes to
                // 1, "_Eksklusiv" to 3, "_Skrivebeskyttet" to 4 and anything else to 2, under
                // "Åpne".
                col = k.key.endsWith(QLatin1String("_Mappe")) ? 1 : k.key.endsWith(QLatin1String("_Eksklusiv")) ? 3
                      : k.key.endsWith(QLatin1String("_Skrivebeskyttet")) ? 4 : 2;
                tg->addWidget(c, row, col);
            }
            ++row;
        }
        QGridLayout *g = grids.value(QStringLiteral("Databaser"));
        // Columns 0 to 3 hold the two label and control pairs that place can fill, so the table
        // starts in column 4 and spans the same 14 rows. More than 28 placed controls on this tab
        // would run into it.
        g->addWidget(table, 0, 4, 14, 1);
        Standard = new QLineEdit(page);
        Standard->setObjectName(QStringLiteral("Standard"));
        Standard->setToolTip(QStringLiteral("Standardmappe som databaser åpnes i fra hvis det ikke er spesifisert annen database."));
        m_controls.insert(Standard->objectName(), Standard);
        place(QStringLiteral("Databaser"), QStringLiteral("&Standard database"), Standard);
        // There is one row more than is stored: Les leaves the last row blank, and the loop in
        // Skriv stops before it.
        Grid = new QTableWidget(StoredGridRows + 1, 1, page);
        Grid->setObjectName(QStringLiteral("Grid"));
        Grid->horizontalHeader()->setStretchLastSection(true);
        Grid->horizontalHeader()->hide();
        Grid->setMinimumHeight(120);
        m_controls.insert(Grid->objectName(), Grid);
        place(QStringLiteral("Databaser"), QStringLiteral("Varefiler (database alias)"), Grid);
    }

    // "&Mapper": the folders with their choosers.
    {
        QWidget *page = pageOf(QStringLiteral("&Mapper"));
        QGridLayout *g = grids.value(QStringLiteral("&Mapper"));
        // Given no field, it creates and registers one; given a field, it only places that one
        // again. It counts rows itself instead of using place, because each line needs a third
        // column for the button.
        auto folderRow = [&](const QString &caption, const QString &field, const QString &button, QLineEdit *e) {
            if (!e) {
                e = new QLineEdit(page);
                e->setObjectName(field);
                m_controls.insert(field, e);
            }
            e->setMinimumWidth(420);
            auto *b = new QToolButton(page);
            b->setObjectName(button);
            b->setText(QStringLiteral("..."));
            connect(b, &QToolButton::clicked, this, [this, e] { chooseFolder(e); });
            const int row = counts[QStringLiteral("&Mapper")]++;
            g->addWidget(new QLabel(caption, page), row, 0);
            g->addWidget(e, row, 1);
            g->addWidget(b, row, 2);
            return e;
        };
        // PDF-mappe came first from the key table; it moves to the end with its own button.
        auto *pdf = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("PDFmappe")));
        // Deleting a widget also takes its item out of the layout and shifts the later ones down,
        // so the loop runs backwards. It deletes everything on the page except the PDF field.
        // PDFmappe must therefore stay the only key on this tab, or m_controls would keep a
        // pointer to a deleted control.
        for (int i = g->count() - 1; i >= 0; --i) {
            QLayoutItem *it = g->itemAt(i);
            if (it->widget() && it->widget() != pdf) {
                delete it->widget();
            }
        }
        g->removeWidget(pdf);
        // The first loop already counted the PDF field, so the counter starts over to put the
        // first folder in row 0.
        counts[QStringLiteral("&Mapper")] = 0;
        // The fields are appended in FolderRows order, and Les and Skriv pair the two lists by
        // index. The PDF field is left out of m_folderFields because it is read and saved through
        // its key.
        for (const FolderRow &r : FolderRows())
            m_folderFields << folderRow(r.caption, r.field, r.button, nullptr);
        folderRow(QStringLiteral("PDF-mappe"), QStringLiteral("PDFmappe"), QStringLiteral("SpeedButton11"), pdf);
    }

    // "&System": the intranet page with its chooser, the hosts tick and the transfer buttons.
    {
        QWidget *page = pageOf(QStringLiteral("&System"));
        intranett = new QLineEdit(page);
        intranett->setObjectName(QStringLiteral("intranett"));
        m_controls.insert(intranett->objectName(), intranett);
        place(QStringLiteral("&System"), QStringLiteral("Inttranett"), intranett);
        auto *b2 = new QPushButton(QStringLiteral("..."), page);
        b2->setObjectName(QStringLiteral("Button2"));
        connect(b2, &QPushButton::clicked, this, &TOppsettDialog::Button2Click);
        place(QStringLiteral("&System"), QString(), b2);
        // This tick only selects files for a transfer. Neither Les nor Skriv touches it, so it
        // starts out unticked in each new dialog.
        cHosts = new QCheckBox(QStringLiteral("Ta med hosts/lmhosts"), page);
        cHosts->setObjectName(QStringLiteral("cHosts"));
        place(QStringLiteral("&System"), QString(), cHosts);
        BitBtn9 = new QPushButton(QStringLiteral("Send til server"), page);
        BitBtn9->setObjectName(QStringLiteral("BitBtn9"));
        BitBtn10 = new QPushButton(QStringLiteral("Hent fra server"), page);
        BitBtn10->setObjectName(QStringLiteral("BitBtn10"));
        connect(BitBtn9, &QPushButton::clicked, this, &TOppsettDialog::BitBtn9Click);
        connect(BitBtn10, &QPushButton::clicked, this, &TOppsettDialog::BitBtn10Click);
        place(QStringLiteral("&System"), QString(), BitBtn9);
        place(QStringLiteral("&System"), QString(), BitBtn10);
    }
}

// Pairs each memo with its file for both Les and Skriv, so the two cannot disagree on which text
// belongs where. The list is built anew on each call and so follows the current folder.
QList<std::pair<QPlainTextEdit *, QString>> TOppsettDialog::TextFiles() const
{
    const QString etc = EtcFolder();
    return {{Memo, StandardTextsFile()},
            {SdtTekst, etc + QStringLiteral("FIRMA.TXV")},
            {StdTekst2, etc + QStringLiteral("FIRMA.TXP")},
            {Bransjetekst, etc + QStringLiteral("FIRMA.TXB")},
            {Leveringstekst, etc + QStringLiteral("FIRMA.TXL")}};
}

void TOppsettDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Without this test such an event would run Les again and overwrite edits not yet
    // saved.
    if (!event->spontaneous()) {
        // Centres the window: on a free area of 1920 by 1040 the middle is (959, 519), that of an
        // 820 by 500 window is (409, 249), so it moves to (550, 270).
        if (QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
        FormShow();
    }
}

void TOppsettDialog::FormShow()
{
    setWindowTitle(SetupCaption());
    Les();
}

// Loads every field anew, discarding whatever was typed since the last Skriv. It serves the first
// showing, "Hent" and the end of a fetch from the server, so it must work on fields that are
// already filled.
void TOppsettDialog::Les()
{
    ResetSettingsSection();
    for (const SetupKey &k : SetupKeys()) {
        QWidget *w = m_controls.value(k.control);
        switch (k.kind) {
        case SetupKind::Text:
        case SetupKind::Password:
        case SetupKind::Time:
            static_cast<QLineEdit *>(w)->setText(ReadSetting(k.key));
            break;
        case SetupKind::WholeNumber:
            static_cast<QLineEdit *>(w)->setText(QString::number(ReadSettingInt(k.key)));
            break;
        case SetupKind::Spin:
            static_cast<QSpinBox *>(w)->setValue(ReadSettingInt(k.key));
            break;
        case SetupKind::IntCheck:
            // Only 1 counts as ticked. A stored 2 shows as unticked, and Skriv then writes 0.
            static_cast<QCheckBox *>(w)->setChecked(ReadSettingInt(k.key) == 1);
            break;
        case SetupKind::BoolCheck:
            static_cast<QCheckBox *>(w)->setChecked(ReadSettingBool(k.key));
            break;
        case SetupKind::JaCheck:
            // The two Ja kinds differ only in the second argument given when reading; Skriv writes
            // them the same way.
            static_cast<QCheckBox *>(w)->setChecked(ReadSettingJaNei(k.key, false));
            break;
        case SetupKind::JaUnlessNei:
            static_cast<QCheckBox *>(w)->setChecked(ReadSettingJaNei(k.key, true));
            break;
        case SetupKind::Combo:
            static_cast<QComboBox *>(w)->setCurrentText(ReadSetting(k.key));
            break;
        }
    }
    const bool prosent = BorteIsProsent(ReadSetting(QStringLiteral("Arbeid_BorteProsent")));
    // Both calls are needed. Qt ignores an attempt to untick the selected button of an exclusive
    // group, so going from Prosent to Kroner works because ticking Kroner clears the other one.
    Prosent->setChecked(prosent);
    Kroner->setChecked(!prosent);

    const QStringList printers = PrinterNames();
    // The number read is kept in stored even when no printer has that index. With 3 printers and a
    // stored 5, the box shows nothing and the default tick is set, but 5 is remembered, and Skriv
    // writes it back unless the user touches the choice.
    auto fillPrinter = [&](QComboBox *box, QCheckBox *standard, const QString &key, int &stored) {
        box->clear();
        box->addItems(printers);
        stored = ReadSettingInt(key);
        box->setCurrentIndex(stored >= 0 && stored < printers.size() ? stored : -1);
        standard->setChecked(box->currentIndex() < 0);
    };
    fillPrinter(Skriver, StandardSkriver, QStringLiteral("Skriver_Index"), m_storedIndex);
    fillPrinter(BrevSkriver, StandardBrev, QStringLiteral("Skriver_IndexBrev"), m_storedIndexBrev);
    m_printerTouched = m_brevTouched = false;

    // The field shows folder and file name as one text; Skriv splits it into the two settings
    // again.
    intranett->setText(IntranetField(varnholtpath(QStringLiteral("intranett")), ReadSetting(QStringLiteral("intranettfil"))));
    for (int i = 0; i < FolderRows().size(); ++i)
        m_folderFields[i]->setText(varnholtpath(FolderRows()[i].folder));
    Standard->setText(ReadNetAlias());
    // The table owns its items and deletes the old one when a cell is set again, so repeated
    // loading does not pile them up.
    for (int r = 0; r < StoredGridRows; ++r)
        Grid->setItem(r, 0, new QTableWidgetItem(ReadSetting(QStringLiteral("Varer_databaseTekst_%1").arg(r))));
    Grid->setItem(StoredGridRows, 0, new QTableWidgetItem(QString()));

    for (const auto &[memo, path] : TextFiles()) {
        // Clearing comes first, so that a missing file gives an empty memo and not the text from
        // an earlier load.
        memo->clear();
        if (!QFileInfo::exists(path))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            // Only the main standard-text file is reported when it cannot be opened; the others
            // are passed over silently.
            if (memo == Memo)
                QMessageBox::critical(this, QStringLiteral("Feil"),
                                      QStringLiteral("Feil under åpning av filen med standardtekster."));
            continue;
        }
        QString text = fromCp1252(f.readAll());
        // Line ends become single newlines and one closing newline is dropped, so "a\r\nb\r\n" is
        // shown as two lines without an empty third.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        memo->setPlainText(text);
    }
    m_saved = false;
}

// Stores the fields by the same kinds that Les reads. It leaves the dialog open and can run
// several times, since both "Bruk" and OK call it.
void TOppsettDialog::Skriv()
{
    ResetSettingsSection();
    for (const SetupKey &k : SetupKeys()) {
        QWidget *w = m_controls.value(k.control);
        switch (k.kind) {
        case SetupKind::Text:
        case SetupKind::Password:
            WriteSetting(k.key, static_cast<QLineEdit *>(w)->text());
            break;
        case SetupKind::Time:
            WriteSetting(k.key, timeText(static_cast<QLineEdit *>(w)));
            break;
        case SetupKind::WholeNumber:
            // The field has no validator, so any text can be in it; the key brings its own
            // fallback for the conversion.
            WriteSettingInt(k.key, WholeNumberOr(static_cast<QLineEdit *>(w)->text(), k.fallback));
            break;
        case SetupKind::Spin:
            WriteSettingInt(k.key, static_cast<QSpinBox *>(w)->value());
            break;
        case SetupKind::IntCheck:
            WriteSettingInt(k.key, static_cast<QCheckBox *>(w)->isChecked() ? 1 : 0);
            break;
        case SetupKind::BoolCheck:
            WriteSettingBool(k.key, static_cast<QCheckBox *>(w)->isChecked());
            break;
        case SetupKind::JaCheck:
        case SetupKind::JaUnlessNei:
            WriteSettingJaNei(k.key, static_cast<QCheckBox *>(w)->isChecked());
            break;
        case SetupKind::Combo:
            WriteSetting(k.key, static_cast<QComboBox *>(w)->currentText());
            break;
        }
    }
    WriteSetting(QStringLiteral("Arbeid_BorteProsent"), BorteValue(Prosent->isChecked()));

    // An untouched choice returns the number Les found, even one that matches no printer now.
    // After a touch the tick gives -1 and otherwise the box's index counts. The touched flags stay
    // set until the next Les, so a second "Bruk" again takes its value from the controls.
    auto printerIndex = [](const QComboBox *box, const QCheckBox *standard, bool touched, int stored) {
        if (!touched)
            return stored;
        return standard->isChecked() ? -1 : box->currentIndex();
    };
    WriteSettingInt(QStringLiteral("Skriver_Index"), printerIndex(Skriver, StandardSkriver, m_printerTouched, m_storedIndex));
    WriteSettingInt(QStringLiteral("Skriver_IndexBrev"),
                    printerIndex(BrevSkriver, StandardBrev, m_brevTouched, m_storedIndexBrev));

    QString folder, file;
    SplitIntranetField(intranett->text(), folder, file);
    // An empty folder part leaves the stored folder as it was, while the file name is written even
    // when empty.
    if (!folder.isEmpty())
        SetFolderPath(QStringLiteral("intranett"), folder);
    WriteSetting(QStringLiteral("intranettfil"), file);
    for (int i = 0; i < FolderRows().size(); ++i)
        SetFolderPath(FolderRows()[i].folder, m_folderFields[i]->text());
    // The document folder is stored under this key in addition to the place its own table entry
    // gives it.
    WriteSetting(QStringLiteral("MineDokumenter"), qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("eDokument")))->text());
    WriteSetting(QStringLiteral("Database_SistBrukt"), Standard->text());
    for (int r = 0; r < StoredGridRows; ++r) {
        // A table cell may have no item, in which case an empty text is stored.
        const QTableWidgetItem *it = Grid->item(r, 0);
        WriteSetting(QStringLiteral("Varer_databaseTekst_%1").arg(r), it ? it->text() : QString());
    }

    // Each file on its own: one that cannot be written is reported and the others are saved.
    for (const auto &[memo, path] : TextFiles())
        ReplaceTextFileWithText(path, memo->toPlainText());

    // Set before the flush, so the caller is told of a save even when the settings file turns out
    // to be write-protected; the text files and the settings in memory have been handled by then.
    m_saved = true;
    if (!FlushSettings()) {
        const QString text = QStringLiteral("%1 er skrivebeskyttet og vil ikke bli lagret.").arg(SettingsFilePath());
        WriteLog(QStringLiteral("ADVARSEL: ") + text);
        ShowMessageWindow(QStringLiteral("ADVARSEL"), text, SettingsErrorText(), MsgInformation);
    }
}

// Saving happens before accept(), which goes through done(). If the user then chooses to enter the
// working time, the dialog stays open with the values already stored.
void TOppsettDialog::OKBtnClick()
{
    Skriv();
    accept();
}

// reject() also ends in done(), so the working-time question can appear here too. Nothing stored
// by an earlier "Bruk" is undone.
void TOppsettDialog::CancelBtnClick()
{
    reject();
}

void TOppsettDialog::BitBtn1Click()
{
    Skriv();
}

void TOppsettDialog::BitBtn3Click()
{
    Les();
}

// Ticking the default clears the chosen printer. Unticking leaves the box at -1, so Skriv still
// stores -1 until a printer is picked.
void TOppsettDialog::StandardSkriverClick()
{
    m_printerTouched = true;
    if (StandardSkriver->isChecked())
        Skriver->setCurrentIndex(-1);
}

void TOppsettDialog::StandardBrevClick()
{
    m_brevTouched = true;
    if (StandardBrev->isChecked())
        BrevSkriver->setCurrentIndex(-1);
}

// The print engine gets the new direction at once, while the stored setting waits for Skriv.
void TOppsettDialog::OrienteringClick()
{
    PrintEngine::instance().SetRotated(Orientering->isChecked());
}

// Like the three handlers below, it only fills the field; the text is stored by the next Skriv.
void TOppsettDialog::DefKnapp1Click()
{
    qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("Edit1")))->setText(QStringLiteral("Kunde"));
}

void TOppsettDialog::Def2Click()
{
    qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("Edit2")))->setText(QStringLiteral("Leverandør"));
}

void TOppsettDialog::Def3Click()
{
    qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("Edit3")))->setText(QStringLiteral("Utstyrsleverandør"));
}

void TOppsettDialog::Button1Click()
{
    qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("Edit4")))->setText(QStringLiteral("Bransje"));
}

void TOppsettDialog::Button2Click()
{
    chooseFile(intranett, 0);
}

// The dialog opens in the folder of the file now in the field, and the field keeps its text if the
// user cancels. The filter number is an index into kProgramFilter; one out of range would give an
// empty filter name.
void TOppsettDialog::chooseFile(QLineEdit *field, int filter)
{
    QFileDialog dialog(this, QString(), QFileInfo(field->text()).absolutePath(), kProgramFilter);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectNameFilter(kProgramFilter.split(QStringLiteral(";;")).value(filter));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        field->setText(dialog.selectedFiles().first());
}

// The result goes into the field untested, so SelectFolder decides what the field holds when no
// folder is chosen.
void TOppsettDialog::chooseFolder(QLineEdit *field)
{
    field->setText(SelectFolder(field->text(), this));
}

void TOppsettDialog::FontHeaderDblClick()
{
    auto *box = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("FontHeader")));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, QFont(box->currentText()), this, QString(),
                                              QFontDialog::ScalableFonts | QFontDialog::DontUseNativeDialog);
    // Only the family is taken over; a size or style picked in the font dialog is dropped.
    if (ok)
        box->setCurrentText(chosen.family());
}

bool TOppsettDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("FontHeader")));
    if (box && watched == box->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        FontHeaderDblClick();
        // Returning true stops the event here, so the line edit does not also select the word
        // under the pointer.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// One digit is enough to count as entered: "7:" passes, while an untouched field does not.
bool TOppsettDialog::workingTimeMissing() const
{
    return !timeText(ArbeidStart).contains(QRegularExpression(QStringLiteral("\\d")));
}

// Qt sends OK, Cancel, Escape and the window's close button through done(), which makes this the
// one place to ask. Returning without calling QDialog::done keeps the window open with the cursor
// in the missing field. The question is asked only when the time is missing.
void TOppsettDialog::done(int result)
{
    if (workingTimeMissing() && AskJaNei(QStringLiteral("Arbeidstid er ikke innlagt, legge det inn nå ?"), true)) {
        PageControl1->setCurrentIndex(SetupTabs().indexOf(QStringLiteral("Arbei&d")));
        ArbeidStart->setFocus();
        return;
    }
    QDialog::done(result);
}

// Both directions of the transfer use this list. The ticks are read from the controls, so a change
// not yet saved with Skriv already counts.
QStringList TOppsettDialog::TransferFiles() const
{
    QStringList files{SettingsFilePath()};
    if (qobject_cast<QCheckBox *>(m_controls.value(QStringLiteral("eConfigBruker")))->isChecked())
        files << UserSettingsFilePath();
    if (cHosts->isChecked())
        files << QueryHostsFolder() + QStringLiteral("/hosts") << QueryHostsFolder() + QStringLiteral("/lmhosts");
    return files;
}

// Server, user and password come from the fields as they stand, so a connection can be tried
// before it is saved.
void TOppsettDialog::setTransferConnection()
{
    auto text = [this](const char *name) { return qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(name)))->text(); };
    SetFtpConnection(text("eConfigServer"), text("eConfigID"), text("eConfigPassord"));
}

void TOppsettDialog::BitBtn9Click()
{
    setTransferConnection();
    // Each file on its own: the transfer window reports a failure, and the rest go all the same.
    for (const QString &file : TransferFiles())
        if (QFileInfo::exists(file))
            UploadFile(file);
}

void TOppsettDialog::BitBtn10Click()
{
    setTransferConnection();
    PrepareFtpSettings();
    // What is in memory goes to disk first, so that the fetched file is what is read back.
    FlushSettings();
    for (const QString &file : TransferFiles())
        DownloadFile(file);
    // The settings must be opened again from the fetched file before Les, which would otherwise
    // show the values still in memory. Edits not saved before the fetch are replaced.
    OpenSettingsFile(SettingsFilePath());
    Les();
}

// The answer comes from Saved() and not from how the dialog was closed, because "Bruk" followed by
// "Avbryt" has also stored settings. A "Hent" after the last save clears it again.
bool ShowSetupDialog(QWidget *parent)
{
    TOppsettDialog dialog(parent);
    dialog.exec();
    return dialog.Saved();
}
