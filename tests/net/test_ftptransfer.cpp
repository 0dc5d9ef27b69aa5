// The FTP transfer against a real FTP server on 127.0.0.1: the steps in the log, the
// ".tmp"/".old" files, and every way a transfer can fail leaving the local files as they were.
#include "errorseam.h"
#include "ftptestserver.h"
#include "ftptransfer.h"
#include "loglines.h"
#include "readonlyplace.h"
#include "settings.h"
#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The log's lines after ClearLog(), without the line that says it was cleared.
QStringList logged()
{
    QStringList lines = LoggedLines();
    lines.removeIf([](const QString &l) { return l.startsWith(QStringLiteral("LOGGFIL")); });
    return lines;
}

// Takes the place of the error windows for as long as it lives, so a test can count what the user
// would have been told. Questions get their default answer, and no window stops the run.
class FailureSink : public ErrorSeam {
public:
    FailureSink() : m_previous(SetErrorSeam(this)) {}
    ~FailureSink() override { SetErrorSeam(m_previous); }
    void Report(const Failure &f) override { reports << f; }
    bool Ask(const Question &q) override { return q.defaultAnswer; }
    QList<Failure> reports;

private:
    // Put back by the destructor and not owned. Sinks must therefore end in the reverse order of
    // their creation, as local variables do.
    ErrorSeam *m_previous;
};

// Every file of a folder with its content, to show that nothing changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // The map sorts by name, so two snapshots can be compared whatever order the folder is read
    // in. Hidden files are included to catch leftovers, while subfolders are not entered.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QFileInfo(path).fileName(), testenv::readFile(path));
    }
    return files;
}

