// The data module's connection sequence on real databases: the login decision, the steps with
// their log lines and progress window, the server from the command line, the protocol choice,
// the session failures (4099) and the engine failures that end the process (4098), the alias
// check, the table groups with their modes and progress, the close order and the auto-close
// timer.
#include "loglines.h"
#include "clientconfig.h"
#include "commsengine.h"
#include "serverconnection.h"
#include "cp1252.h"
#include "dataflags.h"
#include "log.h"
#include "failurerecorder.h"
#include "programstop.h"
#include "serversession.h"
#include "settings.h"
#include "sqliteengine.h"
#include "tablebackends.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "tvisprosessform.h"

#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <libpq-fe.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads stand in the global
// namespace, where QString and QStringList live. Inside the unnamed namespace below they would not
// be found, and a failed comparison would not print the text readably.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QStringList &l, std::ostream *os) { *os << '{' << l.join(" | ").toStdString() << '}'; }

namespace {

// Everything the progress windows showed, in order: "caption:<title>", "label:<text>",
// "bar:<n>".
class ProgressRecorder : public QObject {
public:
    // The windows are made and destroyed inside DataFilerCreate, so a test never holds a pointer
    // it could connect to beforehand. A filter on the application sees the events of every widget,
    // and therefore has to be in place before create() runs.
    ProgressRecorder() { qApp->installEventFilter(this); }
    ~ProgressRecorder() override { qApp->removeEventFilter(this); }
    QStringList seen;

    QStringList only(const QString &kind) const
    {
        QStringList out;
        for (const QString &s : seen)
            if (s.startsWith(kind + ':'))
                out << s.mid(kind.size() + 1);
        return out;
    }

protected:
    // Captions are taken when a window is shown, bar values from the bar's own signal, and label
    // texts when the label is painted. A text that is replaced before it was ever painted
    // therefore leaves no entry: the record holds what reached the screen.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            // A window shown a second time must not be connected again, or each bar value would be
            // recorded twice. The list holds QPointers, which turn null when a window is
            // destroyed, so a later window at the same address still counts as new.
            if (auto *f = qobject_cast<TVisProsessForm *>(o); f && !m_forms.contains(f)) {
                m_forms << f;
                seen << "caption:" + f->windowTitle();
                // QProgressBar emits valueChanged only when the value really changes, so setting
                // the same value twice gives one entry, and a value set before the window is shown
                // gives none.
                connect(f->Shape, &QProgressBar::valueChanged, this,
                        [this](int v) { seen << "bar:" + QString::number(v); });
            }
        } else if (e->type() == QEvent::Paint) {
            auto *l = qobject_cast<QLabel *>(o);
            // A new window may paint its label once before it has a text: not a step.
            if (l && VisProsessForm && l == VisProsessForm->VisLabel && !l->text().isEmpty()
                && l->text() != m_lastLabel) {
                // Labels are repainted for many reasons, so a text is recorded only when it
                // differs from the last one. The memory is shared by all windows: a new window
                // starting with the text the former one ended on adds nothing.
                m_lastLabel = l->text();
                seen << "label:" + l->text();
            }
        }
        // False lets the event go on to its widget; true would swallow the show and paint events
        // being watched.
        return false;
    }

private:
    QList<QPointer<TVisProsessForm>> m_forms;
    QString m_lastLabel;
};

