/*
 * Runs the window where companies and their contacts are browsed, edited, searched and printed.
 * The toolbar and empty pages are built at once, while the bound controls are added once, as soon
 * as a TDataFiler is at hand, from the constructor, FormShow or FormActivate. Most toolbar buttons
 * carry a number that TableAction turns into a call on the company or the contact table; the
 * others have handlers of their own. The tables' state signals switch the buttons on and off, and
 * each activation of the window rereads the labels and the trade list.
 */
#include "tfirmaform.h"

#include "companydescription.h"
#include "companysearch.h"
#include "dbcheckbox.h"
#include "dbengine.h"
#include "dbcombobox.h"
#include "dbedit.h"
#include "dbgrid.h"
#include "dblookupcombo.h"
#include "dbmemo.h"
#include "dialogs.h"
#include "printengine.h"
#include "sendemail.h"
#include "settings.h"
#include "systemqueries.h"
#include "tableops.h"
#include "textfile.h"
#include "tkundetimeform.h"
#include "tmsgform.h"
#include "tvelgfirmavindu.h"
#include "waitcursor.h"
#include "webaddress.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "cp1252.h"

// Starts as null, so code that uses it has to check it first.
TFirmaForm *FirmaForm = nullptr;

namespace {

// The name of the dynamic property that toolButton writes and TableAction reads; both must use the
// same one.
const char *kTag = "tag";

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

// Makes a control of the wanted type and ties it to one field of a data source. The object name
// lets the control be found by name later; the parent owns the control and deletes it.
template <typename W>
W *boundControl(QWidget *parent, const char *name, DataSource *source, const QString &field)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->SetDataSource(source);
    w->SetDataField(field);
    return w;
}

} // namespace

// The data may be null here. The window then has its toolbar and empty tabs only, and FormShow or
// FormActivate picks up the global DataFiler and binds it later.
TFirmaForm::TFirmaForm(QWidget *parent, TDataFiler *data) : QWidget(parent, Qt::Window), m_data(data)
{
    setObjectName(QStringLiteral("FirmaForm"));
    setWindowTitle(QStringLiteral("Kontakter"));
    buildWindow();
    if (m_data)
        bindData();
}

TFirmaForm::~TFirmaForm()
{
    if (m_data && m_bound)
        m_data->VelgFirmaVindu = nullptr;
}

// A tag above 0 connects the button to TableAction, which reads the tag back to choose the action.
// A tag of 0 connects nothing, so the caller has to connect a handler of its own. The bar becomes
// the place where the button is shown, in the order of the calls.
QToolButton *TFirmaForm::toolButton(QToolBar *bar, const char *name, int tag, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setProperty(kTag, tag);
    bar->addWidget(b);
    if (tag > 0)
        connect(b, &QToolButton::clicked, this, &TFirmaForm::TableAction);
    return b;
}