// GoogleTest builds a new fixture for each test, so folder and server are not shared between
// tests. The server is only constructed here; a test starts it itself, and usually hands its
// address to the transfer through useServer(). The connection and the settings store are
// process-wide, which is why SetUp() resets them.
class FtpTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testenv::scratchDir();
        ResetSettingsStore();
        qputenv("APPDATA", (m_dir->path() + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        // The tests compare log lines one by one, so logging has to be on before the first
        // transfer.
        SetLogSwitch(true);
        ResetFtpConnection();
        SetServerSettingsDialog({});
        // A folder of its own beside appdata, so snapshot(local) lists the transferred files and
        // nothing else from the test's surroundings.
        local = m_dir->path() + QStringLiteral("/desk");
        QDir().mkpath(local);
    }
    void TearDown() override
    {
        // No password of a transfer ever reaches the log.
        const QString log = logged().join(QLatin1Char('\n'));
        // Runs after each test and looks at the lines since the last ClearLog(), so a new test
        // gets this check without asking for it.
        EXPECT_FALSE(log.contains(server.password()));
        SetServerSettingsDialog({});
        ResetFtpConnection();
        // The test with a TLS server sets this variable for the whole process, and later tests
        // must not inherit it.
        unsetenv("CURL_CA_BUNDLE");
    }

    void useServer(const FtpTestServer &s)
    {
        SetFtpConnection(s.address(), s.user(), s.password());
    }
    QString at(const QString &name) const { return local + QLatin1Char('/') + name; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString local;
    FtpTestServer server;
};

TEST_F(FtpTransfer, DownloadReplacesTheFileAndKeepsOneGeneration)
{
    RK_START_FTP_OR_SKIP(server);
    useServer(server);
    // With an extension, the helper names replace it: VARNHOLT.INI gives VARNHOLT.tmp and
    // VARNHOLT.old. Without one it is added: hosts gives hosts.tmp. Both forms run through the
    // same steps.
    struct Case { QString name, tmp, old; };
    const QList<Case> cases = {
        {QStringLiteral("VARNHOLT.INI"), QStringLiteral("VARNHOLT.tmp"), QStringLiteral("VARNHOLT.old")},
        {QStringLiteral("hosts"), QStringLiteral("hosts.tmp"), QStringLiteral("hosts.old")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(testenv::writeFile(at(c.name), "desk version\r\n"));
        ASSERT_TRUE(testenv::writeFile(server.file(c.name), "server version 1\r\n"));
        ClearLog();
        EXPECT_EQ(FtpDownload(at(c.name)), FtpOk);
        // The order of the lines is the point. The file is fetched whole to ".tmp" and the
        // connection closed before the desk's file is touched; then that file becomes ".old" and
        // ".tmp" takes the name. The size 18 is the 16 characters of "server version 1" plus CR
        // and LF.
        EXPECT_EQ(logged(), (QStringList{
            "FTP: Starter ny sesjon for nedlasting av " + c.name + " til " + local + "/",
            "FTP: Kobler til " + server.address() + " som bruker rkftp",
            "FTP: filstørrelse 18",
            "FTP: Tilkoblet, henter filen " + c.name,
            "FTP: Kobler fra.",
            "FTP: tok vare på " + at(c.name) + " som " + at(c.old),
            "FTP: endret navn på " + at(c.tmp) + " til " + at(c.name),
        }));
        EXPECT_EQ(testenv::readFile(at(c.name)), "server version 1\r\n");
        EXPECT_EQ(testenv::readFile(at(c.old)), "desk version\r\n");
        EXPECT_FALSE(QFile::exists(at(c.tmp)));

        // The second download drops the older generation first: one ".old" only.
        ASSERT_TRUE(testenv::writeFile(server.file(c.name), "server version 2\r\n"));
        ClearLog();
        EXPECT_EQ(FtpDownload(at(c.name)), FtpOk);
        EXPECT_TRUE(logged().contains("FTP: slettet midlertidig fil: " + at(c.old)));
        EXPECT_EQ(testenv::readFile(at(c.name)), "server version 2\r\n");
        // The file replaced last is the one kept: "desk version" is gone, and version 1 has moved
        // to ".old".
        EXPECT_EQ(testenv::readFile(at(c.old)), "server version 1\r\n");
    }
    EXPECT_EQ(snapshot(local).keys(), (QStringList{"VARNHOLT.INI", "VARNHOLT.old", "hosts", "hosts.old"}));
}

TEST_F(FtpTransfer, FirstDownloadOfAFileTheDeskLacks)
{
    RK_START_FTP_OR_SKIP(server);
    useServer(server);
    ASSERT_TRUE(testenv::writeFile(server.file("ANNE.INI"), "[STANDARD]\r\n"));
    EXPECT_EQ(FtpDownload(at("ANNE.INI")), FtpOk);
    // With nothing to replace there is nothing to keep, so neither ".old" nor ".tmp" may be left
    // beside the new file.
    EXPECT_EQ(snapshot(local), (QMap<QString, QByteArray>{{"ANNE.INI", "[STANDARD]\r\n"}}));
    // Neither the group nor others may read the downloaded file.
    EXPECT_EQ(QFileInfo(at("ANNE.INI")).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(FtpTransfer, FailedDownloadsLeaveEveryLocalFileAsItWas)
{
    RK_START_FTP_OR_SKIP(server);
    ASSERT_TRUE(testenv::writeFile(server.file("EMPTY.INI"), ""));
    ASSERT_TRUE(testenv::writeFile(server.file("VARNHOLT.INI"), "new\r\n"));
    QTcpServer closed;
    // Borrows a free port from the system and closes it again, which gives an address where the
    // connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString nowhere = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    struct Case {
        const char *what;
        QString name;
        QString server, user, password;
        int error;
        QStringList lines; // the lines from the connection on
    };
    const QString s = server.address();
    const QList<Case> cases = {
        {"zero-byte remote file", "EMPTY.INI", s, server.user(), server.password(), FtpEmptyFile,
         {"FTP: Kobler til " + s + " som bruker rkftp", "FTP: filstørrelse 0", "FTP: Tilkoblet, henter filen EMPTY.INI",
          "FTP: Kobler fra.", "FTP: filen EMPTY.INI er tom, beholder " + at("EMPTY.INI")}},
        {"missing remote file", "MISSING.INI", s, server.user(), server.password(), FtpNoSuchFile,
         {"FTP: Kobler til " + s + " som bruker rkftp", "FTP: finner ikke filen MISSING.INI, avbryter forbindelse",
          "FTP: " + s + " frakoblet"}},
        {"refused login", "VARNHOLT.INI", s, server.user(), "feil", FtpConnectFailed,
         {"FTP: Kobler til " + s + " som bruker rkftp",
          "FTP: Feil nr. 501, kunne ikke koble til " + s + " med brukernavn rkftp"}},
        {"server that cannot be reached", "VARNHOLT.INI", nowhere, "anonymous", "anonymous", FtpConnectFailed,
         {"FTP: Kobler til " + nowhere + " som bruker anonymous",
          "FTP: Feil nr. 501, kunne ikke koble til " + nowhere + " med brukernavn anonymous"}},
        {"name that is a folder", "..", s, server.user(), server.password(), FtpBadName, {}},
        {"name with a line break", "A\r\nDELE VARNHOLT.INI", s, server.user(), server.password(), FtpBadName, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew in each round, so one case cannot hide behind what another left. The ".old"
        // file is there because a failed download must not drop the older generation either.
        ASSERT_TRUE(testenv::writeFile(at("EMPTY.INI"), "kept\r\n"));
        ASSERT_TRUE(testenv::writeFile(at("MISSING.INI"), "kept\r\n"));
        ASSERT_TRUE(testenv::writeFile(at("VARNHOLT.INI"), "kept\r\n"));
        ASSERT_TRUE(testenv::writeFile(at("VARNHOLT.old"), "older\r\n"));
        const auto before = snapshot(local);
        SetFtpConnection(c.server, c.user, c.password);
        ClearLog();
        // Folder and name are joined as they stand, so ".." and the name with a line break reach
        // FtpDownload() unchanged. A line break ends an FTP command, so the second half of that
        // name would otherwise be a DELE command of its own.
        EXPECT_EQ(FtpDownload(local + "/" + c.name), c.error);
        EXPECT_EQ(snapshot(local), before);
        const QStringList lines = logged();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.first().startsWith("FTP: Starter ny sesjon for nedlasting av "));
        if (c.error == FtpBadName) {
            EXPECT_TRUE(lines.last().startsWith("FTP: Ugyldig filnavn")) << lines.last().toStdString();
        }
        // The first log line, the start of the session, is checked above, so expected line i is
        // found at i + 1. value() gives an empty text when the log is too short, and the check
        // fails instead of reading outside the list.
        for (int i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(lines.value(i + 1), c.lines.at(i));
        if (c.error == FtpConnectFailed) {
            // One start line, the listed lines and one more with the reason: for the refused login
            // 1 + 2 + 1 = 4. The other cases have no reason line, so the missing file gives 1 + 3
            // = 4 and the empty one 1 + 5 = 6.
            EXPECT_EQ(lines.size(), c.lines.size() + 2) << "the reason follows the error line";
        } else if (c.error != FtpBadName) {
            EXPECT_EQ(lines.size(), c.lines.size() + 1);
        }
    }
    // The server's own file is untouched by all of it.
    EXPECT_EQ(testenv::readFile(server.file("VARNHOLT.INI")), "new\r\n");
}

TEST_F(FtpTransfer, DownloadIntoAFolderThatCannotBeWritten)
{
    RK_START_FTP_OR_SKIP(server);
    useServer(server);
    ASSERT_TRUE(testenv::writeFile(server.file("VARNHOLT.INI"), "new\r\n"));
    ASSERT_TRUE(testenv::writeFile(at("VARNHOLT.INI"), "kept\r\n"));
    const auto before = snapshot(local);
    // Made after the files are written and the snapshot taken, since nothing can be put in the
    // folder from here on.
    ReadOnlyPlace readOnly(local);
    ASSERT_TRUE(readOnly.ok());
    ClearLog();
    EXPECT_EQ(FtpDownload(at("VARNHOLT.INI")), FtpDownloadFailed);
    EXPECT_EQ(snapshot(local), before);
    const QStringList lines = logged();
    EXPECT_TRUE(lines.contains("FTP: Feil nr. 500, kan ikke laste ned filen " + at("VARNHOLT.INI")
                               + ". Sjekk at filen ikke er i bruk."));
    // The local failure must not leave the session open: the connection is closed after the error
    // has been logged.
    EXPECT_EQ(lines.last(), "FTP: Kobler fra.");
}

TEST_F(FtpTransfer, ServerStoppedInTheMiddleOfADownload)
{
    FtpTestServer slow(FtpTestServer::Options{false, 256 * 1024});
    RK_START_FTP_OR_SKIP(slow);
    SetFtpConnection(slow.address(), slow.user(), slow.password());
    // 4 MB against a stop just after 300 KB, so a large part of the file is still to come when the
    // server goes away.
    ASSERT_TRUE(testenv::writeFile(slow.file("VARNHOLT.INI"), QByteArray(4 * 1024 * 1024, 'x')));
    ASSERT_TRUE(testenv::writeFile(at("VARNHOLT.INI"), "kept\r\n"));
    const auto before = snapshot(local);

    // Stops the server once a part of the file has come.
    struct Killer : FtpTransferObserver {
        FtpTestServer *server = nullptr;
        qint64 seen = 0;
        void Work(qint64 bytes) override
        {
            seen = bytes;
            // The pointer is cleared after the kill, so the server is stopped once even if more
            // progress calls arrive.
            if (bytes > 300 * 1024 && server) {
                server->kill();
                server = nullptr;
            }
        }
    } killer;
    killer.server = &slow;
    ClearLog();
    EXPECT_EQ(FtpDownload(at("VARNHOLT.INI"), &killer), FtpDownloadFailed);
    // The two limits show that the transfer really was cut in the middle: data had come, but not
    // the whole file. Without them, a connection that failed at the start could pass for the same
    // thing.
    EXPECT_GT(killer.seen, 300 * 1024);
    EXPECT_LT(killer.seen, 4 * 1024 * 1024);
    EXPECT_EQ(snapshot(local), before);
    EXPECT_TRUE(logged().contains("FTP: Feil nr. 500, kan ikke laste ned filen " + at("VARNHOLT.INI")
                                       + ". Sjekk at filen ikke er i bruk."));
}

TEST_F(FtpTransfer, UploadSendsTheFileUnderItsName)
{
    RK_START_FTP_OR_SKIP(server);
    useServer(server);
    // The server already has a file of that name with other content, so the test also shows that
    // an upload replaces it.
    ASSERT_TRUE(testenv::writeFile(server.file("VARNHOLT.INI"), "old on the server\r\n"));
    ASSERT_TRUE(testenv::writeFile(at("VARNHOLT.INI"), "[STANDARD]\r\nLogToFile=1\r\n"));
    ClearLog();
    EXPECT_EQ(FtpUpload(at("VARNHOLT.INI")), FtpOk);
    EXPECT_EQ(logged(), (QStringList{
        "FTP: Starter ny sesjon for opplasting av " + at("VARNHOLT.INI"),
        "FTP: Kobler til " + server.address() + " som bruker rkftp",
        "FTP: Kobler fra.",
    }));
    EXPECT_EQ(testenv::readFile(server.file("VARNHOLT.INI")), "[STANDARD]\r\nLogToFile=1\r\n");
}

TEST_F(FtpTransfer, UploadThatCannotStart)
{
    RK_START_FTP_OR_SKIP(server);
    // Stays empty to the end: these two failures are told by the return value and the log alone.
    // An upload refused after the login is the one that reaches the user, as the next test shows.
    FailureSink sink;
    // A missing local file: the server is never asked.
    SetFtpConnection(server.address(), server.user(), server.password());
    ClearLog();
    EXPECT_EQ(FtpUpload(at("NOPE.INI")), FtpNoLocalFile);
    // The whole log is compared, and with no "Kobler til" line in it there was no attempt to
    // connect.
    EXPECT_EQ(logged(), (QStringList{"FTP: Starter ny sesjon for opplasting av " + at("NOPE.INI"),
                                          "FTP: Kan ikke finne filstørrelse, avbryter."}));
    // A refused login.
    ASSERT_TRUE(testenv::writeFile(at("VARNHOLT.INI"), "x"));
    SetFtpConnection(server.address(), server.user(), "feil");
    ClearLog();
    EXPECT_EQ(FtpUpload(at("VARNHOLT.INI")), FtpUploadConnectFailed);
    EXPECT_EQ(logged().value(2), "FTP: Feil nr. 502, kunne ikke koble til");
    EXPECT_FALSE(QFile::exists(server.file("VARNHOLT.INI")));
    EXPECT_TRUE(sink.reports.isEmpty());
}

TEST_F(FtpTransfer, UploadTheServerRefusesIsReportedToTheUser)
{
    // This server accepts the login but not the file, so the failure comes in the transfer itself
    // and gives FtpUploadFailed, not FtpUploadConnectFailed.
    FtpTestServer readOnly(FtpTestServer::Options{false, 0, "rkftp", true});
    RK_START_FTP_OR_SKIP(readOnly);
    FailureSink sink;
    SetFtpConnection(readOnly.address(), readOnly.user(), readOnly.password());
    ASSERT_TRUE(testenv::writeFile(at("VARNHOLT.INI"), "[STANDARD]\r\n"));
    ClearLog();
    EXPECT_EQ(FtpUpload(at("VARNHOLT.INI")), FtpUploadFailed);
    const QStringList lines = logged();
    // Stops the test if the log is shorter, as the fourth line is read with at(), which needs a
    // valid index.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.at(2), "FTP: Kobler fra.");
    EXPECT_TRUE(lines.at(3).startsWith("FEIL: FTP: kan ikke sende filen " + at("VARNHOLT.INI") + ": "))
        << lines.at(3).toStdString();
    ASSERT_EQ(sink.reports.size(), 1);
    EXPECT_EQ(sink.reports[0].kind, FailureKind::Network);
    EXPECT_EQ(sink.reports[0].lines.value(0), at("VARNHOLT.INI"));
    EXPECT_FALSE(QFile::exists(readOnly.file("VARNHOLT.INI")));
}

TEST_F(FtpTransfer, WithoutAServerTheDefaultsAreWrittenAndTheDialogAsked)
{
    RK_START_FTP_OR_SKIP(server);
    ASSERT_TRUE(testenv::writeFile(server.file("VARNHOLT.INI"), "from server\r\n"));
    QStringList asked;
    // Plays the user in the dialog. It first checks that the defaults were already stored when the
    // dialog was asked for, then writes the real server over them. The download goes on with those
    // values, so they must be read after the dialog has returned.
    SetServerSettingsDialog([&](const QString &caption, const QString &kind) {
        asked << caption << kind;
        // What the user types in the dialog.
        SelectSettingsSection(FtpSettingsSection);
        EXPECT_EQ(ReadSetting("name"), "Varnholt FTP-server");
        EXPECT_EQ(ReadSetting("server"), DefaultFtpServer());
        EXPECT_EQ(ReadSetting("folder"), "");
        EXPECT_EQ(ReadSetting("username"), "anonymous");
        EXPECT_EQ(UnscramblePassword(ReadSetting("password")), "anonymous");
        EXPECT_EQ(ReadSetting("port"), "21");
        WriteSetting("server", server.host());
        WriteSettingInt("port", server.port());
        WriteSetting("username", server.user());
        WriteSetting("password", ScramblePassword(server.password()));
        // Back to the standard section, since the reads and writes of the whole program go to the
        // section selected last.
        ResetSettingsSection();
    });
    // The ending ".invalid" is reserved and never resolves, so a default left as it is cannot
    // reach a real machine.
    EXPECT_TRUE(DefaultFtpServer().endsWith(".invalid"));
    SetFtpConnection(QString(), QString(), QString());
    EXPECT_EQ(FtpDownload(at("VARNHOLT.INI")), FtpOk);
    EXPECT_EQ(asked, (QStringList{"Oppsett FTP-server", "FTP"}));
    EXPECT_EQ(testenv::readFile(at("VARNHOLT.INI")), "from server\r\n");
    EXPECT_EQ(CurrentSettingsSection(), "STANDARD");

    // A server set by the caller: the stored settings are neither read nor written.
    asked.clear();
    SelectSettingsSection(FtpSettingsSection);
    // A stored server that cannot work: if the transfer used it in place of the one set by the
    // caller, the download below would fail.
    WriteSetting("server", "stored.invalid");
    ResetSettingsSection();
    useServer(server);
    EXPECT_EQ(FtpDownload(at("VARNHOLT.INI")), FtpOk);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(FtpConnectionValues().server, server.address());
    SelectSettingsSection(FtpSettingsSection);
    EXPECT_EQ(ReadSetting("server"), "stored.invalid");
    ResetSettingsSection();
}

TEST_F(FtpTransfer, EmptyUserAndPasswordLogInAsAnonymous)
{
    RK_START_FTP_OR_SKIP(server);
    SetFtpConnection(server.address(), QString(), QString());
    ClearLog();
    EXPECT_EQ(FtpDownload(at("VARNHOLT.INI")), FtpConnectFailed); // the test server knows no anonymous user
    // The login fails, but the values show what was tried: both empty fields had been filled in
    // before the connection was made.
    EXPECT_EQ(FtpConnectionValues().user, "anonymous");
    EXPECT_EQ(FtpConnectionValues().password, "anonymous");
    EXPECT_EQ(logged().value(1), "FTP: Kobler til " + server.address() + " som bruker anonymous");
}

TEST_F(FtpTransfer, SslUsesExplicitFtpsAndNeverFallsBack)
{
    FtpTestServer secure(FtpTestServer::Options{true, 0});
    RK_START_FTP_OR_SKIP(secure);
    RK_START_FTP_OR_SKIP(server);
    qputenv("CURL_CA_BUNDLE", qgetenv("RK_FTPS_CERT"));
    // Three different contents, "secure", "plain" and "kept", tell from the file alone which
    // server a download came from or whether it was left alone.
    ASSERT_TRUE(testenv::writeFile(secure.file("VARNHOLT.INI"), "secure\r\n"));
    ASSERT_TRUE(testenv::writeFile(server.file("VARNHOLT.INI"), "plain\r\n"));
    ASSERT_TRUE(testenv::writeFile(at("VARNHOLT.INI"), "kept\r\n"));

    // The stored settings ask for SSL and name the port.
    SelectSettingsSection(FtpSettingsSection);
    WriteSetting("server", secure.host());
    WriteSettingInt("port", secure.port());
    WriteSetting("username", secure.user());
    WriteSetting("password", ScramblePassword(secure.password()));
    WriteSettingBool("ssl", true);
    ResetSettingsSection();
    // Empty values make the transfer take server, port, user and SSL choice from the stored
    // settings.
    SetFtpConnection(QString(), QString(), QString());
    EXPECT_EQ(FtpDownload(at("VARNHOLT.INI")), FtpOk);
    EXPECT_EQ(testenv::readFile(at("VARNHOLT.INI")), "secure\r\n");
    EXPECT_EQ(FtpUpload(at("VARNHOLT.INI")), FtpOk);

    // The same settings against a server without TLS: refused, nothing sent in clear.
    const auto before = snapshot(local);
    SetFtpConnection(server.address(), server.user(), server.password());
    // SetFtpConnection() has no argument for SSL, so the choice must still come from the stored
    // settings. If it were off, the transfers below would be plain ones and the test would prove
    // nothing.
    ASSERT_TRUE(FtpConnectionValues().ssl);
    ClearLog();
    // Both directions must fail at the connection step and not later in the transfer. The files on
    // both sides are then compared, to show that neither a download nor an upload went through
    // without TLS.
    EXPECT_EQ(FtpDownload(at("VARNHOLT.INI")), FtpConnectFailed);
    EXPECT_EQ(snapshot(local), before);
    EXPECT_EQ(FtpUpload(at("VARNHOLT.INI")), FtpUploadConnectFailed);
    EXPECT_EQ(testenv::readFile(server.file("VARNHOLT.INI")), "plain\r\n");
}

} // namespace
