// The data module's connection to the server and the opening and closing of the table groups.
#include "connection.h"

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

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QTimer>

#include <limits>

namespace {

std::function<bool()> g_login;
QString g_loginPassword;

QString groupKey(const QString &group, const char *what)
{
    return QStringLiteral("Database_") + group + QLatin1Char('_') + QString::fromUtf8(what);
}

// The hourglass while the tables are closed or opened; left alone when it shows already.
class WaitCursor {
public:
    WaitCursor()
    {
        const QCursor *c = QApplication::overrideCursor();
        m_set = !(c && c->shape() == Qt::WaitCursor);
        if (m_set)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { restore(); }
    void restore()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
        m_set = false;
    }

private:
    bool m_set = false;
};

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

void TDataFiler::OpenAllFiles()
{
    // 1.-2.
    if (ProgramEnding())
        return;
    CloseAllFiles();
    WaitCursor waitCursor;
    const QString user = CurrentUserName();
    WriteLog(QStringLiteral("DB: Datafiler åpnes av ") + user);
    SetOpeningAllTables(true);

    // 3.
    ShowProgress(QStringLiteral("database: ") + ReadNetAlias() + QStringLiteral(", bruker: ") + user);
    SetProgressText(QStringLiteral("Åpner datafiler....."));
    SetProgressPosition(4);

    auto table = [this](const char *name) {
        Table *t = TableNamed(QLatin1String(name));
        Q_ASSERT(t);
        return t;
    };
    auto alias = [](const QString &group) { return ReadSetting(groupKey(group, "Mappe")); };
    // The companies with their contacts and the employees are what this program's own
    // windows look up: without a key of their own those groups open; a stored value decides.
    auto opens = [](const QString &group) {
        const QString key = groupKey(group, "Åpnes");
        const bool openByDefault = group == QLatin1String("Firma") || group == QLatin1String("Personal");
        if (openByDefault && !SettingExists(key))
            return true;
        return ReadSettingInt(key) == 1;
    };
    auto keyOn = [](const QString &group, const char *what) { return ReadSettingInt(groupKey(group, what)) == 1; };
    auto open = [](Table *t, bool label = true) {
        if (label)
            SetProgressText(t->TableName());
        TableOpen(*t);
    };
    // "Set": the key decides. "Switch on": the key can only turn the mode on.
    auto setModes = [&](Table *t, const QString &group) {
        t->SetReadOnly(keyOn(group, "Skrivebeskyttet"));
        t->SetExclusive(keyOn(group, "Eksklusiv"));
    };
    auto switchOnModes = [&](Table *t, const QString &group) {
        if (keyOn(group, "Eksklusiv"))
            t->SetExclusive(true);
        if (keyOn(group, "Skrivebeskyttet"))
            t->SetReadOnly(true);
    };

    // Personal: read-only always, the group has no key for it.
    {
        const QString g = QStringLiteral("Personal");
        Table *ansatt = table("Ansatt");
        ansatt->SetDatabaseName(alias(g));
        if (opens(g)) {
            ansatt->SetReadOnly(true);
            ansatt->SetExclusive(keyOn(g, "Eksklusiv"));
            open(ansatt);
        }
        SetProgressPosition(8);
    }
    // Utstyr.
    {
        const QString g = QStringLiteral("Utstyr");
        Table *jobb = table("STDJOBB");
        Table *utstyr = table("Utstyr");
        jobb->SetDatabaseName(alias(g));
        utstyr->SetDatabaseName(alias(g));
        if (opens(g)) {
            setModes(jobb, g);
            setModes(utstyr, g);
            open(jobb);
            SetProgressPosition(12);
            open(utstyr);
            SetProgressPosition(16);
        }
    }
    // Timer.
    {
        const QString g = QStringLiteral("Timer");
        Table *timer = table("TIMER");
        timer->SetDatabaseName(alias(g));
        if (opens(g)) {
            setModes(timer, g);
            open(timer);
            SetProgressPosition(20);
        }
    }
    // Dokument: the modes only ever switch on, and only for the documents themselves.
    {
        const QString g = QStringLiteral("Dokument");
        Table *dokument = table("DOKUMENT");
        Table *bilder = table("bilder");
        dokument->SetDatabaseName(alias(g));
        bilder->SetDatabaseName(alias(g));
        if (opens(g)) {
            if (keyOn(g, "Skrivebeskyttet"))
                dokument->SetReadOnly(true);
            if (keyOn(g, "Eksklusiv"))
                dokument->SetExclusive(true);
            open(dokument);
            open(bilder, false);
        }
        SetProgressPosition(24);
    }
    // Varer: the goods register has an alias of its own; the shop table stays on Verkstua.
    {
        const QString g = QStringLiteral("Varer");
        const QString register_ = ReadSetting(QStringLiteral("Database_Vareregister_Mappe"));
        Table *tables[] = {table("VAREUTAK"), table("Varer"), table("Varer2"), table("butikk"),
                           table("i99"),      table("iv99"),  table("element"), table("elemvare")};
        for (Table *t : tables) {
            if (t->TableName() == QLatin1String("Varer") || t->TableName() == QLatin1String("Varer2"))
                t->SetDatabaseName(register_);
            else if (t->TableName() == QLatin1String("butikk"))
                t->SetDatabaseName(QStringLiteral("Verkstua"));
            else
                t->SetDatabaseName(alias(g));
        }
        if (opens(g)) {
            const int progress[] = {28, 32, 36};
            for (int i = 0; i < 8; ++i) {
                open(tables[i]);
                if (i < 3)
                    SetProgressPosition(progress[i]);
            }
        }
    }
    // Firma.
    {
        const QString g = QStringLiteral("Firma");
        Table *lever = table("Lever");
        Table *kontakt = table("Kontakt");
        lever->SetDatabaseName(alias(g));
        kontakt->SetDatabaseName(alias(g));
        if (opens(g)) {
            switchOnModes(lever, g);
            switchOnModes(kontakt, g);
            open(lever);
            SetProgressPosition(40);
            open(kontakt);
        }
        SetProgressPosition(48);
    }
    // The cable table belongs to Utstyr but opens here.
    {
        Table *kabel = table("KABEL");
        kabel->SetDatabaseName(alias(QStringLiteral("Utstyr")));
        if (opens(QStringLiteral("Utstyr")))
            open(kabel);
        SetProgressPosition(52);
    }
    // Regnskap.
    {
        const QString g = QStringLiteral("Regnskap");
        Table *kontoer = table("KONTOER");
        Table *poster = table("POSTER");
        kontoer->SetDatabaseName(alias(g));
        poster->SetDatabaseName(alias(g));
        if (opens(g)) {
            setModes(kontoer, g);
            setModes(poster, g);
            open(kontoer);
            SetProgressPosition(56);
            open(poster);
        }
        SetProgressPosition(60);
    }
    // Reise: the trips and outlays get the group's alias only when the group opens.
    {
        const QString g = QStringLiteral("Reise");
        Table *km = table("KM");
        km->SetDatabaseName(alias(g));
        if (opens(g)) {
            open(km);
            SetProgressPosition(64);
            Table *reiser = table("REISER");
            reiser->SetDatabaseName(alias(g));
            open(reiser);
            SetProgressPosition(68);
            Table *utlegg = table("UTLEGG");
            utlegg->SetDatabaseName(alias(g));
            open(utlegg);
        }
        SetProgressPosition(72);
    }
    // Prosjekt.
    {
        const QString g = QStringLiteral("Prosjekt");
        Table *prosjekt = table("PROSJEKT");
        Table *systemer = table("SYSTEMER");
        prosjekt->SetDatabaseName(alias(g));
        systemer->SetDatabaseName(alias(g));
        if (opens(g)) {
            for (Table *t : {prosjekt, systemer}) {
                if (keyOn(g, "Skrivebeskyttet"))
                    t->SetReadOnly(true);
                if (keyOn(g, "Eksklusiv"))
                    t->SetExclusive(true);
            }
            open(prosjekt);
            SetProgressPosition(76);
            open(systemer);
        }
        SetProgressPosition(80);
    }
    // Salg, with the complaints.
    {
        const QString g = QStringLiteral("Salg");
        Table *tables[] = {table("o99"), table("ov99"), table("reklamasjon"), table("f99"),
                           table("fv99"), table("t99"), table("tv99")};
        for (Table *t : tables)
            t->SetDatabaseName(alias(g));
        if (opens(g)) {
            const int progress[] = {84, 86, 88, 90, 92, 96, 98};
            for (int i = 0; i < 7; ++i) {
                switchOnModes(tables[i], g);
                SetProgressPosition(progress[i]);
                open(tables[i]);
            }
        }
        SetProgressPosition(100);
    }

    // 5.-6.
    waitCursor.restore();
    SetProgressText(QStringLiteral("Ferdig."));
    SetProgressPosition(0);
    CloseProgress();
    SetOpeningAllTables(false);
    SjekkAutoTimer();
}

namespace {
const char *const kCloseOrder[] = {
    "ov99",   "o99",    "reklamasjon", "fv99",    "f99",      "tv99",    "t99",     "VAREUTAK",
    "Varer",  "element", "elemvare",   "Varer2",  "TIMER",    "REISER",  "UTLEGG",  "Utstyr",
    "PROSJEKT", "Ansatt", "POSTER",    "Kontakt", "Lever",    "KM",      "DOKUMENT", "bilder",
    "KABEL",  "STDJOBB", "KONTOER",    "SYSTEMER", "butikk",  "i99",     "iv99"};
} // namespace

void TDataFiler::CloseAllFiles()
{
    WaitCursor waitCursor;
    for (const char *name : kCloseOrder)
        if (Table *t = TableNamed(QLatin1String(name)))
            TableClose(*t);
}

void TDataFiler::SjekkAutoTimer()
{
    FileTimer->stop();
    if (ReadSettingInt(QStringLiteral("DataBase_AutoLukk")) != 1)
        return;
    const qint64 interval = qint64(ReadSettingInt(QStringLiteral("DataBase_AutoTimerSekund"))) * 1000;
    // An interval of 0 leaves the timer stopped; the timer takes at most about 24 days.
    if (interval > 0)
        FileTimer->start(int(qMin<qint64>(interval, std::numeric_limits<int>::max())));
}

void TDataFiler::FileTimerTimer()
{
    // Closing a table throws away a record being edited or inserted; a desk left idle in the
    // middle of a change keeps it: that table stays open, and a later tick closes it once the
    // change is posted or cancelled.
    WaitCursor waitCursor;
    for (const char *name : kCloseOrder) {
        Table *t = TableNamed(QLatin1String(name));
        if (t && t->State() != TableState::Edit && t->State() != TableState::Insert)
            TableClose(*t);
    }
}