// Each test sets its keys, calls create() to run the whole start-up, and then reads the result
// from the log file, the tables and the recorders. Much of the state (settings, user name,
// password, login hook, stop flags) is process-wide, so SetUp puts it in a known condition before
// each test.
class Connection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary folder is made in a death test's child too, but there m_root points to the
        // parent's folder instead. Paths must therefore be built from m_root, not from m_dir.
        m_dir = testenv::scratchDir();
        // A death test's child runs the test again from the start; it works in its parent's
        // folder, so that the parent can read what it left.
        m_root = qEnvironmentVariableIsSet("RK_CONNECTION_ROOT") ? qEnvironmentVariable("RK_CONNECTION_ROOT")
                                                                 : m_dir->path();
        // A settings file in the working folder would be found first: work in the scratch folder.
        QDir::setCurrent(m_root);
        // The working folder is already changed and APPDATA is set before SettingsStartup runs, so
        // that the start-up meets the scratch folder and not the settings of the person running
        // the tests.
        ResetSettingsStore();
        qputenv("APPDATA", (m_root + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        SetLogSwitch(true);
        LogFileName();
        SetCurrentUserName("OLA");
        SetClientConfigFilePath(m_root + "/config/ffclient.ini");
        // A test that ends in a refused login or a failed session leaves the stop request set.
        // Without the reset the next test would read its predecessor's answer.
        ResetProgramStop();
        SetProgramEnding(false);
        SetOpeningAllTables(false);
        SetLoginHook({});
        SetLoginPassword(QString());
        // The default needs no server: databases are then files in the scratch folder. Tests of a
        // real or missing server overwrite this key before they call create().
        WriteSetting("Net_Protokoll", "Single User");
    }
    void TearDown() override
    {
        // The data module goes first, while the settings, the hook and the scratch folder it was
        // started with are still there.
        m_df.reset();
        SetLoginHook({});
        SetClientConfigFilePath(QString());
        ResetProgramStop();
        SetProgramEnding(false);
    }

    // Runs the start-up afresh with the given arguments. The default argument passes the login
    // window, so a test that is not about the login needs no hook. The returned reference is valid
    // until the next create() or m_df.reset().
    TDataFiler &create(const QStringList &args = {"-autologon"})
    {
        // Assigning the new module directly would construct it while the old one still lived, with
        // its tables and session open. The reset makes sure that the two never overlap.
        m_df.reset();
        m_df = std::make_unique<TDataFiler>();
        // The program name takes index 0, so the first of args becomes ParamStr 1, as on a real
        // command line. The list has to be replaced before DataFilerCreate, which decides on the
        // login and the server from it.
        m_df->ParamStr = QStringList{"reklamasjon"} + args;
        // Removing the log here means that logged() afterwards shows this start-up alone, also
        // when a test calls create() several times.
        QFile::remove(LogFilePath());
        m_df->DataFilerCreate();
        return *m_df;
    }

    // The path ends in a separator: callers append the alias and ".ff2" directly.
    QString aliasFolder() const { return varnholtpath("data\\ff2"); }

    QStringList logged(const QString &prefix = QString()) { return LoggedLines(prefix); }

    // Names come in the order of AllTables, not in the order the tables were opened, and expected
    // lists must be written that way.
    QStringList openTables() const
    {
        QStringList out;
        for (Table *t : m_df->AllTables())
            if (t->Active())
                out << t->TableName();
        return out;
    }

    // In single-user mode an alias is a database file in the alias folder. Opening the engine
    // creates the file, and the engine closes at the end of the function, so the data module finds
    // it unused. A failed ASSERT leaves only this helper; the calling test goes on.
    void makeAlias(const QString &alias)
    {
        SqliteEngine e;
        ASSERT_TRUE(e.open(aliasFolder() + alias + ".ff2"));
    }

    // Members are destroyed in reverse order, so the data module would go before the folder that
    // holds its files even without the reset in TearDown.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    std::unique_ptr<TDataFiler> m_df;
};

// Two start-ups in the same folder: the first has to create the Verkstua database, the second has
// to find it. The lists are compared whole, so an added, missing or moved step fails the test.
TEST_F(Connection, SingleUserSequenceLogsEachStepMovesTheProgressAndAddsVerkstuaOnce)
{
    WriteSetting("Arbeid_PauseLengd1", "70000"); // kept as a 16-bit number
    WriteSetting("Arbeid_PauseTid1", "11:30:45");
    WriteSetting("Arbeid_ArbeidsTidSlutt", "15:45 etter avtale");
    ProgressRecorder progress;
    TDataFiler &df = create();

    EXPECT_TRUE(df.Serversession->Active());
    EXPECT_FALSE(ProgramStopRequested());
    const QStringList expected = {
        "FF: Klargjør tilkobling til databaseserver",
        "FF: Serv=ff_server",
        "FF: HolmvikEngine.Active=False",
        "FF: HolmvikEngine.ServerName=ff_server",
        "FF: HolmvikEngine.Protocol=Single User",
        "FF: HolmvikEngine.UserName=OLA",
        "FF: HolmvikEngine.Active=True",
        "FF: ServerSession.Active=True",
        "FF: Opprettet Alias:Verkstua",
    };
    EXPECT_EQ(logged("FF: "), expected);
    const QString file = aliasFolder() + "Verkstua.ff2";
    ASSERT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
    // Collects the permissions that nobody but the owner should have. The check after it masks the
    // file's permissions with these and expects nothing left; the next one expects the owner to
    // have both read and write.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(file).permissions() & others, QFile::Permissions());
    EXPECT_TRUE(QFileInfo(file).permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner));

    // Cuts the record where the table-opening window appears, so only the connection window's
    // steps are compared here. The steps of the second window are checked in the test of the
    // groups.
    const QStringList connecting = progress.seen.mid(0, progress.seen.indexOf("caption:database: Verkstua, bruker: OLA"));
    EXPECT_EQ(connecting, QStringList({"caption:Kobler til server, vent ......", "bar:10",
                                       "label:Kobler fra ff_server", "bar:30",
                                       "label:setter servernavn til: ff_server",
                                       "label:setter protokoll: Single User", "bar:50",
                                       "label:Setter bruker til: OLA",
                                       "label:Aktiviserer database: Single User", "bar:70",
                                       "label:Aktiverer sesjon på ff_server", "bar:100"}));
    EXPECT_TRUE(VisProsessForm.isNull());

    EXPECT_EQ(df.Arbeid.date, QDate::currentDate());
    // 70000 does not fit in 16 bits and wraps: 70000 - 65536 = 4464.
    EXPECT_EQ(df.Arbeid.pauseLength[0], qint16(70000 - 65536));
    // Times are kept as hour and minute only: "11:30:45" loses its seconds, and "15:45 etter
    // avtale" loses the words after the time.
    EXPECT_EQ(df.Arbeid.pauseStart[0], "11:30");
    EXPECT_EQ(df.Arbeid.workEnd, "15:45");
    QStringList aliases;
    ASSERT_TRUE(df.Serversession->GetAliasNames(aliases));
    EXPECT_EQ(aliases, QStringList{"Verkstua"});

    // The scratch folder still holds the file from the first start-up, while create() has removed
    // the log, so the lines below can only come from the second one.
    create();
    EXPECT_TRUE(logged("FF: ").contains("FF: Verkstua eksisterer på server")) << logged().join('\n').toStdString();
    EXPECT_FALSE(logged("FF: ").contains("FF: Opprettet Alias:Verkstua"));
}

