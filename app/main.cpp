// Start-up and end of the program. Each step relies on the steps before it.
#include "serverconnection.h"
#include "configtransfer.h"
#include "ftpfiles.h"
#include "ftptransfer.h"
#include "programupdate.h"
#include "tserveroppsettform.h"
#include "log.h"
#include "mailsender.h"
#include "sendemail.h"
#include "tsendsmtpform.h"
#include "dataflags.h"
#include "datawindows.h"
#include "localtimezone.h"
#include "programinfo.h"
#include "programstop.h"
#include "qttranslations.h"
#include "settings.h"
#include "tableprint.h"
#include "tableops.h"
#include "taliasdialog.h"
#include "tbrukerform.h"
#include "tdatafiler.h"
#include "tfirmaform.h"
#include "terminationsignals.h"
#include "tfristvarselform.h"
#include "tinputform.h"
#include "tkalkulatorform.h"
#include "tsysinfoform.h"
#include "tjaneiform.h"
#include "timportform.h"
#include "tkodelisteform.h"
#include "treklamasjonform.h"
#include "trekldata.h"
#include "treklstatusform.h"
#include "tprintform.h"
#include "trapportvalgform.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

TFristVarselForm *FristVarselForm = nullptr;

QStringList rawArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// --help and --version are answered before anything else, so that they need no display
// and leave the settings, the folders and the log alone. True when one was answered.
bool answerInformationRequest(const QStringList &arguments)
{
    QString text;
    switch (FindInformationRequest(arguments)) {
    case InformationRequest::None:
        return false;
    case InformationRequest::Help:
        text = UsageText();
        break;
    case InformationRequest::Version:
        text = VersionText();
        break;
    }
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return true;
}

// Step 1: the settings store and the log come up before any window. The application object
// exists already, because the log's error boxes need it, but nothing is initialised yet.
void startSettingsAndLog()
{
    SettingsStartup(QCoreApplication::arguments());
}

// Step 2: the application's title, the name the task bar shows.
void initApplication(QApplication &app)
{
    QCoreApplication::setApplicationName(QStringLiteral("Reklamasjon"));
    QCoreApplication::setApplicationVersion(ProgramVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("reklamasjon"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("reklamasjon")));
    // The program ends when its main window closes, not when its last window does: a work
    // window left open must not keep it running, and a dialog closed during start-up must
    // not end it.
    app.setQuitOnLastWindowClosed(false);
    // Qt's own dialogs speak the program's language.
    if (InstallQtTranslations().isEmpty())
        WriteLog(QStringLiteral("Fant ingen norsk oversettelse av Qt; Qts egne vinduer blir på engelsk"));
}

// Step 3: the main window. Only its creation runs; it is shown by the message loop.
std::unique_ptr<TReklamasjonform> createMainWindow()
{
    auto form = std::make_unique<TReklamasjonform>();
    Reklamasjonform = form.get();
    QObject::connect(form.get(), &TReklamasjonform::Closed, form.get(), [] {
        QCoreApplication::exit(0);
    });
    return form;
}

// Step 4: the data module. Its creation runs the login and the whole server connection
// before anything else is created. A refused login or a server that cannot be reached asks
// the program to stop; the engine's own failures end the process there and then.
std::unique_ptr<TDataFiler> createDataModule()
{
    SetLoginHook([] { return RunLogin(); });
    // "Bruk oppsett på server" fetches the settings with the FTP transfer and its window; the
    // transfer asks for its server in the FTP server dialog.
    InstallServerSettingsDialog();
    SetConfigTransfer({SetFtpConnection, PrepareFtpSettings, DownloadFile});
    // "Koble til database" and the table windows' alias change show the alias dialog.
    SetAliasDialogHook(RunAliasDialog);
    auto data = std::make_unique<TDataFiler>();
    data->DataFilerCreate();
    return data;
}

