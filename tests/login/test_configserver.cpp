// "Bruk oppsett på server" in the login window against a real FTP server on 127.0.0.1: the
// main settings file, the user's own file and the hosts files fetched into their places
// through the transfer window, and the window showing the fetched settings.
#include "tbrukerform.h"

#include "clientconfig.h"
#include "configtransfer.h"
#include "dataflags.h"
#include "failurerecorder.h"
#include "ftpfiles.h"
#include "ftptestserver.h"
#include "ftptransfer.h"
#include "loglines.h"
#include "programstop.h"
#include "readonlyplace.h"
#include "settings.h"
#include "testenv.h"
#include "fileutils.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Logs in through the real login form against a running FTP test server, then judges the fetch by
// what it left behind: files on disk, the text in the form's server field and the log lines. A
// test starts the server, lets the fixture publish files on it, calls the login helper and
// compares. The settings store, the program stop, the FTP connection and the transfer functions
// outlive a single test, so the fixture sets them up before each one and puts them back
// afterwards. This printer is found by argument-dependent lookup, so it has to stand in QString's
// own namespace, the global one, to make failed comparisons readable.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class ConfigServerLogin : public ::testing::Test {
protected:
    // APPDATA and the scratch folder must be in place before SettingsStartup runs, so that what it
    // derives from them stays out of the real user's profile.
    void SetUp() override
    {
        m_dir = testenv::scratchDir();
        ResetSettingsStore();
        qputenv("APPDATA", (m_dir->path() + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        SetLogSwitch(true);
        SetClientConfigFilePath(m_dir->path() + "/config/ffclient.ini");
        ResetProgramStop();
        SetProgramEnding(false);
        ResetFtpConnection();
        // The fetch reaches FTP through these three functions; TearDown hands over an empty set
        // again.
        SetConfigTransfer({SetFtpConnection, PrepareFtpSettings, DownloadFile});
        hostsFolder = m_dir->path() + "/etc-hosts";
        ASSERT_TRUE(testenv::writeFile(hostsFolder + "/hosts", "127.0.0.1\tlocalhost\n"));
        // The desk's own settings before the fetch.
        WriteSetting("Net_Servernavn", "desk");
        // The value must be on disk before a login: the tests look for "Net_Servernavn=desk" in
        // the settings file itself, or in the .old file it becomes.
        ASSERT_TRUE(FlushSettings());
    }
    void TearDown() override
    {
        SetConfigTransfer({});
        ResetFtpConnection();
        SetClientConfigFilePath(QString());
        ResetProgramStop();
        SetProgramEnding(false);
    }

    // Keeps the main file's exact bytes in mainOnServer for the later comparison. Its ConfigServer
    // and UseConfigServer lines name this same server, so a second login starts from settings that
    // already ask for the fetch. lmhosts is published every time, so its absence on the desk
    // afterwards is the fetch's choice and not a missing source.
    void publish(const FtpTestServer &server)
    {
        mainOnServer = "[STANDARD]\r\nNet_Protokoll=TCP/IP\r\nNet_Servernavn=ff_server@10.0.0.5\r\n"
                       "UseConfigServer=1\r\nConfigServer=" + server.address().toLatin1() + "\r\n";
        ASSERT_TRUE(testenv::writeFile(server.file("VARNHOLT.INI"), mainOnServer));
        ASSERT_TRUE(testenv::writeFile(server.file("ANNE.INI"), "[STANDARD]\r\nNet_Alias=LAGER\r\n"));
        ASSERT_TRUE(testenv::writeFile(server.file("hosts"), "10.0.0.5\tff_server\n"));
        ASSERT_TRUE(testenv::writeFile(server.file("lmhosts"), "10.0.0.5 FFSERVER\n"));
    }

    // Logs in as anne with the box ticked and the server named, as the user does.
    void login(const FtpTestServer &server, QString *shownServer = nullptr)
    {
        // ASSERT macros need a function returning void, which is why the server field's text comes
        // back through a pointer. The form is local, so a second call opens a new window on the
        // settings as they then stand.
        TBrukerform form(nullptr, {"reklamasjon", "-bruker:anne"});
        form.HostsFolder = hostsFolder;
        form.show();
        QTest::mouseClick(form.merknapp, Qt::LeftButton); // "Alternativer >>"
        ASSERT_TRUE(form.UseConfigServer->isEnabled());
        // A click on a ticked box would untick it, as on the second login. The point near the left
        // edge hits the box itself; a wide check box does not react at its centre when the label
        // is shorter than the widget.
        if (!form.UseConfigServer->isChecked())
            QTest::mouseClick(form.UseConfigServer, Qt::LeftButton, {}, QPoint(5, form.UseConfigServer->height() / 2));
        ASSERT_TRUE(form.UseConfigServer->isChecked());
        ASSERT_TRUE(form.ConfigServer->isEnabled());
        form.ConfigServer->setText(server.address());
        form.ePassord->setText(server.password());
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        // The click runs its handler before it returns, so the field is read after the login
        // attempt.
        if (shownServer)
            *shownServer = form.eServer->text();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString hostsFolder;
    QByteArray mainOnServer;
};

TEST_F(ConfigServerLogin, FetchesTheSettingsFilesAndShowsThem)
{
    FtpTestServer server(FtpTestServer::Options{false, 0, "anne"});
    RK_START_FTP_OR_SKIP(server);
    publish(server);
    QString shown;
    ClearLog();
    login(server, &shown);

    EXPECT_EQ(shown, "ff_server@10.0.0.5") << "the window shows the fetched settings";
    EXPECT_EQ(testenv::readFile(SettingsFilePath()), mainOnServer);
    EXPECT_EQ(testenv::readFile(EtcFolder() + "ANNE.INI"), "[STANDARD]\r\nNet_Alias=LAGER\r\n");
    EXPECT_EQ(testenv::readFile(hostsFolder + "/hosts"), "10.0.0.5\tff_server\n");
    EXPECT_EQ(testenv::readFile(hostsFolder + "/hosts.old"), "127.0.0.1\tlocalhost\n");
    EXPECT_FALSE(QFile::exists(hostsFolder + "/lmhosts")) << "a desk without lmhosts gets none";
    // The replaced settings file is kept beside the new one with the extension old, as hosts is
    // kept as hosts.old.
    EXPECT_TRUE(testenv::readFile(ChangeExtension(SettingsFilePath(), "old")).contains("Net_Servernavn=desk"));
    // In this order, as the user and the password of the login.
    QStringList sessions = LoggedLines("FTP: Starter ny sesjon");
    // The whole list is compared, so a fourth session, such as one for lmhosts, would fail here
    // too.
    EXPECT_EQ(sessions, (QStringList{
        "FTP: Starter ny sesjon for nedlasting av VARNHOLT.INI til " + EtcFolder(),
        "FTP: Starter ny sesjon for nedlasting av ANNE.INI til " + EtcFolder(),
        "FTP: Starter ny sesjon for nedlasting av hosts til " + hostsFolder + "/",
    }));
    // value(0) gives an empty string when no line matches, so a missing line fails the comparison
    // instead of reading past the list.
    EXPECT_EQ(LoggedLines("FTP: Kobler til").value(0), "FTP: Kobler til " + server.address() + " som bruker anne");
    EXPECT_FALSE(LoggedLines().join('\n').contains(server.password()));

    // A desk with an lmhosts file gets the server's; the stored box is ticked now.
    ASSERT_TRUE(testenv::writeFile(hostsFolder + "/lmhosts", "old\n"));
    login(server);
    EXPECT_EQ(testenv::readFile(hostsFolder + "/lmhosts"), "10.0.0.5 FFSERVER\n");
}

// The refusal concerns the hosts files alone: the main and the user's file must still arrive, with
// one warning in the log and one notice to the user.
TEST_F(ConfigServerLogin, WithoutTheRightToWriteTheHostsFileTheSettingsStillCome)
{
    FtpTestServer server(FtpTestServer::Options{false, 0, "anne"});
    RK_START_FTP_OR_SKIP(server);
    publish(server);
    FailureRecorder recorder;
    // Set up after the fixture has written hosts and held to the end of the test, so it covers the
    // whole login.
    ReadOnlyPlace readOnly(hostsFolder);
    ASSERT_TRUE(readOnly.ok());
    ClearLog();
    login(server);

    EXPECT_EQ(testenv::readFile(SettingsFilePath()), mainOnServer);
    EXPECT_EQ(testenv::readFile(EtcFolder() + "ANNE.INI"), "[STANDARD]\r\nNet_Alias=LAGER\r\n");
    EXPECT_EQ(testenv::readFile(hostsFolder + "/hosts"), "127.0.0.1\tlocalhost\n");
    EXPECT_EQ(LoggedLines("ADVARSEL: Mangler rettigheter"),
              (QStringList{"ADVARSEL: Mangler rettigheter til å skrive " + hostsFolder
                           + "/hosts, hosts-filene hentes ikke fra server"}));
    // The right to write is settled before the download, so no session for hosts is even started.
    EXPECT_TRUE(LoggedLines("FTP: Starter ny sesjon for nedlasting av hosts").isEmpty());
    ASSERT_EQ(recorder.reports.size(), 1);
    EXPECT_EQ(recorder.reports[0].kind, FailureKind::Notice);
    EXPECT_EQ(recorder.reports[0].heading, "Kan ikke oppdatere hosts-filen");
}

TEST_F(ConfigServerLogin, AServerThatCannotBeReachedLeavesTheSettingsAsTheyWere)
{
    FtpTestServer server(FtpTestServer::Options{false, 0, "anne"});
    RK_START_FTP_OR_SKIP(server);
    // Started first and then killed, so the login gets a well-formed address where nobody answers
    // any more. Nothing is published, as no file can be fetched.
    server.kill();
    QString shown;
    login(server, &shown);
    EXPECT_EQ(shown, "desk");
    EXPECT_TRUE(testenv::readFile(SettingsFilePath()).contains("Net_Servernavn=desk"));
    EXPECT_EQ(testenv::readFile(hostsFolder + "/hosts"), "127.0.0.1\tlocalhost\n");
    // Nothing was put in place: no previous generation, no temporary file.
    const QStringList etc = QDir(EtcFolder()).entryList(QDir::Files);
    const QStringList hosts = QDir(hostsFolder).entryList(QDir::Files);
    for (const QString &f : etc + hosts)
        EXPECT_FALSE(f.endsWith(".old") || f.endsWith(".tmp")) << f.toStdString();
    // Exactly the one file SetUp wrote, so an added lmhosts would show as well.
    EXPECT_EQ(hosts, QStringList{"hosts"});
    // As many as the downloads listed in the first test: the main file, the user's file and hosts.
    // The first failure thus does not end the attempts.
    EXPECT_EQ(LoggedLines("FTP: Feil nr. 501").size(), 3);
}

} // namespace
