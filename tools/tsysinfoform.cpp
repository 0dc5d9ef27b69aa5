/*
 * Shows program, file, system, database and print details on tabbed pages, where many of the
 * values can be clicked. The constructor builds the labels, and showEvent centres the window and
 * calls FormShow to fill in their texts. Clickable labels come from link(), which installs the
 * dialog as event filter; eventFilter looks up the clicked label in a table and calls its handler.
 * The file and folder handlers read their target back from the label, so the displayed text is
 * also the data. Apart from the dialog, a single stored function holds the program's update
 * action.
 */
#include "tsysinfoform.h"

#include "log.h"
#include "printengine.h"
#include "programname.h"
#include "settings.h"
#include "systeminfo.h"
#include "systemqueries.h"
#include "tprintform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The one store behind SetProgramUpdate and ProgramUpdate. Being a local static it is constructed
// on first use, so it can be set even while other files' globals are still being initialised.
std::function<void()> &updateStarter()
{
    static std::function<void()> f;
    return f;
}

// Supplies the empty defaults that let the click handlers name just a document, or a program with
// its argument.
bool openWith(const QString &file, const QString &parameters = QString(), const QString &folder = QString())
{
    return OpenDocument(file, parameters, folder);
}

// Adds a tab and points `form` at its new layout, so the caller's following addRow calls land on
// that page. Tabs appear in the order of these calls.
QWidget *page(QTabWidget *tabs, const QString &title, QFormLayout *&form)
{
    auto *w = new QWidget(tabs);
    form = new QFormLayout(w);
    form->setLabelAlignment(Qt::AlignLeft);
    tabs->addTab(w, title);
    return w;
}

