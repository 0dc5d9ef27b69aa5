// The data module's connection to the server: the login decision, the engine's set-up, the
// session and the alias check; the table groups open in tablegroups.cpp.
#include "serverconnection.h"

#include "clientconfig.h"
#include "commsengine.h"
#include "dbengine.h"
#include "dialogs.h"
#include "log.h"
#include "pgsession.h"
#include "programstop.h"
#include "serversession.h"
#include "settings.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "workingtime.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

std::function<bool()> g_login;
QString g_loginPassword;

} // namespace

void SetLoginHook(std::function<bool()> login)
{
    g_login = std::move(login);
}

void SetLoginPassword(const QString &password)
{
    g_loginPassword = password;
}

QString LoginPassword()
{
    return g_loginPassword;
}

void ReadWorkingTime(WorkingTime &time)
{
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        time.pauseLength[i] = qint16(ReadSettingInt(QStringLiteral("Arbeid_PauseLengd") + n));
        time.pauseStart[i] = ReadSetting(QStringLiteral("Arbeid_PauseTid") + n).left(5);
    }
    time.workEnd = ReadSetting(QStringLiteral("Arbeid_ArbeidsTidSlutt")).left(5);
}

void TDataFiler::setUpConnection()
{
    HolmvikEngine = new CommsEngine(this);
    HolmvikEngine->setObjectName(QStringLiteral("HolmvikEngine"));
    Serversession = new ServerSession(HolmvikEngine, this);
    Serversession->setObjectName(QStringLiteral("Serversession"));
    // "TCP/IP" aliases are databases of a PostgreSQL server.
    UsePgEngineForTcpIp();
    FileTimer = new QTimer(this);
    FileTimer->setObjectName(QStringLiteral("FileTimer"));
    connect(FileTimer, &QTimer::timeout, this, &TDataFiler::FileTimerTimer);
    if (QCoreApplication::instance())
        ParamStr = QCoreApplication::arguments();
    if (DataFiler != this)
        return;
    // Tables meet their alias's connection when they are opened; until the session runs, a
    // table keeps the connection it was given.
    SetSessionHook([this](Table &table) {
        if (!Serversession->Active())
            return table.Engine() && table.Engine()->isOpen();
        if (Serversession->Connect(table))
            return true;
        // A database that is there but cannot be reached now is a table that cannot be
        // opened (4100), not an unknown alias (4101); without a connection the open fails.
        if (Serversession->LastError().code == DbErrorCode::DatabaseMissing)
            return false;
        if (table.Active())
            table.Close();
        table.SetEngine(nullptr);
        return true;
    });
    SetAutoTimerHook([this] { SjekkAutoTimer(); });
    SetTableKeyAction(Qt::ControlModifier, Qt::Key_F11, [this](Table &) { OpenAllFiles(); });
}

void TDataFiler::tearDownConnection()
{
    if (DataFiler != this)
        return;
    SetSessionHook({});
    SetAutoTimerHook({});
    SetTableKeyAction(Qt::ControlModifier, Qt::Key_F11, {});
}