// Step 5: the program's other windows, one instance each, in this order, living until the
// end: Brukerform, SysInfoForm, AboutBox, rekldata, VelgFirmaVindu, RapportValgForm,
// PrintForm, Aliasdialog, JaNeiForm, InputForm, FirmaForm, ReklStatusForm, ErrorForm,
// KalkulatorForm, SendSMTPForm. They belong to the main window, so that the window system
// keeps them with it and they go when it goes.
// The windows for learning from the complaints: the code lists of their classification, opened
// from the menu and from the record window.
void createAnalysisWindows(TReklamasjonform &mainForm)
{
    auto *codeLists = new TKodelisteForm([]() -> DbEngine * {
        Table *t = DataFiler ? DataFiler->ReklamasjonTable : nullptr;
        return t && t->Active() ? t->Engine() : nullptr;
    }, &mainForm);
    auto show = [codeLists] {
        codeLists->show();
        codeLists->raise();
        codeLists->activateWindow();
    };
    auto *action = new QAction(QStringLiteral("&Kodelister for klassifisering"), &mainForm);
    action->setObjectName(QStringLiteral("Kodelister1"));
    mainForm.Muligheter1->addAction(action);
    QObject::connect(action, &QAction::triggered, codeLists, show);
    auto complaints = []() -> DbEngine * {
        Table *t = DataFiler ? DataFiler->ReklamasjonTable : nullptr;
        return t && t->Active() ? t->Engine() : nullptr;
    };
    auto *importForm = new TImportForm(complaints, [] {
        if (DataFiler && DataFiler->ReklamasjonTable->Active())
            DataFiler->ReklamasjonTable->Refresh();
    }, &mainForm);
    auto *importAction = new QAction(QStringLiteral("&Importer fra regneark (CSV)…"), &mainForm);
    importAction->setObjectName(QStringLiteral("Importer1"));
    mainForm.Fil1->insertAction(mainForm.Eksportertabell1, importAction);
    QObject::connect(importAction, &QAction::triggered, importForm, [importForm] {
        importForm->show();
        importForm->raise();
        importForm->activateWindow();
    });
    if (rekldata) {
        rekldata->Analyse->SetCodeListWindow(show);
        QObject::connect(codeLists, &TKodelisteForm::CodesChanged, rekldata->Analyse, &TAvvikAnalyse::Reload);
    }
}

void createWindows(TReklamasjonform &mainForm)
{
    // Never shown: its creation sets the current user once more.
    Brukerform = new TBrukerform(&mainForm);
    // A window of its own beside the list, not one held above it: it is larger than the
    // list, which would otherwise stay hidden behind it.
    rekldata = new Trekldata(nullptr);
    // Double-click in the list and its navigator's insert show the record window.
    mainForm.SetRecordWindow([] { ShowRekldata(); });
    // The record window's "Rapport" shows the deviation report of its complaint.
    RapportValgForm = new TRapportValgForm(&mainForm);
    rekldata->SetReportWindow([] { ShowRapportValgForm(); });
    mainForm.SetProgramUpdate([] { StartProgramUpdate(); });
    // The about box and the calculator offer the same update.
    SetProgramUpdate([] { StartProgramUpdate(); });
    // Created at start so that its zoom and rotation settings hold for direct prints too.
    PrintForm = new TPrintForm(nullptr, &mainForm);
    Aliasdialog = new TAliasdialog(&mainForm);
    JaNeiForm = new TJaNeiForm(&mainForm);
    InputForm = new TInputForm(&mainForm);
    // The company register, shown from the buttons beside the record window's customer and
    // supplier, which have put the company table on the chosen company.
    FirmaForm = new TFirmaForm(nullptr, DataFiler);
    rekldata->SetCompanyRegister([] {
        FirmaForm->show();
        FirmaForm->raise();
        FirmaForm->activateWindow();
    });
    // Wider than the list, so a window of its own beside it like the record window.
    ReklStatusForm = new TReklStatusForm(nullptr);
    mainForm.SetStatusWindow([] { ShowReklStatusForm(); });
    // A window of its own beside the list, like the record window, so that it can stay on
    // top of other programs when asked to.
    KalkulatorForm = new TKalkulatorForm(nullptr);
    KalkulatorForm->SetSystemInformation([] { ShowSysInfo(KalkulatorForm); });
    KalkulatorForm->SetProgramUpdate([] { StartProgramUpdate(); });
    auto showCalculator = [] {
        KalkulatorForm->show();
        KalkulatorForm->raise();
        KalkulatorForm->activateWindow();
    };
    mainForm.SetCalculator(showCalculator);
    rekldata->SetCalculator(showCalculator);
    // Mail from every window goes through the e-mail window or the user's mail program.
    SendSMTPForm = new TSendSMTPForm(&mainForm);
    InstallMailSender();
    // The deadline reminder after the login opens its complaints in the record window.
    FristVarselForm = new TFristVarselForm(&mainForm);
    FristVarselForm->ShowRecord = [] { ShowRekldata(); };
    createAnalysisWindows(mainForm);
}

