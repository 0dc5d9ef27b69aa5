// The updater `oppdater` run as the program starts it, against a real FTP server on
// 127.0.0.1: a stand-in program in a temporary install folder is replaced by the one of a
// published archive and started again; a tampered or damaged archive changes nothing.
#include "cp1252.h"
#include "ftptestserver.h"
#include "settings.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A program that says which version it is, in the file `marker`.
QByteArray standIn(const QString &version, const QString &marker)
{
    // Appends rather than overwrites, so two starts would show as two lines. Both values go into
    // one arg() call, so a percent sign in the first can't be taken for the place of the second.
    return QStringLiteral("#!/bin/sh\necho %1 >> '%2'\n").arg(version, marker).toUtf8();
}

class Oppdater : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testenv::scratchDir();
        appdata = m_dir->path() + "/appdata";
        bin = m_dir->path() + "/install/bin";
        marker = m_dir->path() + "/started";
        program = bin + "/reklamasjon";
        ASSERT_TRUE(testenv::writeFile(program, standIn("v1", marker)));
        QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The server must be running already, since its host and port are written into the file. The
    // password is stored scrambled and in cp1252, and the path lies under the APPDATA that run()
    // hands to the updater.
    void settingsFor(const FtpTestServer &server)
    {
        const QByteArray ini = "[SERVER-SETTING-FTP]\r\nname=Test\r\nserver=" + server.host().toLatin1()
                               + "\r\nport=" + QByteArray::number(server.port()) + "\r\nusername="
                               + server.user().toLatin1() + "\r\npassword="
                               + toCp1252(ScramblePassword(server.password())) + "\r\n";
        ASSERT_TRUE(testenv::writeFile(appdata + "/Varnholt/etc/VARNHOLT.INI", ini));
    }

    // Publishes an archive holding `version` of the program, as the README tells.
    void publish(const FtpTestServer &server, const QString &version)
    {
        const QString work = m_dir->path() + "/publish";
        QDir().mkpath(work);
        ASSERT_TRUE(testenv::writeFile(work + "/reklamasjon", standIn(version, marker)));
        // tar stores the file mode, so the execute right set here travels with the archive.
        QFile(work + "/reklamasjon").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess tar;
        // With -C the entry is the bare name "reklamasjon", without the folders above it.
        tar.start("tar", {"-czf", server.file("reklamasjon.tar.gz"), "-C", work, "reklamasjon"});
        ASSERT_TRUE(tar.waitForFinished(30000));
        ASSERT_EQ(tar.exitCode(), 0);
        writeSum(server, testenv::readFile(server.file("reklamasjon.tar.gz")));
    }
    // Takes the bytes instead of reading the archive, so a test can choose what the checksum is
    // made of. The line has the form sha256sum writes: hex digits, two spaces, file name.
    void writeSum(const FtpTestServer &server, const QByteArray &of)
    {
        const QByteArray sum = QCryptographicHash::hash(of, QCryptographicHash::Sha256).toHex();
        ASSERT_TRUE(testenv::writeFile(server.file("reklamasjon.tar.gz.sha256"), sum + "  reklamasjon.tar.gz\n"));
    }

    // Runs the updater as StartProgramUpdate does: the program's path, the bin folder as
    // working folder.
    int run()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set only for the child process; the test's own environment is left alone.
        env.insert("APPDATA", appdata);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(bin);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(RK_OPPDATER, {program});
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(p.waitForFinished(60000));
        output = QString::fromLocal8Bit(p.readAll());
        return p.exitCode();
    }
    // The log is in cp1252 and must be decoded before words such as "på" or "før" can be found in
    // it.
    QString log() const { return fromCp1252(testenv::readFile(appdata + "/Varnholt/log/oppdater.log")); }
    // The new program may still be starting when the updater has ended. The wait is for a size
    // above zero, not for the file to exist, because the shell creates the file before echo writes
    // to it. After 10 seconds it returns whatever is there.
    QByteArray waitForMarker() const
    {
        QElapsedTimer t;
        t.start();
        while (!QFileInfo(marker).size() && t.elapsed() < 10000)
            QThread::msleep(20);
        return testenv::readFile(marker);
    }
    // Hidden files and folders count too, so a forgotten download or unpacking folder shows up.
    // The names come sorted.
    QStringList installed() const { return QDir(bin).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString appdata, bin, marker, program, output;
};