void TFirmaForm::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    LagreLukkKnapp = toolButton(ToolBar1, "LagreLukkKnapp", 1, QStringLiteral("Lagre og lukk"),
                                QStringLiteral("Lagre endret data og lukk dialogboksen"));
    LagreLukkKnapp->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Tag 1 made toolButton connect this button to TableAction, which has no action for 1. The
    // connection is taken away so that a click runs LagreLukkKnappClick alone.
    disconnect(LagreLukkKnapp, &QToolButton::clicked, this, &TFirmaForm::TableAction);
    connect(LagreLukkKnapp, &QToolButton::clicked, this, &TFirmaForm::LagreLukkKnappClick);
    ToolBar1->addSeparator();
    NyKnapp = toolButton(ToolBar1, "NyKnapp", 2, QStringLiteral("+"), QStringLiteral("Opprett nytt firma/person"));
    AngreKnapp = toolButton(ToolBar1, "AngreKnapp", 3, QStringLiteral("✕"), QStringLiteral("Avbryt gjeldene endringer"));
    // Off from the start, as there is nothing to cancel before a record is being edited or
    // inserted; setStates takes over once the data is bound.
    AngreKnapp->setEnabled(false);
    SletteKnapp = toolButton(ToolBar1, "SletteKnapp", 4, QStringLiteral("−"), QStringLiteral("Slett denne posten"));
    ToolBar1->addSeparator();
    ForsteKnapp = toolButton(ToolBar1, "ForsteKnapp", 5, QStringLiteral("|◀"), QStringLiteral("Første post i listen"));
    ForrigeKnapp = toolButton(ToolBar1, "ForrigeKnapp", 6, QStringLiteral("◀"), QStringLiteral("Forrige post i listen"));
    NesteKnapp = toolButton(ToolBar1, "NesteKnapp", 7, QStringLiteral("▶"), QStringLiteral("Neste post i listen"));
    SisteKnapp = toolButton(ToolBar1, "SisteKnapp", 8, QStringLiteral("▶|"), QStringLiteral("Siste post i listen"));
    ToolBar1->addSeparator();
    OppdaterKnapp = toolButton(ToolBar1, "OppdaterKnapp", 9, QStringLiteral("⟳"),
                               QStringLiteral("Lagre endringer og oppdater hele tabellen"));
    LetKnapp = toolButton(ToolBar1, "LetKnapp", 0, QStringLiteral("Let"),
                          QStringLiteral("Let i hele tabellen (F7). For neste treff trykk Ctrl-F7"));
    connect(LetKnapp, &QToolButton::clicked, this, &TFirmaForm::LetKnappClick);
    ToolBar1->addSeparator();
    SpeedButton4 = toolButton(ToolBar1, "SpeedButton4", 0, QStringLiteral("Timer"), QString());
    connect(SpeedButton4, &QToolButton::clicked, this, &TFirmaForm::SpeedButton4Click);
    IntenettKnapp = toolButton(ToolBar1, "IntenettKnapp", 0, QStringLiteral("www"),
                               QStringLiteral("Åpen internett-siden til gjeldene firma/person"));
    connect(IntenettKnapp, &QToolButton::clicked, this, &TFirmaForm::IntenettKnappClick);
    EpostKnapp = toolButton(ToolBar1, "EpostKnapp", 0, QStringLiteral("@"), QStringLiteral("Send e-post til gjeldene firma/person"));
    connect(EpostKnapp, &QToolButton::clicked, this, &TFirmaForm::EpostKnappClick);
    Mappeknapp = toolButton(ToolBar1, "Mappeknapp", 0, QStringLiteral("Mappe"), QStringLiteral("Åpne dokumentmappe til firma/person"));
    connect(Mappeknapp, &QToolButton::clicked, this, &TFirmaForm::MappeknappClick);
    SpeedButton2 = toolButton(ToolBar1, "SpeedButton2", 0, QStringLiteral("Skriv ut"), QStringLiteral("Skriv ut firma-data"));
    connect(SpeedButton2, &QToolButton::clicked, this, &TFirmaForm::SpeedButton2Click);
    layout->addWidget(ToolBar1);
    // Pictures instead of words, so that the whole toolbar fits the narrow window.
    const struct {
        QToolButton *b;
        QStyle::StandardPixmap icon;
    } pictures[] = {
        {NyKnapp, QStyle::SP_FileIcon}, {AngreKnapp, QStyle::SP_DialogCancelButton}, {SletteKnapp, QStyle::SP_TrashIcon},
        {ForsteKnapp, QStyle::SP_MediaSkipBackward}, {ForrigeKnapp, QStyle::SP_MediaSeekBackward},
        {NesteKnapp, QStyle::SP_MediaSeekForward}, {SisteKnapp, QStyle::SP_MediaSkipForward},
        {OppdaterKnapp, QStyle::SP_BrowserReload}, {LetKnapp, QStyle::SP_FileDialogContentsView},
        {SpeedButton4, QStyle::SP_FileDialogDetailedView}, {IntenettKnapp, QStyle::SP_DriveNetIcon},
        {EpostKnapp, QStyle::SP_MessageBoxInformation}, {Mappeknapp, QStyle::SP_DirOpenIcon},
        {SpeedButton2, QStyle::SP_FileDialogListView},
    };
    // The words set by toolButton stay on the buttons but are not drawn; the tooltips tell the
    // user what each picture means. LagreLukkKnapp is not in the list and so keeps its words.
    for (const auto &p : pictures) {
        p.b->setIcon(style()->standardIcon(p.icon));
        p.b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    ToolBar1->setIconSize(QSize(16, 16));

    KontaktBok = new QTabWidget(this);
    KontaktBok->setObjectName(QStringLiteral("KontaktBok"));
    layout->addWidget(KontaktBok, 1);
    // The member pointer is passed by reference and filled in here, and the order of the calls
    // below is the order of the tabs. The titles of LevTab and Kundetab are only a start:
    // FormActivate replaces them with texts from the settings.
    auto page = [this](QWidget *&w, const char *name, const QString &title) {
        w = new QWidget(KontaktBok);
        w->setObjectName(QLatin1String(name));
        KontaktBok->addTab(w, title);
        return w;
    };
    page(TabSheet1, "TabSheet1", QStringLiteral("Firma"));
    page(LevTab, "LevTab", QStringLiteral("Leverandør"));
    page(Kundetab, "Kundetab", QStringLiteral("Kunde"));
    page(Notat, "Notat", QStringLiteral("Notat"));
    page(Diverse, "Diverse", QStringLiteral("Diverse"));
    page(TabSheet2, "TabSheet2", QStringLiteral("Kontakter"));
    setFixedSize(ClientWidth, ClientHeight);

    // F7 does the same as the search button and asks for a new search, while Ctrl+F7 goes through
    // LetEtter, which passes true to the search dialog to continue the last one.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F7), this);
    connect(f1, &QShortcut::activated, this, &TFirmaForm::LetKnappClick);
    auto *f2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F7), this);
    connect(f2, &QShortcut::activated, this, &TFirmaForm::LetEtter);
}