// The cases take the three sources in turn. "-autologon" counts only as the first argument and
// only in lower case; next the setting is asked; only then is the login window shown, and its
// answer decides. Where no window is expected the answer is set to false, so a connection there
// cannot have come from the window.
TEST_F(Connection, LoginDecisionLooksAtTheFirstArgumentTheSettingAndTheLoginWindowInThatOrder)
{
    struct Case {
        const char *name;
        QStringList args;
        bool autologonSetting;
        bool loginAnswer;
        bool loginShown;
        bool connected;
    } cases[] = {
        {"first argument", {"-autologon"}, false, false, false, true},
        {"second argument", {"x", "-autologon"}, false, false, true, false},
        {"other case", {"-AUTOLOGON"}, false, true, true, true},
        {"setting", {"-AUTOLOGON"}, true, false, false, true},
        {"login confirmed", {}, false, true, true, true},
        {"login refused", {}, false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgramStop();
        WriteSettingBool("autologon", c.autologonSetting);
        int shown = 0;
        // The hook refers to this round's counter and case, so each round installs its own before
        // calling create(), and TearDown clears the last one.
        SetLoginHook([&] {
            ++shown;
            return c.loginAnswer;
        });
        TDataFiler &df = create(c.args);
        EXPECT_EQ(shown, c.loginShown ? 1 : 0);
        EXPECT_EQ(df.Serversession->Active(), c.connected);
        // A refused login only requests a stop. The process is not marked as ending, which the
        // check of ProgramEnding below keeps apart.
        EXPECT_EQ(ProgramStopRequested(), !c.connected);
        if (!c.connected) {
            // No server traffic and no tables: not a single connection step was taken.
            EXPECT_EQ(logged("FF: "), QStringList());
            EXPECT_FALSE(df.HolmvikEngine->Active());
            EXPECT_FALSE(ProgramEnding());
        }
    }
}

// Single-user mode stays on, so the names are only passed along and no such server has to exist.
// In the last case the arguments with an at sign have index 2 and 4: both are logged, in order,
// and the one at index 4 wins over the other and over the setting.
TEST_F(Connection, ServerNameComesFromTheSettingOrTheLastArgumentHoldingAnAt)
{
    struct Case {
        const char *name;
        QString setting;
        QStringList args;
        QString server;
        QStringList argumentLines;
    } cases[] = {
        {"no setting, no argument", "", {"-autologon"}, "ff_server", {}},
        {"setting", "lager@10.0.0.5", {"-autologon"}, "lager@10.0.0.5", {}},
        {"two arguments", "lager@10.0.0.5", {"-autologon", "a@1.2.3.4", "--debug", "b@host:5433"}, "b@host:5433",
         {"FF: ParamStr(2) Serv=a@1.2.3.4", "FF: ParamStr(4) Serv=b@host:5433"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetting("Net_Servernavn", c.setting);
        TDataFiler &df = create(c.args);
        const QStringList ff = logged("FF: ");
        // The name from the setting, or the default when it is empty, is logged even when an
        // argument replaces it afterwards.
        EXPECT_TRUE(ff.contains("FF: Serv=" + (c.setting.isEmpty() ? QString("ff_server") : c.setting)));
        QStringList argumentLines;
        for (const QString &l : ff)
            if (l.startsWith("FF: ParamStr("))
                argumentLines << l;
        EXPECT_EQ(argumentLines, c.argumentLines);
        EXPECT_TRUE(ff.contains("FF: HolmvikEngine.ServerName=" + c.server)) << ff.join('\n').toStdString();
        EXPECT_EQ(df.HolmvikEngine->ServerName(), c.server);
    }
}

// A text that is not an exact protocol name leaves the engine on Registry, which takes the
// protocol from the client configuration. The log still shows the text as it was stored.
TEST_F(Connection, OnlyTheExactProtocolNamesChangeTheEngineProtocol)
{
    // Gives Registry something to resolve to. With Single User written here, EffectiveProtocol is
    // the same in all four cases and the session can start without a server, while Protocol shows
    // whether the setting itself was understood.
    ASSERT_TRUE(ClientConfigWriteProtocolName("Single User"));
    struct Case {
        const char *text;
        EngineProtocol protocol;
    } cases[] = {
        {"Single User", EngineProtocol::SingleUser},
        {"tcp/ip", EngineProtocol::Registry},   // as it was: the client configuration decides
        {"SINGLE USER", EngineProtocol::Registry},
        {"", EngineProtocol::Registry},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        WriteSetting("Net_Protokoll", c.text);
        TDataFiler &df = create();
        EXPECT_EQ(df.HolmvikEngine->Protocol(), c.protocol);
        EXPECT_EQ(df.HolmvikEngine->EffectiveProtocol(), EngineProtocol::SingleUser);
        EXPECT_TRUE(logged("FF: ").contains(QString("FF: HolmvikEngine.Protocol=") + c.text));
        EXPECT_TRUE(df.Serversession->Active());
    }
}

TEST_F(Connection, AServerThatDoesNotAnswerStopsStartUpWith4099AndSaysSo)
{
    // Listening without a port number lets the system pick a free one. Closing the socket again
    // leaves a port on this machine where nobody answers, so the connection fails without
    // depending on the network.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    const QString server = QString("ff_server@127.0.0.1:%1").arg(port);
    WriteSetting("Net_Protokoll", "TCP/IP");
    WriteSetting("Net_Servernavn", server);
    // The sales group is switched on so that the empty list of open tables further down shows the
    // effect of the failed session, and not of a missing key.
    WriteSetting("Database_Salg_Åpnes", "1");
    // Has to exist before create(), as the error is shown during the start-up itself.
    FailureRecorder watch;
    create();

    // ASSERT and not EXPECT, because first() on an empty list is not allowed.
    ASSERT_EQ(watch.errors.size(), 1);
    const SeenError &e = watch.errors.first();
    EXPECT_EQ(e.heading, "Sesjon kan ikke startes, sjekk innstillinger til databaseserver");
    EXPECT_EQ(e.second, QString("TCP/IP: Finner ikke databaseserveren 127.0.0.1:%1").arg(port));
    EXPECT_EQ(e.panel[0], "FlashFiler");
    EXPECT_EQ(e.panel[1], "4099");
    EXPECT_EQ(e.panel[2], server);
    // A session failure requests a stop and lets the program wind down by itself, unlike the
    // engine failure with 4098, which ends the process on the spot.
    EXPECT_TRUE(ProgramStopRequested());
    EXPECT_FALSE(ProgramEnding());
    EXPECT_TRUE(VisProsessForm.isNull());
    EXPECT_EQ(openTables(), QStringList());
    const QStringList ff = logged("FF: ");
    EXPECT_FALSE(ff.contains("FF: ServerSession.Active=True"));
    EXPECT_EQ(logged("DB: "), QStringList());
    // The engine was activated and the session was not, which places the failure at the last step
    // of the sequence.
    EXPECT_TRUE(ff.contains("FF: HolmvikEngine.Active=True"));
}

// Runs one statement on the test server's maintenance database; false when it failed.
bool AdminExec(const QString &sql, std::string *why = nullptr)
{
    // Goes straight through libpq to a maintenance database, since a database cannot be dropped
    // over a connection to itself. A single statement sent by PQexec outside a transaction commits
    // by itself, which CREATE DATABASE and DROP DATABASE require.
    const QByteArray conninfo = QString("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                    .arg(qEnvironmentVariable("RK_PG_HOST"), qEnvironmentVariable("RK_PG_PORT", "5432"),
                                         qEnvironmentVariable("RK_PG_USER"), qEnvironmentVariable("RK_PG_PASSWORD"),
                                         qEnvironmentVariable("RK_PG_DB", "postgres"))
                                    .toUtf8();
    PGconn *admin = PQconnectdb(conninfo.constData());
    bool ok = PQstatus(admin) == CONNECTION_OK;
    if (ok) {
        PGresult *r = PQexec(admin, sql.toUtf8().constData());
        // PGRES_COMMAND_OK is the status of a statement that returns no rows; a SELECT would count
        // as failed here.
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    // The message belongs to the connection and has to be copied before PQfinish frees it.
    // PQfinish is also needed when the connection failed.
    if (!ok && why)
        *why = PQerrorMessage(admin);
    PQfinish(admin);
    return ok;
}

TEST_F(Connection, AWrongPasswordStopsStartUpWith4099AndSaysSo)
{
    if (qEnvironmentVariableIsEmpty("RK_PG_HOST")) {
        // A run under CI must not pass by skipping, so there the missing server is a failure.
        // Elsewhere the test is left out.
        if (qgetenv("CI") == "true")
            FAIL() << "PostgreSQL is required under CI";
        GTEST_SKIP() << "RK_PG_HOST is not set";
    }
    const QString server = "ff_server@" + qEnvironmentVariable("RK_PG_HOST") + ":" + qEnvironmentVariable("RK_PG_PORT", "5432");
    WriteSetting("Net_Protokoll", "TCP/IP");
    WriteSetting("Net_Servernavn", server);
    SetCurrentUserName(qEnvironmentVariable("RK_PG_USER"));
    // The prefix makes the password differ from the right one whatever that is, and gives a
    // distinct text to search the log for.
    SetLoginPassword("feil-" + qEnvironmentVariable("RK_PG_PASSWORD"));
    {
        // Gone before the next step's watcher starts, so that each window has one taker.
        FailureRecorder watch;
        create();
        ASSERT_EQ(watch.errors.size(), 1);
        EXPECT_TRUE(watch.errors.first().second.contains("godtar ikke brukernavnet eller passordet"))
            << watch.errors.first().second.toStdString();
    }
    EXPECT_TRUE(ProgramStopRequested());
    // The password reaches neither the log nor the window.
    for (const QString &l : logged())
        EXPECT_FALSE(l.contains(LoginPassword())) << l.toStdString();

    // The right one starts the session, which lists the server's databases as aliases, and
    // the groups open on the database their alias names.
    const QString database = QString("rk_connection_%1").arg(QCoreApplication::applicationPid());
    std::string why;
    // Clears away what an earlier process with the same number may have left. The result is not
    // looked at: if something is still in the way, the CREATE after it fails and says why.
    AdminExec("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
    ASSERT_TRUE(AdminExec("CREATE DATABASE " + database, &why)) << why;
    // Dropped again however the test ends; the data module's connections go with it.
    struct Drop {
        // The destructor also runs when an ASSERT returns from the test early. FORCE ends sessions
        // still connected, which would otherwise make the server refuse the drop.
        QString name;
        ~Drop() { AdminExec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"); }
    } drop{database};
    // The refused password left a stop request, which would make the check after the second
    // start-up fail.
    ResetProgramStop();
    SetLoginPassword(qEnvironmentVariable("RK_PG_PASSWORD"));
    WriteSetting("Database_Salg_Åpnes", "1");
    WriteSetting("Database_Salg_Mappe", database);
    // The hours group is switched on with a database that does not exist, to show both outcomes
    // side by side: sales opens, hours does not.
    WriteSetting("Database_Timer_Åpnes", "1");
    WriteSetting("Database_Timer_Mappe", "finnes_ikke");
    {
        FailureRecorder quiet;
        TDataFiler &df = create();
        EXPECT_TRUE(df.Serversession->Active()) << df.Serversession->LastError().message.toStdString();
        EXPECT_FALSE(ProgramStopRequested());
        EXPECT_EQ(quiet.errors.size(), 0);
        QStringList aliases;
        EXPECT_TRUE(df.Serversession->GetAliasNames(aliases));
        EXPECT_TRUE(aliases.contains(database)) << aliases.join(',').toStdString();
        EXPECT_EQ(openTables(), QStringList({"reklamasjon", "o99", "ov99", "f99", "fv99", "t99", "tv99"}));
        EXPECT_TRUE(logged().contains("FEIL UNDER ÅPNING AV TABELL! DB: finnes_ikke:TIMER"));
        // No alias check for a server: the suite's database is the administrator's business.
        EXPECT_FALSE(logged("FF: ").contains("FF: Opprettet Alias:Verkstua"));
        // While the groups are opened a missing database is only logged. Opening the same table by
        // itself reports it in a window with 4101.
        EXPECT_FALSE(TableOpen(*df.TidTable));
        ASSERT_EQ(quiet.errors.size(), 1);
        EXPECT_EQ(quiet.errors.first().panel[1], "4101");
        // Closes the module's connections before the database is dropped at the end of the test,
        // and while the recorder still takes any error window. df must not be used after this.
        m_df.reset();
    }
}

TEST_F(Connection, AProtocolThatCannotBeServedEndsTheProcessWith4098)
{
    // A child started afresh: forking a process with Qt's threads running can hang.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteSetting("Net_Protokoll", "IPX/SPX");
    WriteSetting("Net_Servernavn", "ff_server@10.1.1.1");
    // The child inherits the environment, and its SetUp takes this folder as m_root. It then runs
    // the test from the top, so the keys above are written there as well before create() is
    // reached.
    qputenv("RK_CONNECTION_ROOT", m_root.toLocal8Bit());
    // Only the lower eight bits of an exit code reach the parent on Unix-like systems: 4098 = 16 *
    // 256 + 2, so the code seen is 2. The empty pattern accepts any output.
    EXPECT_EXIT(
        {
            FailureRecorder watch;
            create();
        },
        ::testing::ExitedWithCode(4098 % 256), "");
    // Later tests in this process would otherwise take over this test's folder in their SetUp.
    qunsetenv("RK_CONNECTION_ROOT");
    // The parent never ran create() itself, so these lines are the ones the child wrote to the
    // shared folder before it ended.
    const QStringList errors = logged("FEIL NR.");
    EXPECT_EQ(errors, QStringList({"FEIL NR.4098: FlashFiler ff_server@10.1.1.1",
                                   "FEIL NR.4098: IPX/SPX ff_server@10.1.1.1"}));
    EXPECT_FALSE(logged("FF: ").contains("FF: HolmvikEngine.Active=True"));
}

TEST_F(Connection, GroupsOpenOnTheirAliasesWithTheirModesAndMoveTheProgress)
{
    // Only the sales group: the companies and employees would open without keys of their own.
    WriteSetting("Database_Firma_Åpnes", "0");
    WriteSetting("Database_Personal_Åpnes", "0");
    // The database has to be there before the start-up: a group whose alias is unknown is logged
    // and stays closed.
    makeAlias("Salgsdb");
    WriteSetting("Database_Salg_Mappe", "Salgsdb");
    WriteSetting("Database_Salg_Åpnes", "1");
    WriteSetting("Database_Salg_Skrivebeskyttet", "1");
    ProgressRecorder progress;
    TDataFiler &df = create();

    EXPECT_EQ(openTables(), QStringList({"reklamasjon", "o99", "ov99", "f99", "fv99", "t99", "tv99"}));
    for (Table *t : df.AllTables()) {
        if (t->Active()) {
            EXPECT_TRUE(t->ReadOnly() && !t->Exclusive() && t->DatabaseName() == "Salgsdb")
                << t->TableName().toStdString();
        }
    }
    const QStringList opening = progress.seen.mid(progress.seen.indexOf("caption:database: Verkstua, bruker: OLA"));
    // Closed groups move the bar too, but without a label: it reaches 84 before the first sales
    // table is named. From there each table shows its name and then moves the bar. The order is
    // that of opening, which differs from the order of openTables().
    EXPECT_EQ(opening, QStringList({"caption:database: Verkstua, bruker: OLA", "label:Åpner datafiler.....",
                                    "bar:4", "bar:8", "bar:24", "bar:48", "bar:52", "bar:60", "bar:72", "bar:80",
                                    "bar:84", "label:o99", "bar:86", "label:ov99", "bar:88", "label:reklamasjon",
                                    "bar:90", "label:f99", "bar:92", "label:fv99", "bar:96", "label:t99", "bar:98",
                                    "label:tv99", "bar:100", "label:Ferdig.", "bar:0"}));
    const QStringList db = logged("DB: ");
    ASSERT_FALSE(db.isEmpty());
    EXPECT_EQ(db.first(), "DB: Datafiler åpnes av OLA");
    EXPECT_TRUE(db.contains("DB: Salgsdb:reklamasjon åpnes av OLA"));
    // The flag stands only while the groups are being opened, and must be down again when start-up
    // returns.
    EXPECT_FALSE(OpeningAllTables());

    // A read-only group refuses new records with its text.
    FailureRecorder watch;
    EXPECT_FALSE(TableInsert(*df.ReklamasjonTable));
    ASSERT_EQ(watch.errors.size(), 1);
    EXPECT_EQ(watch.errors.first().heading, "Kan ikke sette inn ny post i skrivebeskyttet tabell");
    EXPECT_EQ(watch.errors.first().second, "reklamasjon");
}

// An absent key and a stored one mean different things for these two groups: absent opens them,
// while a stored "0" or a stored empty text keeps them closed.
TEST_F(Connection, CompaniesAndEmployeesOpenWithoutKeysOfTheirOwnAndAStoredZeroKeepsThemClosed)
{
    // The record window looks up customers, suppliers and case handlers in these groups; the
    // suite's other groups stay closed without their keys.
    struct Case {
        const char *name;
        const char *firma, *personal; // nullptr: the key is absent
        QStringList open;
    } cases[] = {
        {"fresh set-up", nullptr, nullptr, {"Lever", "Kontakt", "Ansatt"}},
        {"both stored 0", "0", "0", {}},
        {"companies 0", "0", nullptr, {"Ansatt"}},
        {"employees 0", nullptr, "0", {"Lever", "Kontakt"}},
        {"both stored 1", "1", "1", {"Lever", "Kontakt", "Ansatt"}},
        {"stored empty", "", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[key, value] : {std::pair{"Database_Firma_Åpnes", c.firma},
                                         std::pair{"Database_Personal_Åpnes", c.personal}}) {
            // Settings live on from round to round, so an absent key has to be removed actively.
            // Writing an empty text instead would test the "stored empty" case.
            if (value)
                WriteSetting(key, value);
            else
                RemoveSetting(key);
        }
        TDataFiler &df = create();
        EXPECT_EQ(openTables(), c.open);
        // Employees are read, never written, by this program's windows.
        EXPECT_EQ(df.TableNamed("Ansatt")->ReadOnly(), c.open.contains("Ansatt"));
        if (c.open.contains("Lever")) {
            EXPECT_TRUE(logged("DB: ").contains("DB: Verkstua:Lever åpnes av OLA"));
        }
        m_df.reset();
    }
}

TEST_F(Connection, OnAServerTheCompaniesAndEmployeesOpenOnTheCurrentDatabaseWithoutKeys)
{
    tablebackends::Database db(tablebackends::Backend::PostgreSQL);
    std::unique_ptr<DbEngine> made;
    RK_CONNECT_OR_SKIP(db, made);
    // The connection was needed only to find out whether the server can be reached; it is given
    // back before the data module makes its own.
    made.reset();
    const PgLogin login = tablebackends::pgLogin();
    WriteSetting("Net_Protokoll", "TCP/IP");
    WriteSetting("Net_Servernavn", QString("ff_server@%1:%2").arg(login.host).arg(login.port));
    // Neither group has a folder key here, so both fall back on the current alias, which this key
    // points at the test's own database.
    WriteSetting("Net_Alias", db.pgDatabase());
    SetCurrentUserName(login.user);
    SetLoginPassword(login.password);
    FailureRecorder quiet;
    TDataFiler &df = create();
    EXPECT_EQ(quiet.errors.size(), 0);
    EXPECT_EQ(openTables(), QStringList({"Lever", "Kontakt", "Ansatt"}));
    EXPECT_EQ(df.TableNamed("Lever")->DatabaseName(), db.pgDatabase());
    // The tables were made on the server, and the record window's lookups can read them.
    EXPECT_TRUE(df.TableNamed("Ansatt")->First());
    EXPECT_TRUE(df.TableNamed("Kontakt")->First());
    // The module lets go of the database before db, which is destroyed at the end of the test,
    // removes it.
    m_df.reset();
}

// Tables treat their mode keys in two ways. Some copy the key at each opening; others only switch
// the mode on when the key is 1 and never off again. Opening once with 1 and once with 0 tells
// them apart.
TEST_F(Connection, ModeKeysEitherSetTheModeOrOnlySwitchItOn)
{
    for (const char *group : {"Personal", "Dokument", "Regnskap", "Firma", "Utstyr"}) {
        WriteSetting(QString("Database_%1_Åpnes").arg(group), "1");
        WriteSetting(QString("Database_%1_Skrivebeskyttet").arg(group), "1");
        WriteSetting(QString("Database_%1_Eksklusiv").arg(group), "0");
    }
    // Stored as 0 on purpose: Ansatt has to come out read-only all the same.
    WriteSetting("Database_Personal_Skrivebeskyttet", "0");
    TDataFiler &df = create();
    auto mode = [&](const char *table) {
        Table *t = df.TableNamed(table);
        return QString("%1 ro=%2 ex=%3 open=%4").arg(table).arg(t->ReadOnly()).arg(t->Exclusive()).arg(t->Active());
    };
    // Ansatt is read-only whatever its key says; the rest follow their keys.
    const QStringList first = {mode("Ansatt"), mode("DOKUMENT"), mode("bilder"), mode("KONTOER"),
                               mode("Lever"), mode("STDJOBB"), mode("KABEL")};
    // bilder and KABEL stay writable although their groups' read-only keys are 1, so a group's key
    // does not reach every table in it.
    EXPECT_EQ(first, QStringList({"Ansatt ro=1 ex=0 open=1", "DOKUMENT ro=1 ex=0 open=1", "bilder ro=0 ex=0 open=1",
                                  "KONTOER ro=1 ex=0 open=1", "Lever ro=1 ex=0 open=1", "STDJOBB ro=1 ex=0 open=1",
                                  "KABEL ro=0 ex=0 open=1"}));

    for (const char *group : {"Dokument", "Regnskap", "Firma", "Utstyr"})
        WriteSetting(QString("Database_%1_Skrivebeskyttet").arg(group), "0");
    // The same module is opened again, not a new one from create(): a mode that stays on can be
    // seen only on tables that already had it.
    df.OpenAllFiles();
    // Switched on stays on; set follows the key again.
    const QStringList second = {mode("DOKUMENT"), mode("KONTOER"), mode("Lever"), mode("STDJOBB")};
    EXPECT_EQ(second, QStringList({"DOKUMENT ro=1 ex=0 open=1", "KONTOER ro=0 ex=0 open=1",
                                   "Lever ro=1 ex=0 open=1", "STDJOBB ro=0 ex=0 open=1"}));
}

TEST_F(Connection, ATableOnAnUnknownAliasIsOnlyLoggedAndTheOthersStillOpen)
{
    // These two groups open without keys, so they are switched off to leave only the tables under
    // test in the list.
    WriteSetting("Database_Firma_Åpnes", "0");
    WriteSetting("Database_Personal_Åpnes", "0");
    WriteSetting("Database_Timer_Åpnes", "1");
    WriteSetting("Database_Timer_Mappe", "Finnesikke");
    WriteSetting("Database_Reise_Åpnes", "1");
    FailureRecorder watch;
    TDataFiler &df = create();
    EXPECT_EQ(watch.errors.size(), 0);
    EXPECT_TRUE(logged().contains("FEIL UNDER ÅPNING AV TABELL! DB: Finnesikke:TIMER"));
    EXPECT_FALSE(df.TidTable->Active());
    EXPECT_EQ(openTables(), QStringList({"KM", "REISER", "UTLEGG"}));
    // Reise's trips and outlays get the group's alias (empty: the current one) only because
    // the group opened.
    EXPECT_EQ(df.ReiseTable->DatabaseName(), "Verkstua");

    // Opened by itself later, the missing database is reported.
    EXPECT_FALSE(TableOpen(*df.TidTable));
    ASSERT_EQ(watch.errors.size(), 1);
    EXPECT_EQ(watch.errors.first().heading, "Databasen finnes ikke");
    EXPECT_EQ(watch.errors.first().panel[1], "4101");

    // A database that is there but cannot be used is a table that cannot be opened.
    QFile junk(aliasFolder() + "Skadet.ff2");
    // The file exists, so the alias is found, but 4096 bytes of 'x' do not begin with SQLite's
    // header, and the database cannot be read. That separates 4100 from the 4101 of a missing
    // database.
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    df.TidTable->SetDatabaseName("Skadet");
    EXPECT_FALSE(TableOpen(*df.TidTable));
    // The recorder still holds the error from the missing database, so the new one is number two,
    // at index 1.
    ASSERT_EQ(watch.errors.size(), 2);
    EXPECT_EQ(watch.errors.at(1).heading, "Kan ikke åpne tabell");
    EXPECT_EQ(watch.errors.at(1).second, "TIMER");
    EXPECT_EQ(watch.errors.at(1).panel[1], "4100");
    EXPECT_EQ(watch.errors.at(1).panel[2], "Alias:Skadet");
}

TEST_F(Connection, CloseAllFilesClosesEveryOpenTableInItsOrder)
{
    for (const char *group : {"Personal", "Utstyr", "Timer", "Dokument", "Varer", "Firma", "Regnskap", "Reise",
                              "Prosjekt", "Salg"})
        WriteSetting(QString("Database_%1_Åpnes").arg(group), "1");
    TDataFiler &df = create();
    // Every table of a settings group; the program's own tables have none.
    qsizetype grouped = 0;
    // The expected number is counted from the table definitions, so a table added to a group but
    // not opened with it fails here without a number to keep up to date.
    for (Table *t : df.AllTables())
        grouped += t->Def().group.isEmpty() ? 0 : 1;
    EXPECT_EQ(openTables().size(), grouped);
    // Leaves only the lines of the closing in the log, after those of the opening are gone.
    QFile::remove(LogFilePath());
    df.CloseAllFiles();
    QStringList closed;
    for (const QString &l : logged("DB: ")) {
        EXPECT_TRUE(l.endsWith(" lukkes av OLA")) << l.toStdString();
        // Takes the table name out of the line. From "DB: Verkstua:Varer lukkes av OLA" the part
        // after the second colon is "Varer lukkes av OLA", and its first word is "Varer".
        closed << l.section(':', 2).section(' ', 0, 0);
    }
    // The order is compared exactly. A table that gets opened but is not closed shows up twice: as
    // missing here and as still open in the check below.
    EXPECT_EQ(closed, QStringList({"ov99", "o99", "reklamasjon", "fv99", "f99", "tv99", "t99", "VAREUTAK", "Varer",
                                   "element", "elemvare", "Varer2", "TIMER", "REISER", "UTLEGG", "Utstyr", "PROSJEKT",
                                   "Ansatt", "POSTER", "Kontakt", "Lever", "KM", "DOKUMENT", "bilder", "KABEL",
                                   "STDJOBB", "KONTOER", "SYSTEMER", "butikk", "i99", "iv99"}));
    EXPECT_EQ(openTables(), QStringList());
}

TEST_F(Connection, AutoCloseTimerFollowsItsSettingsAndTheGuardedOperationsReopen)
{
    WriteSetting("Database_Firma_Åpnes", "1");
    struct Case {
        const char *autoLukk, *seconds;
        int interval; // -1: stopped
    } cases[] = {{"1", "30", 30000}, {"1", "0", -1}, {"0", "30", -1}, {"", "30", -1}};
    // One module serves all four cases, since OpenAllFiles reads the timer settings again each
    // time. The timer runs only with the switch at "1" and a number of seconds above zero: "30"
    // gives 30000 milliseconds.
    TDataFiler &df = create();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.autoLukk) + "/" + c.seconds);
        WriteSetting("DataBase_AutoLukk", c.autoLukk);
        WriteSetting("DataBase_AutoTimerSekund", c.seconds);
        df.OpenAllFiles();
        // A stopped QTimer keeps its old interval, so the interval alone would still say 30000
        // after the first case; -1 stands for stopped.
        EXPECT_EQ(df.FileTimer->isActive() ? df.FileTimer->interval() : -1, c.interval);
    }

    // A table key restarts the full countdown.
    WriteSetting("DataBase_AutoLukk", "1");
    WriteSetting("DataBase_AutoTimerSekund", "1");
    df.SjekkAutoTimer();
    // After 600 of the 1000 milliseconds about 400 remain. More than 800 left after the key can
    // therefore only mean that the countdown began again.
    QTest::qWait(600);
    TableKeyCommand(*df.FirmaTable, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_GT(df.FileTimer->remainingTime(), 800);

    // Without this, tables that were closed already would satisfy the wait below at once. The wait
    // allows five seconds for a timer of one second, to leave room for a slow machine.
    ASSERT_TRUE(df.FirmaTable->Active());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !df.FirmaTable->Active() && !df.KontaktTable->Active(); }, 5000));
    EXPECT_TRUE(logged("DB: ").contains("DB: Verkstua:Lever lukkes av OLA"));
    // The timer keeps running; a later tick closes nothing new.
    EXPECT_TRUE(df.FileTimer->isActive());
    // The table was closed by the timer, and moving to the first record opens it again without a
    // call to open it.
    EXPECT_TRUE(TableFirst(*df.FirmaTable));
    EXPECT_TRUE(df.FirmaTable->Active());
    // Ctrl+F11 in a table window opens every group again.
    df.FileTimer->stop();
    df.CloseAllFiles();
    // The key is given to one table, yet the other has to open as well, which shows that whole
    // groups are opened and not just the table in the window.
    TableKeyCommand(*df.KontaktTable, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_TRUE(df.FirmaTable->Active() && df.KontaktTable->Active());
}

} // namespace