QLabel *plain(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

void SetProgramUpdate(std::function<void()> start)
{
    updateStarter() = std::move(start);
}

// Returns a reference to the stored function itself, so a caller sees a later change; test it
// before calling, as it is empty until one is set.
const std::function<void()> &ProgramUpdate()
{
    return updateStarter();
}

QStringList TSysInfoForm::DefaultParameters()
{
    // The first argument is the program, so "prog a b" gives "a", "b", and a start without
    // parameters gives an empty list.
    return QCoreApplication::arguments().mid(1);
}

// A QLabel has no clicked signal, so the filter installed here is what makes it react. A new label
// made this way also needs an entry in the table in eventFilter, or clicking it does nothing.
QLabel *TSysInfoForm::link(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setCursor(Qt::PointingHandCursor);
    l->setStyleSheet(QStringLiteral("color: #0000c0;"));
    l->installEventFilter(this);
    return l;
}

TSysInfoForm::TSysInfoForm(QWidget *parent, const QStringList &parameters)
    : QDialog(parent), m_parameters(parameters)
{
    setObjectName(QStringLiteral("SysInfoForm"));
    setWindowTitle(QStringLiteral("Varnholt systeminformasjon"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(527, 375);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(81);
    // Without this a child widget doesn't paint its palette's window colour, and the white set
    // below would not show.
    top->setAutoFillBackground(true);
    QPalette tp = top->palette();
    tp.setColor(QPalette::Window, Qt::white);
    top->setPalette(tp);
    auto *th = new QHBoxLayout(top);
    Image1 = new QLabel(top);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(73, 73);
    Image1->setPixmap(QApplication::windowIcon().pixmap(73, 73));
    Image1->setToolTip(QStringLiteral("Dobbelklikk for å lage snarvei på skrivebordet"));
    // Image1 isn't made by link(), so it needs the filter installed by hand for its double click.
    Image1->installEventFilter(this);
    th->addWidget(Image1);
    auto *titles = new QVBoxLayout;
    Label13 = new QLabel(top);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setAlignment(Qt::AlignCenter);
    QFont tf(QStringLiteral("Tahoma"));
    tf.setPixelSize(19);
    tf.setBold(true);
    Label13->setFont(tf);
    Label13->setStyleSheet(QStringLiteral("color: green;"));
    Label16 = new QLabel(QStringLiteral("Varnholt Verkstua, programvare for små bedrifter"), top);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setAlignment(Qt::AlignCenter);
    Label16->setStyleSheet(QStringLiteral("color: green; font-size: 8pt;"));
    titles->addWidget(Label13);
    titles->addWidget(Label16);
    th->addLayout(titles, 1);
    v->addWidget(top);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    v->addWidget(PageControl1, 1);

    // Both are pointed at a new page by each page() call below, so a row must be added before the
    // next call to stay on its own tab.
    QFormLayout *f = nullptr;
    QWidget *p = page(PageControl1, QStringLiteral("Program"), f);
    cProgramnavn = plain(p, "cProgramnavn");
    f->addRow(cProgramnavn);
    v_init = plain(p, "v_init");
    f->addRow(QStringLiteral("Init versjon"), v_init);
    v_build = plain(p, "v_build");
    f->addRow(QStringLiteral("Build nr."), v_build);
    n_build = plain(p, "n_build");
    f->addRow(QStringLiteral("Build dato"), n_build);
    v_id = plain(p, "v_id");
    f->addRow(QStringLiteral("Build ID"), v_id);
    v_Tool = link(p, "v_Tool");
    f->addRow(QStringLiteral("Kompilert med"), v_Tool);
    xmlv = plain(p, "xmlv");
    f->addRow(xmlv);
    lParameter = plain(p, "lParameter");
    f->addRow(lParameter);
    ParamMemo = new QPlainTextEdit(p);
    ParamMemo->setObjectName(QStringLiteral("ParamMemo"));
    ParamMemo->setReadOnly(true);
    f->addRow(ParamMemo);

    p = page(PageControl1, QStringLiteral("Filer og mapper"), f);
    n_fil = link(p, "n_fil");
    nb_fil = link(p, "nb_fil");
    f->addRow(QStringLiteral("Inifil"), n_fil);
    f->addRow(QString(), nb_fil);
    eLogfil = link(p, "eLogfil");
    f->addRow(QStringLiteral("Loggfil:"), eLogfil);
    cData = link(p, "cData");
    f->addRow(QStringLiteral("Datamappe:"), cData);
    NotesLabel = link(p, "NotesLabel");
    f->addRow(QStringLiteral("Andre:"), NotesLabel);

    p = page(PageControl1, QStringLiteral("Windows"), f);
    PhysMem = plain(p, "PhysMem");
    f->addRow(QStringLiteral("Minne tilgjengelig for Windows"), PhysMem);
    FreeRes = plain(p, "FreeRes");
    f->addRow(QStringLiteral("Minne i bruk"), FreeRes);
    v_platform = plain(p, "v_platform");
    f->addRow(v_platform);
    n_system = link(p, "n_system");
    f->addRow(QStringLiteral("Systemområde"), n_system);
    ProgramdataLabel = link(p, "ProgramdataLabel");
    f->addRow(QStringLiteral("Programdata"), ProgramdataLabel);
    Innstillinger = link(p, "Innstillinger");
    f->addRow(QStringLiteral("Midlertidige filer:"), Innstillinger);
    lHosts = link(p, "lHosts");
    f->addRow(QStringLiteral("Hosts:"), lHosts);
    lLMHosts = link(p, "lLMHosts");
    f->addRow(QStringLiteral("Lmhosts:"), lLMHosts);

    p = page(PageControl1, QStringLiteral("Database"), f);
    DatabaseLabel = plain(p, "DatabaseLabel");
    f->addRow(QStringLiteral("I bruk:"), DatabaseLabel);
    Bruker = plain(p, "Bruker");
    f->addRow(QStringLiteral("Tilkobling:"), Bruker);

    p = page(PageControl1, QStringLiteral("Verkstua"), f);
    v_firma = link(p, "v_firma");
    v_firma->setText(QStringLiteral("Verkstua CS 4.98"));
    f->addRow(v_firma);

    p = page(PageControl1, QStringLiteral("Rapport"), f);
    // Two separate links with a plain word between them share one row: Label14 prints and Label19
    // previews.
    auto *line = new QHBoxLayout;
    Label14 = link(p, "Label14");
    Label14->setText(QStringLiteral("Utskrift"));
    Label19 = link(p, "Label19");
    Label19->setText(QStringLiteral("forhåndsvisning"));
    line->addWidget(Label14);
    line->addWidget(new QLabel(QStringLiteral("og"), p));
    line->addWidget(Label19);
    line->addStretch(1);
    f->addRow(line);
    PrentarLabel = link(p, "PrentarLabel");
    f->addRow(QStringLiteral("Rapportgenerator"), PrentarLabel);

    auto *bottom = new QFrame(this);
    bottom->setFixedHeight(48);
    auto *bh = new QHBoxLayout(bottom);
    bh->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("Lukk"), bottom);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    bh->addWidget(BitBtn1);
    v->addWidget(bottom);
    connect(BitBtn1, &QPushButton::clicked, this, &TSysInfoForm::BitBtn1Click);
    BitBtn1->setFocus();
}

void TSysInfoForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (parentWidget()) {
        // The parent may be a widget inside a window, whose geometry is relative to its own
        // parent, so the top-level window is used. With an owner of 1000 x 800 at (100, 100) and
        // this dialog at 527 x 375, the centres are (599, 499) and (263, 187), and the dialog
        // moves to (336, 312).
        const QRect owner = parentWidget()->window()->geometry();
        move(owner.center() - rect().center());
    }
    FormShow();
    BitBtn1->setFocus();
}

// Runs on show, so the values are as fresh as the window. Path labels must hold the bare path: the
// click handlers pass their text on unchanged, and a prefix or unit added here would become part
// of the file name.
void TSysInfoForm::FormShow()
{
    Label13->setText(ProgramName);
    cProgramnavn->setText(ProgramFilePath());
    const MemoryStatus memory = QueryMemoryStatus();
    // A total of 0 is taken as no reading, and both memory fields stay blank instead of showing
    // zeros.
    PhysMem->setText(memory.totalBytes ? PhysicalMemoryText(memory.totalBytes) : QString());
    FreeRes->setText(memory.totalBytes ? MemoryLoadText(memory.loadPercent) : QString());
    // These three are literals and change only by editing them here, while v_id and v_Tool are
    // filled from functions.
    v_init->setText(QStringLiteral("5.13"));
    v_build->setText(QStringLiteral("364"));
    n_build->setText(QStringLiteral("30.01.2011"));
    v_id->setText(BuildIdText());
    v_Tool->setText(BuildToolText());
    n_fil->setText(SettingsFilePath());
    nb_fil->setText(UserSettingsFilePath());
    v_platform->setText(WindowsVersionText());
    n_system->setText(QueryHostsFolder());
    xmlv->setText(QStringLiteral("Varnholt XMLAPI 1.23"));
    // With no log path the bare file name is shown, and BitBtn2Click then passes that name on.
    eLogfil->setText(LogFilePath().isEmpty() ? LogFileName() : LogFilePath());
    lHosts->setText(QueryHostsFolder() + QStringLiteral("/hosts"));
    lLMHosts->setText(QueryHostsFolder() + QStringLiteral("/lmhosts"));
    cData->setText(varnholtpath(QStringLiteral("data")));
    lParameter->setText(ParameterCaption(m_parameters));
    ParamMemo->setPlainText(m_parameters.join(QLatin1Char('\n')));
    // An empty memo would only take up space, so it is hidden when there are no parameters.
    ParamMemo->setVisible(!m_parameters.isEmpty());
    const QStringList engines = DatabaseEngineTexts(EnginesInUse());
    DatabaseLabel->setText(engines.isEmpty() ? QStringLiteral("Ingen database er åpnet") : engines.join(QLatin1Char('\n')));
    // One engine text beginning with "PostgreSQL" is enough for multi-user, whatever else is open.
    // An empty list finds none and shows as single user.
    const bool server = std::any_of(engines.begin(), engines.end(),
                                    [](const QString &e) { return e.startsWith(QLatin1String("PostgreSQL")); });
    Bruker->setText(server ? QStringLiteral("Flerbruker (TCP/IP)") : QStringLiteral("Enbruker"));
    NotesLabel->setText(QueryNotesDataFolder());
    ProgramdataLabel->setText(ApplicationDataFolder());
    Innstillinger->setText(QueryTempFolder());
    PrentarLabel->setText(PrintEngineVersionText());
}

void TSysInfoForm::BitBtn1Click() { accept(); }
void TSysInfoForm::BitBtn2Click() { openWith(QStringLiteral("notepad.exe"), eLogfil->text()); }
void TSysInfoForm::BitBtn3Click() { openWith(QStringLiteral("notepad.exe"), n_fil->text()); }
void TSysInfoForm::nb_filClick() { openWith(QStringLiteral("notepad.exe"), nb_fil->text()); }
// The folder goes in twice, as the argument for the program and as the folder of the call.
void TSysInfoForm::cDataClick() { openWith(QStringLiteral("explorer.exe"), cData->text(), cData->text()); }
// Here the path itself is the document, so no program is named.
void TSysInfoForm::NotesLabelClick() { openWith(NotesLabel->text()); }
void TSysInfoForm::n_systemClick() { openWith(QStringLiteral("explorer.exe"), n_system->text(), n_system->text()); }
void TSysInfoForm::ProgramdataLabelClick() { openWith(ProgramdataLabel->text()); }
void TSysInfoForm::InnstillingerClick() { openWith(Innstillinger->text()); }
void TSysInfoForm::lHostsClick() { openWith(QStringLiteral("notepad.exe"), lHosts->text()); }
void TSysInfoForm::lLMHostsClick() { openWith(QStringLiteral("notepad.exe"), lLMHosts->text()); }
void TSysInfoForm::v_firmaClick() { openWith(QStringLiteral("https://www.varnholt.no/verkstua")); }
void TSysInfoForm::v_ToolClick() { openWith(QStringLiteral("https://www.qt.io/")); }

void TSysInfoForm::Label14Click()
{
    PrintEngine &engine = PrintEngine::instance();
    // Set before PrintDocument, since the engine is shared and may hold another job's routine. The
    // lambda captures the engine and not this dialog, so it doesn't depend on a window that
    // ShowSysInfo destroys on return.
    engine.PageRoutine = [&engine] { engine.TestPage(); };
    engine.SetJobTitle(QStringLiteral("Test utskrift"));
    engine.PrintDocument();
}

// Serves both Label19 and PrentarLabel. ShowPreview takes no arguments, so the page routine has to
// be on the shared engine before the call.
void TSysInfoForm::PrentarLabelClick()
{
    PrintEngine &engine = PrintEngine::instance();
    engine.PageRoutine = [&engine] { engine.TestPage(); };
    ShowPreview();
}

void TSysInfoForm::Image1DblClick()
{
    // Passed by address to receive the reason, which is used only when the shortcut could not be
    // made.
    QString why;
    if (!CreateDesktopShortcut(&why))
        ShowTextFileFailure(QStringLiteral("Kunne ikke lage snarvei på skrivebordet: %1").arg(why));
}

bool TSysInfoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        Image1DblClick();
        return true;
    }
    // The type is tested first, so the cast is reached only for a real mouse event; other events
    // and buttons get the default handling.
    if (event->type() != QEvent::MouseButtonRelease
        || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return QDialog::eventFilter(watched, event);
    // Maps each label made by link() to its handler. It is built anew for every left-button
    // release, which is rare enough not to matter, and can use the label pointers directly because
    // the constructor has set them.
    const QHash<QObject *, void (TSysInfoForm::*)()> clicks = {
        {n_fil, &TSysInfoForm::BitBtn3Click},        {nb_fil, &TSysInfoForm::nb_filClick},
        {eLogfil, &TSysInfoForm::BitBtn2Click},      {cData, &TSysInfoForm::cDataClick},
        {NotesLabel, &TSysInfoForm::NotesLabelClick}, {n_system, &TSysInfoForm::n_systemClick},
        {ProgramdataLabel, &TSysInfoForm::ProgramdataLabelClick},
        {Innstillinger, &TSysInfoForm::InnstillingerClick}, {lHosts, &TSysInfoForm::lHostsClick},
        {lLMHosts, &TSysInfoForm::lLMHostsClick},    {v_firma, &TSysInfoForm::v_firmaClick},
        {v_Tool, &TSysInfoForm::v_ToolClick},        {Label14, &TSysInfoForm::Label14Click},
        {Label19, &TSysInfoForm::PrentarLabelClick}, {PrentarLabel, &TSysInfoForm::PrentarLabelClick},
    };
    const auto it = clicks.find(watched);
    // Image1 is filtered too but has no entry, so the release of a single click on it ends here.
    if (it == clicks.end())
        return QDialog::eventFilter(watched, event);
    (this->*it.value())();
    return true;
}

void ShowSysInfo(QWidget *parent)
{
    // Lives on the stack: exec blocks until the window closes, and the labels go with it. The
    // parameters come from the default argument, read anew at each call.
    TSysInfoForm form(parent);
    form.exec();
}