TEST_F(Oppdater, ReplacesTheProgramKeepsTheOldOneAndStartsTheNew)
{
    FtpTestServer server;
    RK_START_FTP_OR_SKIP(server);
    settingsFor(server);
    publish(server, "v2");
    EXPECT_EQ(run(), 0) << output.toStdString();
    EXPECT_EQ(testenv::readFile(program), standIn("v2", marker));
    EXPECT_EQ(testenv::readFile(program + ".old"), standIn("v1", marker));
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_EQ(installed(), (QStringList{"reklamasjon", "reklamasjon.old"})) << "nothing of the update is left over";
    // The exact text also shows that the program was started once and that v1 never ran.
    EXPECT_EQ(waitForMarker(), "v2\n") << "the new version is started";
    const QString l = log();
    EXPECT_TRUE(l.contains("Oppdaterer " + program)) << l.toStdString();
    EXPECT_TRUE(l.contains("Sjekksummen for reklamasjon.tar.gz stemmer"));
    EXPECT_TRUE(l.contains("Ny versjon lagt på plass: " + program));
    EXPECT_TRUE(l.contains("Starter " + program));
    EXPECT_FALSE(l.contains(server.password()));
}

TEST_F(Oppdater, RefusesWhatCannotBeTrusted)
{
    FtpTestServer server;
    RK_START_FTP_OR_SKIP(server);
    settingsFor(server);
    struct Case {
        const char *what;
        std::function<void()> prepare;
        int result;
        QString line;
    };
    // Every case sets up its own archive on the same server. The exit codes tell the stages apart:
    // 4 for a file missing on the server, 5 for a wrong checksum, 6 for an archive that can't be
    // used.
    const QList<Case> cases = {
        {"tampered archive",
         [&] {
             publish(server, "v2");
             QByteArray a = testenv::readFile(server.file("reklamasjon.tar.gz"));
             // Flips one bit in the middle, so the length stays the same and the published
             // checksum no longer fits.
             a[a.size() / 2] = char(a[a.size() / 2] ^ 0x20);
             testenv::writeFile(server.file("reklamasjon.tar.gz"), a);
         },
         5, "FEIL: Sjekksummen for reklamasjon.tar.gz stemmer ikke"},
        {"damaged archive with a matching checksum",
         [&] {
             testenv::writeFile(server.file("reklamasjon.tar.gz"), "this is no archive");
             // The checksum fits the bad content, so the updater gets past that check and has to
             // stop at the archive itself, with 6 instead of 5.
             writeSum(server, "this is no archive");
         },
         6, "FEIL: Arkivet reklamasjon.tar.gz er skadet"},
        {"archive without the program",
         [&] {
             QProcess tar;
             tar.start("tar", {"-czf", server.file("reklamasjon.tar.gz"), "-C", m_dir->path(), "started"});
             testenv::writeFile(marker, "");
             tar.waitForFinished(30000);
             writeSum(server, testenv::readFile(server.file("reklamasjon.tar.gz")));
             // Must be gone before run(), since a marker found afterwards counts as a started
             // program.
             QFile::remove(marker);
         },
         6, "FEIL: Arkivet reklamasjon.tar.gz er skadet"},
        {"no checksum published",
         [&] {
             publish(server, "v2");
             QFile::remove(server.file("reklamasjon.tar.gz.sha256"));
         },
         4, "FEIL: Finner ikke reklamasjon.tar.gz.sha256 på serveren"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // Removed so that a line logged in an earlier case can't satisfy the checks of this one.
        QFile::remove(appdata + "/Varnholt/log/oppdater.log");
        EXPECT_EQ(run(), c.result) << output.toStdString();
        EXPECT_EQ(testenv::readFile(program), standIn("v1", marker));
        // No .old file either: a refused update stops before the backup is left behind, so the
        // same v1 serves the next case.
        EXPECT_EQ(installed(), QStringList{"reklamasjon"});
        EXPECT_TRUE(log().contains(c.line)) << log().toStdString();
        EXPECT_TRUE(log().contains("Oppdateringen er avbrutt, programmet er som før."));
        EXPECT_FALSE(QFile::exists(marker)) << "nothing is started";
    }
}

} // namespace