void TDataFiler::DataFilerCreate()
{
    Arbeid.date = QDate::currentDate();

    const bool loggedIn = (ParamStr.size() > 1 && ParamStr.at(1) == QLatin1String("-autologon"))
                          || ReadSettingBool(QStringLiteral("autologon")) || (g_login && g_login());
    if (!loggedIn) {
        RequestProgramStop();
        return;
    }

    // The role's password: the one just typed, or for a start without the login window the
    // one remembered for the user.
    QString password = LoginPassword();
    if (password.isEmpty()) {
        OpenUserSettings();
        password = UnscramblePassword(ReadSetting(QStringLiteral("Net_Passord")));
        OpenMainSettings();
    }
    Serversession->SetPassword(password);

    // 1.
    WriteLog(QStringLiteral("FF: Klargjør tilkobling til databaseserver"));
    QString server = ReadSetting(QStringLiteral("Net_Servernavn"));
    ShowProgress(QStringLiteral("Kobler til server, vent ......"));
    if (server.isEmpty())
        server = QStringLiteral("ff_server");
    WriteLog(QStringLiteral("FF: Serv=") + server);

    // 2.
    SetProgressPosition(10);
    SetProgressText(QStringLiteral("Kobler fra ") + server);
    if (HolmvikEngine->Active() && !HolmvikEngine->SetActive(false)) {
        WriteLog(QStringLiteral("FF: ") + HolmvikEngine->ErrorText());
        DatabaseErrorText(4097, HolmvikEngine->ServerName(), server);
        EndProcessAtOnce(4097);
    }
    WriteLog(QStringLiteral("FF: HolmvikEngine.Active=False"));

    // 3. Every argument holding "@" names the server; the last one wins.
    SetProgressPosition(30);
    for (qsizetype i = 1; i < ParamStr.size(); ++i) {
        if (ParamStr.at(i).contains(QLatin1Char('@'))) {
            server = ParamStr.at(i);
            WriteLog(QStringLiteral("FF: ParamStr(%1) Serv=").arg(i) + server);
        }
    }

    const QString protocol = ReadSetting(QStringLiteral("Net_Protokoll"));
    auto engineFailed = [&] {
        WriteLog(QStringLiteral("FF: ") + HolmvikEngine->ErrorText());
        DatabaseErrorText(4098, protocol, HolmvikEngine->ServerName());
        EndProcessAtOnce(4098);
    };

    // 4.
    SetProgressText(QStringLiteral("setter servernavn til: ") + server);
    if (!HolmvikEngine->SetServerName(server))
        engineFailed();
    WriteLog(QStringLiteral("FF: HolmvikEngine.ServerName=") + server);

    // 5. Any other text than the three names leaves the protocol as it was.
    SetProgressText(QStringLiteral("setter protokoll: ") + protocol);
    WriteLog(QStringLiteral("FF: HolmvikEngine.Protocol=") + protocol);
    SetProgressPosition(50);
    EngineProtocol chosen = HolmvikEngine->Protocol();
    if (ProtocolFromName(protocol, chosen) && !HolmvikEngine->SetProtocol(chosen))
        engineFailed();

    // 6.
    const QString user = CurrentUserName();
    SetProgressText(QStringLiteral("Setter bruker til: ") + user);
    if (!HolmvikEngine->SetUserName(user))
        engineFailed();
    WriteLog(QStringLiteral("FF: HolmvikEngine.UserName=") + user);

    // 7.
    SetProgressText(QStringLiteral("Aktiviserer database: ") + protocol);
    if (!HolmvikEngine->SetActive(true))
        engineFailed();
    WriteLog(QStringLiteral("FF: HolmvikEngine.Active=True"));
    SetProgressPosition(70);

    // 8. A session that cannot start stops the program in good order.
    SetProgressText(QStringLiteral("Aktiverer sesjon på ") + HolmvikEngine->ServerName());
    if (!Serversession->SetActive(true)) {
        const DbError &e = Serversession->LastError();
        WriteLog(QStringLiteral("FF: ") + e.message + (e.detail.isEmpty() ? QString() : QStringLiteral(" (") + e.detail + QStringLiteral(")")));
        CloseProgress();
        // The second line says why: a server that does not answer, or one that refused the login.
        DatabaseErrorText(4099, e.message.isEmpty() ? protocol : protocol + QStringLiteral(": ") + e.message,
                          HolmvikEngine->ServerName());
        RequestProgramStop();
        return;
    }
    WriteLog(QStringLiteral("FF: ServerSession.Active=True"));
    SetProgressPosition(100);

    // 9.
    CloseProgress();

    // 10.
    if (HolmvikEngine->EffectiveProtocol() == EngineProtocol::SingleUser) {
        QStringList aliases;
        Serversession->GetAliasNames(aliases);
        bool found = false;
        for (const QString &a : std::as_const(aliases))
            found = found || a.toUpper() == QLatin1String("VERKSTUA");
        if (found)
            WriteLog(QStringLiteral("FF: Verkstua eksisterer på server"));
        else if (Serversession->AddAlias(QStringLiteral("Verkstua"), Serversession->AliasFolder()))
            WriteLog(QStringLiteral("FF: Opprettet Alias:Verkstua"));
        else
            WriteLog(QStringLiteral("FF: Kan ikke opprette Alias:Verkstua"));
    }

    // 11.-12.
    OpenAllFiles();
    ReadWorkingTime(Arbeid);
}

void TDataFiler::DataFilerDestroy()
{
    FileTimer->stop();
    CloseAllFiles();
}