void destroyWindows(std::unique_ptr<TReklamasjonform> &mainForm)
{
    Brukerform = nullptr;
    delete RapportValgForm;
    delete rekldata;
    rekldata = nullptr;
    delete FirmaForm;
    FirmaForm = nullptr;
    delete ReklStatusForm;
    Aliasdialog = nullptr;
    PrintForm = nullptr;
    JaNeiForm = nullptr;
    InputForm = nullptr;
    delete KalkulatorForm;
    KalkulatorForm = nullptr;
    SetSendEmailHandler({});
    SendSMTPForm = nullptr;
    FristVarselForm = nullptr;
    Reklamasjonform = nullptr;
    mainForm.reset();
}

// A termination signal that came while start-up was still at work, outside any window's
// own loop: the main window closes as soon as it is shown.
bool terminationPending = false;

// Steps 6 and 7: the message loop shows the main window and runs until it closes.
int runMessageLoop(QApplication &app, TReklamasjonform &form)
{
    // A stop asked for during start-up ends the loop at its first turn: the main window is
    // never shown then, and nothing can be done in it.
    if (ProgramEnding() || ProgramStopRequested())
        return 0;
    form.show();
    // Once the list stands: the deadlines of the logged-in case handler.
    QTimer::singleShot(0, &form, [] {
        if (FristVarselForm && !ProgramEnding())
            ShowFristVarsel(*FristVarselForm);
    });
    if (terminationPending)
        QTimer::singleShot(0, &form, &QWidget::close);
    return app.exec();
}

// A termination signal closes the main window like its close box. While a window of
// start-up waits in its own loop (the login window, an error window) it asks the program to
// stop instead, which ends that loop as a refused login does.
void connectTerminationSignals(TerminationSignals &termination, TReklamasjonform &form)
{
    QObject::connect(&termination, &TerminationSignals::Received, &form, [&form] {
        if (form.isVisible())
            form.close();
        else if (QApplication::activeModalWidget())
            RequestProgramStop();
        else
            terminationPending = true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (answerInformationRequest(rawArguments(argc, argv)))
        return 0;
    TerminationSignals::Catch();
    PinLocalTimeZone();

    QApplication app(argc, argv);
    // The windows behind the error seam, before anything can fail.
    InstallDataWindows();
    startSettingsAndLog();
    initApplication(app);
    InstallTablePrintKey();
    auto mainForm = createMainWindow();
    TerminationSignals terminationSignals;
    connectTerminationSignals(terminationSignals, *mainForm);
    auto dataModule = createDataModule();
    // A stop asked for meanwhile does not keep the other windows from being created.
    createWindows(*mainForm);

    const int exitCode = runMessageLoop(app, *mainForm);

    // End: the windows go first, then the data module closes its tables, then the settings
    // are written with the log's summary.
    destroyWindows(mainForm);
    dataModule.reset();
    SettingsShutdown();
    return exitCode;
}