void TFirmaForm::bindData()
{
    if (m_bound || !m_data)
        return;
    // Set before anything is built, so that a later call from FormShow or FormActivate returns at
    // once. Without it the pages would get a second set of controls on each activation.
    m_bound = true;
    DataSource *fs = m_data->FirmaSource;
    DataSource *ks = m_data->KontaktSource;

    // "Firma"
    auto *g = new QGridLayout(TabSheet1);
    g->setVerticalSpacing(2);
    DBEdit1 = boundControl<DBEdit>(TabSheet1, "DBEdit1", fs, QStringLiteral("Navn"));
    // Keeps the window title in step with the name while it is being typed, before the record is
    // posted.
    connect(DBEdit1, &QLineEdit::textChanged, this, &TFirmaForm::DBEdit1Change);
    g->addWidget(label(QStringLiteral("Navn"), TabSheet1), 0, 0);
    g->addWidget(DBEdit1, 0, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Adresse"), TabSheet1), 1, 0);
    g->addWidget(boundControl<DBEdit>(TabSheet1, "DBEdit2", fs, QStringLiteral("Gateadresse")), 1, 1, 1, 3);
    g->addWidget(boundControl<DBEdit>(TabSheet1, "DBEdit3", fs, QStringLiteral("Postadresse")), 2, 1, 1, 3);
    g->addWidget(boundControl<DBEdit>(TabSheet1, "DBEdit4", fs, QStringLiteral("POSTNR")), 3, 1);
    g->addWidget(boundControl<DBEdit>(TabSheet1, "DBEdit5", fs, QStringLiteral("POSTSTED")), 3, 2, 1, 2);
    g->addWidget(label(QStringLiteral("Telefon"), TabSheet1), 4, 0);
    g->addWidget(boundControl<DBEdit>(TabSheet1, "DBEdit6", fs, QStringLiteral("TELEFON")), 4, 1);
    g->addWidget(label(QStringLiteral("Mobil"), TabSheet1), 4, 2);
    g->addWidget(boundControl<DBEdit>(TabSheet1, "DBEdit7", fs, QStringLiteral("MOBIL")), 4, 3);
    g->addWidget(label(QStringLiteral("Privat tlf."), TabSheet1), 5, 0);
    g->addWidget(boundControl<DBEdit>(TabSheet1, "DBEdit8", fs, QStringLiteral("Privattelefon")), 5, 1);
    g->addWidget(label(QStringLiteral("Telefaks"), TabSheet1), 5, 2);
    g->addWidget(boundControl<DBEdit>(TabSheet1, "DBEdit9", fs, QStringLiteral("TELEFAX")), 5, 3);
    g->addWidget(label(QStringLiteral("Kontakt"), TabSheet1), 6, 0);
    g->addWidget(boundControl<DBEdit>(TabSheet1, "DBEdit10", fs, QStringLiteral("KONTAKT")), 6, 1, 1, 3);
    bransjelab = label(QStringLiteral("Bransje"), TabSheet1);
    bransjelab->setObjectName(QStringLiteral("bransjelab"));
    g->addWidget(bransjelab, 7, 0);
    CBransje = boundControl<DBComboBox>(TabSheet1, "CBransje", fs, QStringLiteral("Bransje"));
    g->addWidget(CBransje, 7, 1, 1, 3);
    g->addWidget(label(QStringLiteral("E-post"), TabSheet1), 8, 0);
    g->addWidget(boundControl<DBEdit>(TabSheet1, "DBEdit11", fs, QStringLiteral("E_Mail")), 8, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Internett"), TabSheet1), 9, 0);
    g->addWidget(boundControl<DBEdit>(TabSheet1, "DBEdit12", fs, QStringLiteral("Http")), 9, 1, 1, 3);
    g->setRowStretch(10, 1);

    // "Leverandør"
    g = new QGridLayout(LevTab);
    LabelLever = label(QStringLiteral("Leverandør nr."), LevTab);
    LabelLever->setObjectName(QStringLiteral("LabelLever"));
    g->addWidget(LabelLever, 0, 0);
    g->addWidget(boundControl<DBEdit>(LevTab, "DBEdit13", fs, QStringLiteral("NR")), 0, 1);
    g->addWidget(label(QStringLiteral("Kundenummer"), LevTab), 1, 0);
    g->addWidget(boundControl<DBEdit>(LevTab, "DBEdit14", fs, QStringLiteral("NUMMER")), 1, 1);
    g->addWidget(label(QStringLiteral("Bankgironummer"), LevTab), 2, 0);
    g->addWidget(boundControl<DBEdit>(LevTab, "DBEdit15", fs, QStringLiteral("Bankkonto")), 2, 1);
    g->addWidget(label(QStringLiteral("Org.nr."), LevTab), 3, 0);
    g->addWidget(boundControl<DBEdit>(LevTab, "DBEdit16", fs, QStringLiteral("ORGNR")), 3, 1);
    dbLeverandor = boundControl<DBCheckBox>(LevTab, "dbLeverandor", fs, QStringLiteral("Leverandor"));
    dbLeverandor->setText(QStringLiteral("Leverandør"));
    DBAvtale = boundControl<DBCheckBox>(LevTab, "DBAvtale", fs, QStringLiteral("AVTALE"));
    DBAvtale->setText(QStringLiteral("Avtale"));
    DBUtstyr = boundControl<DBCheckBox>(LevTab, "DBUtstyr", fs, QStringLiteral("UTSTYR"));
    DBUtstyr->setText(QStringLiteral("Utstyrsleverandør"));
    g->addWidget(dbLeverandor, 0, 2);
    g->addWidget(DBAvtale, 1, 2);
    g->addWidget(DBUtstyr, 2, 2);
    g->setRowStretch(4, 1);

    // "Kunde"
    g = new QGridLayout(Kundetab);
    KundenrLabel = label(QStringLiteral("Kundenummer"), Kundetab);
    KundenrLabel->setObjectName(QStringLiteral("KundenrLabel"));
    g->addWidget(KundenrLabel, 0, 0);
    // The same NR field as DBEdit13 on the supplier page. Both edits are bound to the one company
    // source, so they show the number of the same record.
    g->addWidget(boundControl<DBEdit>(Kundetab, "DBEdit17", fs, QStringLiteral("NR")), 0, 1);
    g->addWidget(label(QStringLiteral("Bankgironummer"), Kundetab), 1, 0);
    g->addWidget(boundControl<DBEdit>(Kundetab, "DBEdit18", fs, QStringLiteral("BANKKONTO")), 1, 1);
    DBKunde = boundControl<DBCheckBox>(Kundetab, "DBKunde", fs, QStringLiteral("KUNDE"));
    DBKunde->setText(QStringLiteral("Kunde"));
    DBFastKunde = boundControl<DBCheckBox>(Kundetab, "DBFastKunde", fs, QStringLiteral("FASTKUNDE"));
    DBFastKunde->setText(QStringLiteral("Fast kunde"));
    dbMva = boundControl<DBCheckBox>(Kundetab, "dbMva", fs, QStringLiteral("MVA"));
    dbMva->setText(QStringLiteral("Momspliktig"));
    dbKreditt = boundControl<DBCheckBox>(Kundetab, "dbKreditt", fs, QStringLiteral("Kreditt"));
    dbKreditt->setText(QStringLiteral("Kredittbegrensning "));
    g->addWidget(DBKunde, 0, 2);
    g->addWidget(DBFastKunde, 1, 2);
    g->addWidget(dbMva, 2, 2);
    g->addWidget(dbKreditt, 3, 0);
    g->addWidget(boundControl<DBEdit>(Kundetab, "DBEdit19", fs, QStringLiteral("Kredittsum")), 3, 1);
    g->setRowStretch(4, 1);

    // "Notat"
    auto *v = new QVBoxLayout(Notat);
    FirmaMemo = boundControl<DBMemo>(Notat, "FirmaMemo", fs, QStringLiteral("Notat"));
    v->addWidget(FirmaMemo);

    // "Diverse"
    g = new QGridLayout(Diverse);
    g->addWidget(label(QStringLiteral("Kundens/leverandørens dokumentbane"), Diverse), 0, 0, 1, 3);
    EnFirmaBane = boundControl<DBEdit>(Diverse, "EnFirmaBane", fs, QStringLiteral("FirmaBane"));
    g->addWidget(EnFirmaBane, 1, 0, 1, 2);
    SpeedButton3 = new QToolButton(Diverse);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("..."));
    connect(SpeedButton3, &QToolButton::clicked, this, &TFirmaForm::OppretteFirmamappe);
    g->addWidget(SpeedButton3, 1, 2);
    g->addWidget(label(QStringLiteral("Omsetning:"), Diverse), 2, 0);
    auto *oms = boundControl<DBEdit>(Diverse, "DBEdit20", fs, QStringLiteral("Omsetning"));
    // Turnover, and the balance below, are shown here but cannot be typed over.
    oms->SetDBReadOnly(true);
    g->addWidget(oms, 2, 1);
    g->addWidget(label(QStringLiteral("Saldo:"), Diverse), 3, 0);
    auto *saldo = boundControl<DBEdit>(Diverse, "DBEdit21", fs, QStringLiteral("Saldo"));
    saldo->SetDBReadOnly(true);
    g->addWidget(saldo, 3, 1);
    auto *kontoer = new QGroupBox(QStringLiteral("Kontoer"), Diverse);
    auto *kg = new QGridLayout(kontoer);
    KontoInn = boundControl<DBLookupComboBox>(kontoer, "KontoInn", fs, QStringLiteral("KontoInn"));
    KontoUt = boundControl<DBLookupComboBox>(kontoer, "KontoUt", fs, QStringLiteral("KontoUt"));
    // Both boxes choose from the same account list. KONTONR is the key that ties a choice to the
    // company's KontoInn or KontoUt field, and the list shows the number together with the account
    // name.
    for (DBLookupComboBox *c : {KontoInn, KontoUt}) {
        c->SetListSource(m_data->KontoSource);
        c->SetKeyField(QStringLiteral("KONTONR"));
        c->SetListField(QStringLiteral("KONTONR;KONTONAVN"));
    }
    kg->addWidget(label(QStringLiteral("Konto inn"), kontoer), 0, 0);
    kg->addWidget(KontoInn, 0, 1);
    kg->addWidget(label(QStringLiteral("Konto ut"), kontoer), 1, 0);
    kg->addWidget(KontoUt, 1, 1);
    auto *note = label(QStringLiteral("Velg her kontonummere som er mest brukt for dette firmaet i posteringslisten."), kontoer);
    note->setWordWrap(true);
    kg->addWidget(note, 2, 0, 1, 2);
    g->addWidget(kontoer, 4, 0, 1, 3);
    g->setRowStretch(5, 1);

    // "Kontakter"
    v = new QVBoxLayout(TabSheet2);
    v->setContentsMargins(0, 0, 0, 0);
    // The contact page has a toolbar of its own, whose tags are those of the company toolbar plus
    // 20: 2 makes a new company and 22 a new contact. TableAction relies on that distance when it
    // picks the table.
    ToolBar2 = new QToolBar(TabSheet2);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    NyKnapp2 = toolButton(ToolBar2, "NyKnapp2", 22, QStringLiteral("+"), QStringLiteral("Opprett ny kontakt"));
    Angreknapp2 = toolButton(ToolBar2, "Angreknapp2", 23, QStringLiteral("✕"), QStringLiteral("Avbryt gjeldene endringer"));
    Angreknapp2->setEnabled(false);
    Sletteknapp2 = toolButton(ToolBar2, "Sletteknapp2", 24, QStringLiteral("−"), QStringLiteral("Slett denne posten"));
    ToolBar2->addSeparator();
    Forsteknapp2 = toolButton(ToolBar2, "Forsteknapp2", 25, QStringLiteral("|◀"), QStringLiteral("Første post i listen"));
    Forrigeknapp2 = toolButton(ToolBar2, "Forrigeknapp2", 26, QStringLiteral("◀"), QStringLiteral("Forrige post i listen"));
    Nesteknapp2 = toolButton(ToolBar2, "Nesteknapp2", 27, QStringLiteral("▶"), QStringLiteral("Neste post i listen"));
    Sisteknapp2 = toolButton(ToolBar2, "Sisteknapp2", 28, QStringLiteral("▶|"), QStringLiteral("Siste post i listen"));
    ToolBar2->addSeparator();
    Oppdaterknapp2 = toolButton(ToolBar2, "Oppdaterknapp2", 29, QStringLiteral("⟳"),
                                QStringLiteral("Lagre endringer og oppdater hele tabellen"));
    ToolBar2->addSeparator();
    SpeedButton1 = toolButton(ToolBar2, "SpeedButton1", 0, QStringLiteral("@"), QStringLiteral("Send e-post til gjeldene kontakt"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TFirmaForm::SpeedButton1Click);
    v->addWidget(ToolBar2);
    const struct {
        QToolButton *b;
        QStyle::StandardPixmap icon;
    } pictures2[] = {
        {NyKnapp2, QStyle::SP_FileIcon}, {Angreknapp2, QStyle::SP_DialogCancelButton}, {Sletteknapp2, QStyle::SP_TrashIcon},
        {Forsteknapp2, QStyle::SP_MediaSkipBackward}, {Forrigeknapp2, QStyle::SP_MediaSeekBackward},
        {Nesteknapp2, QStyle::SP_MediaSeekForward}, {Sisteknapp2, QStyle::SP_MediaSkipForward},
        {Oppdaterknapp2, QStyle::SP_BrowserReload}, {SpeedButton1, QStyle::SP_MessageBoxInformation},
    };
    for (const auto &p : pictures2) {
        p.b->setIcon(style()->standardIcon(p.icon));
        p.b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    ToolBar2->setIconSize(QSize(16, 16));
    KGrid = new DBGrid(TabSheet2);
    KGrid->setObjectName(QStringLiteral("KGrid"));
    KGrid->SetOptions(DBGrid::Editing | DBGrid::Titles | DBGrid::Indicator | DBGrid::ColumnResize | DBGrid::RowLines
                      | DBGrid::Tabs | DBGrid::ConfirmDelete | DBGrid::CancelOnExit);
    // The grid follows the contact source, unlike the controls on the other pages, which all use
    // the company source.
    KGrid->SetDataSource(ks);
    v->addWidget(KGrid, 1);

    // Both e-mail buttons depend on whether mail can be sent. The answer is asked for again at
    // each activation, since it may change while the program runs.
    const bool mail = SendEmailAvailable();
    EpostKnapp->setEnabled(mail);
    SpeedButton1->setEnabled(mail);
    // The StateChange signals are first connected in FormActivate, so the buttons have to be set
    // by hand here to fit the tables' present state.
    FirmaSourceStateChange();
    KontaktSourceStateChange();
    // Moving to another record can leave the name text unchanged, in which case textChanged does
    // not fire; these two signals still bring the new number into the title.
    connect(fs, &DataSource::RecordMoved, this, &TFirmaForm::DBEdit1Change);
    connect(fs, &DataSource::DataChange, this, &TFirmaForm::DBEdit1Change);
    // New companies are asked for through the register's own question window.
    if (!m_data->VelgFirmaVindu)
        m_data->VelgFirmaVindu = [w = QPointer<TFirmaForm>(this)](bool &customer) {
            return TVelgFirmaVindu::Ask(customer, w);
        };
}

// ---- Button states -------------------------------------------------------------------------

namespace {

// New and delete need a table at rest in Browse, while cancel needs one in Edit or Insert, so the
// two groups are never on together. A missing source or table counts as Inactive and turns all
// three off.
void setStates(QToolButton *newButton, QToolButton *cancelButton, QToolButton *deleteButton, DataSource *source)
{
    const Table *t = source ? source->DataSet() : nullptr;
    const TableState s = t ? t->State() : TableState::Inactive;
    newButton->setEnabled(s == TableState::Browse);
    deleteButton->setEnabled(s == TableState::Browse);
    cancelButton->setEnabled(s == TableState::Edit || s == TableState::Insert);
}

} // namespace

void TFirmaForm::FirmaSourceStateChange()
{
    if (bound())
        setStates(NyKnapp, AngreKnapp, SletteKnapp, m_data->FirmaSource);
}

void TFirmaForm::KontaktSourceStateChange()
{
    if (bound())
        setStates(NyKnapp2, Angreknapp2, Sletteknapp2, m_data->KontaktSource);
}

// Runs each time the window becomes active, also when the user comes back from another window, so
// everything here must bear being repeated. It binds the data if that has not been done, and then
// refreshes button states, labels, trades and e-mail buttons.
void TFirmaForm::FormActivate()
{
    if (!m_data && DataFiler)
        m_data = DataFiler;
    bindData();
    if (!bound())
        return;
    // Connecting again at each activation would make every state change call the handlers several
    // times, so the flag lets it happen once.
    if (!m_stateConnected) {
        m_stateConnected = true;
        connect(m_data->FirmaSource, &DataSource::StateChange, this, &TFirmaForm::FirmaSourceStateChange);
        connect(m_data->KontaktSource, &DataSource::StateChange, this, &TFirmaForm::KontaktSourceStateChange);
    }
    FirmaSourceStateChange();
    KontaktSourceStateChange();
    // The installation chooses its own words for the two kinds of company. With FirmaDef1 set to
    // "Kunde", the check boxes read "Kunde" and "Fast Kunde", the tab "Kunde" and the number label
    // "Kundenummer". FirmaDef2 does the same for the supplier page.
    const QString def1 = ReadSetting(QStringLiteral("FirmaDef1"));
    const QString def2 = ReadSetting(QStringLiteral("FirmaDef2"));
    DBKunde->setText(def1);
    DBFastKunde->setText(QStringLiteral("Fast ") + def1);
    // The tab is looked up by its page, so the title lands right even if the order of the tabs is
    // changed.
    KontaktBok->setTabText(KontaktBok->indexOf(Kundetab), def1);
    KundenrLabel->setText(def1 + QStringLiteral("nummer"));
    dbLeverandor->setText(def2);
    KontaktBok->setTabText(KontaktBok->indexOf(LevTab), def2);
    LabelLever->setText(def2 + QStringLiteral(" nr."));
    DBUtstyr->setText(ReadSetting(QStringLiteral("FirmaDef3")));
    bransjelab->setText(ReadSetting(QStringLiteral("FirmaDef4")));
    // The trades offered, one a line; a missing or unreadable file keeps the list as it was.
    QFile trades(EtcFolder() + QStringLiteral("FIRMA.TXB"));
    if (trades.open(QIODevice::ReadOnly)) {
        // Splitting at line feeds and dropping carriage returns handles both kinds of line ending.
        // "Bygg\r\nHandel\r\n" gives Bygg, Handel and an empty text, and the loop below removes
        // the last one. Empty lines between trades stay in the list.
        QStringList items = fromCp1252(trades.readAll()).split(QLatin1Char('\n'));
        for (QString &s : items)
            s.remove(QLatin1Char('\r'));
        while (!items.isEmpty() && items.last().isEmpty())
            items.removeLast();
        // Clearing the list would also lose the trade on display, so the text is kept and put back
        // afterwards. Signals are blocked meanwhile, so that whoever listens to the combo box does
        // not take the refill for a choice made by the user.
        const QString current = CBransje->currentText();
        CBransje->blockSignals(true);
        CBransje->clear();
        CBransje->addItems(items);
        CBransje->setCurrentText(current);
        CBransje->blockSignals(false);
    }
    const bool mail = SendEmailAvailable();
    EpostKnapp->setEnabled(mail);
    SpeedButton1->setEnabled(mail);
}

bool TFirmaForm::event(QEvent *e)
{
    // The refresh is done before the base class handles the event, and the event is always passed
    // on.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

// ---- Navigation and editing ------------------------------------------------------------------

void TFirmaForm::TableAction()
{
    if (!bound())
        return;
    // The action comes from the button that sent the signal. Called directly, or from something
    // other than a tool button, the tag is 0 and the switch returns without touching a table.
    auto *b = qobject_cast<QToolButton *>(sender());
    const int tag = b ? b->property(kTag).toInt() : 0;
    // Tags from 20 up belong to the contact toolbar. The paired cases below therefore share one
    // call, and this line alone decides which table it works on.
    Table &t = tag >= 20 ? *m_data->KontaktTable : *m_data->FirmaTable;
    // Each action leaves its result here. A failure is shown only if the table did not mark it as
    // aborted and its error has a message or a code other than 0.
    bool ok = true;
    switch (tag) {
    case 2: {
        // A filter must not hide the numbering's records or the new company.
        const bool filtered = t.Filtered();
        t.SetFiltered(false);
        ok = t.Insert();
        // The filter is put back whether or not the insert succeeded; ok still holds the result of
        // Insert for the error check below.
        if (filtered)
            t.SetFiltered(true);
        break;
    }
    // Contacts are inserted with the table's filter left as it is, which is why this case stands
    // apart from case 2.
    case 22: ok = t.Insert(); break;
    case 3: case 23: ok = t.Cancel(); break;
    case 4: case 24: ok = t.Delete(); break;
    case 5: case 25: ok = t.First(); break;
    case 6: case 26: ok = t.Prior(); break;
    case 7: case 27: ok = t.Next(); break;
    case 8: case 28: ok = t.Last(); break;
    case 9: case 29: ok = t.Refresh(); break;
    default: return;
    }
    // A rule that said no (a cancelled question) stays silent.
    if (!ok && !t.LastError().aborted && !(t.LastError().message.isEmpty() && t.LastError().code == 0))
        ShowMessageWindow(QStringLiteral("Feil med tabell"), QStringLiteral("Kontakt system ansvarlig"), t.LastError().message,
                          MsgError);
}

void TFirmaForm::LagreLukkKnappClick()
{
    // Only a record in Edit or Insert needs posting. If the post fails, the window stays open with
    // the user's entries still in it, so they can be corrected or cancelled.
    if (bound() && (m_data->FirmaTable->State() == TableState::Edit || m_data->FirmaTable->State() == TableState::Insert)
        && !TablePost(*m_data->FirmaTable))
        return;
    close();
}

void TFirmaForm::DBEdit1Change()
{
    if (!bound())
        return;
    // The number comes from the record but the name from the edit box, so the title shows what is
    // typed and not yet stored. Number 42 and "Berg AS" give "42 Berg AS"; a record without a
    // number gives a blank followed by the name.
    const Field *nr = m_data->FirmaTableNr;
    setWindowTitle((nr->IsNull() ? QString() : QString::number(nr->AsInteger())) + QLatin1Char(' ') + DBEdit1->text());
}

// ---- Search ---------------------------------------------------------------------------------

void TFirmaForm::search(bool continueSearch)
{
    if (!bound() || !m_data->FirmaTable->Active())
        return;
    Table &t = *m_data->FirmaTable;
    // Taken before the dialog opens and before the search can move the cursor, so that a search
    // without a hit can return to it.
    const Bookmark remembered = t.GetBookmark();
    if (!SearchDialog(continueSearch) || !MsgForm)
        return;
    const QString text = MsgForm->LetStr->text();
    CompanySearchOutcome outcome;
    QString why;
    {
        // The inner block ends the wait cursor before any message window is shown.
        WaitCursor wait;
        // The quick search has no starting point to choose, so FraStart counts only for the full
        // one. The quick search also never answers NotFound, only Found or Failed.
        outcome = MsgForm->Hurtig->isChecked() ? FindCompanyQuick(t, text, &why)
                                               : FindCompany(t, text, MsgForm->FraStart->isChecked(), &why);
    }
    // After a hit nothing is shown, since the cursor has already moved to the company. Without
    // one, the user is told and the old record is found again.
    if (outcome == CompanySearchOutcome::NotFound) {
        ShowMessageWindow(QStringLiteral("Fant ikke det du lette etter!"), QLatin1Char('"') + text + QLatin1Char('"'),
                          QStringLiteral("Prøv nytt søk....."), MsgInformation);
        if (remembered.isValid())
            t.GotoBookmark(remembered);
        // A search that ran out after the current record would run out again, so the dialog is set
        // up for a full search from the first record next time.
        MsgForm->FraStart->setChecked(true);
        MsgForm->Hurtig->setChecked(false);
    } else if (outcome == CompanySearchOutcome::Failed) {
        ShowMessageWindow(QStringLiteral("Feil med søket....."), why, QString(), MsgError);
    }
}

void TFirmaForm::LetKnappClick()
{
    search(false);
}

void TFirmaForm::LetEtter()
{
    search(true);
}

// ---- Web page, e-mail, folders ---------------------------------------------------------------

void TFirmaForm::IntenettKnappClick()
{
    if (!bound())
        return;
    // A field with nothing but blanks counts as empty and gets the hint on how to fill it in.
    const QString http = m_data->FirmaTableHttp->AsString().trimmed();
    if (http.isEmpty()) {
        ShowMessageWindow(QStringLiteral("Ikke angitt internett-side for kunden/leverandøren."),
                          QStringLiteral("Skriv adressen i feltet Internett, for eksempel www.firma.no"), QString(),
                          MsgInformation);
        return;
    }
    // An empty result means the text cannot be used as a web address. It is then shown back to the
    // user, and only the address returned here is opened, not the text of the field.
    const QString url = WebAddressToOpen(http);
    if (url.isEmpty()) {
        ShowMessageWindow(QStringLiteral("Ugyldig internett-side for kunden/leverandøren."), http,
                          QStringLiteral("Bare adresser som www.firma.no eller https://www.firma.no kan åpnes."),
                          MsgInformation);
        return;
    }
    OpenDocument(url);
}

void TFirmaForm::EpostKnappClick()
{
    // Whether mail can be sent is tested again at the click, as the button's state dates from the
    // last activation. Only the address is given; the other three texts are left empty.
    if (bound() && SendEmailAvailable())
        SendEmail(m_data->FirmaTableE_Mail->AsString(), QString(), QString(), QString());
}

void TFirmaForm::SpeedButton1Click()
{
    // Uses the address of the contact the grid's table stands on, where EpostKnappClick uses the
    // company's own.
    if (bound() && SendEmailAvailable())
        SendEmail(m_data->KontaktTableEmail->AsString(), QString(), QString(), QString());
}

void TFirmaForm::MappeknappClick()
{
    if (!bound())
        return;
    // Three outcomes follow: no folder given, a folder that is not found, and a folder that is
    // opened. The first two end with a message, and the record is not changed in any of them.
    const QString folder = m_data->FirmaTableFirmaBane->AsString().trimmed();
    if (folder.isEmpty()) {
        ShowMessageWindow(QStringLiteral("Dokument-mappe"), QStringLiteral("Standard dokument-mappe for dette firma er ikke angitt:"),
                          m_data->FirmaTableNavn->AsString(), MsgInformation);
        return;
    }
    // A folder that is not there is told, never made behind the user's back.
    if (!QFileInfo(folder).isDir()) {
        ShowMessageWindow(QStringLiteral("Dokument-mappe"), QStringLiteral("Finner ikke dokument-mappen til dette firma:"), folder,
                          MsgInformation);
        return;
    }
    OpenDocument(folder);
}

void TFirmaForm::OppretteFirmamappe()
{
    if (!bound())
        return;
    const QString start = ReadSetting(QStringLiteral("DokumentBane"));
    const QString chosen = SelectFolder(start, this);
    // The table has to be in edit state before the field can be set. If TableEdit refuses, the
    // second part is not run and the field keeps its value. The new path is not posted here; that
    // is left to the user's next save.
    if (!TableEdit(*m_data->FirmaTable) || !m_data->FirmaTableFirmaBane->SetAsString(chosen))
        ShowMessageWindow(QStringLiteral("FEIL"), QString(), QString(), MsgError);
}

// ---- Printout and customer hours -------------------------------------------------------------

void TFirmaForm::SpeedButton2Click()
{
    if (!bound())
        return;
    TDataFiler *d = m_data;
    // Splitting an empty text would give a list with one empty line, so an empty note is turned
    // into an empty list. The text is read from the control, so changes not yet posted are printed
    // too.
    const QStringList note = FirmaMemo->toPlainText().isEmpty() ? QStringList()
                                                                 : FirmaMemo->toPlainText().split(QLatin1Char('\n'));
    PrintEngine &e = PrintEngine::instance();
    // The routine stays in the shared print engine after this method returns. It therefore holds
    // the data pointer and its own copy of the note lines, and not this window, which may be
    // closed by then.
    e.PageRoutine = [d, note] { CompanyDescriptionPage(*d, note); };
    e.PrintDocument();
}

void TFirmaForm::SpeedButton4Click()
{
    if (!bound())
        return;
    // The flag tells the rest of the program that the customer hours window is open. It has to
    // cover the whole life of that window.
    m_data->KundeTimerApen = true;
    {
        // exec() waits until the window is closed, and the inner block destroys it before the flag
        // is taken down, so nothing in its destruction sees the flag as false.
        TKundeTimeForm hours(this, m_data);
        hours.exec();
    }
    m_data->KundeTimerApen = false;
}

// ---- Show and close ----------------------------------------------------------------------------

void TFirmaForm::FormShow()
{
    if (!m_data && DataFiler)
        m_data = DataFiler;
    bindData();
    // The placement is restored even when there is no data to bind; the index check and the title
    // below need the tables.
    RestoreWindowPlacement(this, PlacementName());
    if (!bound())
        return;
    Table &t = *m_data->FirmaTable;
    // Adding an index writes to the database, so a closed table or a read-only engine is passed
    // over and the window opens without it.
    if (t.Active() && t.Engine() && !t.Engine()->isReadOnly()) {
        // A register made before the number index gets it once (a few thousand companies).
        QList<IndexDef> missing;
        // The check is made each time the window is shown, but building starts only if it succeeds
        // and names at least one index. An up-to-date register therefore costs no more than the
        // look-up.
        if (t.Engine()->missingLaterIndexes(t.Def(), missing) && !missing.isEmpty()) {
            WaitCursor wait;
            t.Engine()->buildLaterIndexes(t.Def());
        }
    }
    // Sets the title for the record the table already stands on, as no signal needs to arrive when
    // the window opens.
    DBEdit1Change();
}

void TFirmaForm::FormClose()
{
    // Saved under the same name that FormShow restores from; the two must stay alike or the window
    // forgets its place.
    SaveWindowPlacement(this, PlacementName());
}

void TFirmaForm::showEvent(QShowEvent *event)
{
    // Qt marks show events from the window system, such as a return from minimised, as
    // spontaneous. Leaving them out keeps the placement from being reset while the window is in
    // use.
    if (!event->spontaneous())
        FormShow();
    QWidget::showEvent(event);
}

void TFirmaForm::closeEvent(QCloseEvent *event)
{
    // LagreLukkKnappClick ends up here through close(). Posting is done by the button before that;
    // this step takes care of the placement alone, while the window still has its size and
    // position.
    FormClose();
    QWidget::closeEvent(event);
}
