// The real program started without the login window: it connects to the embedded database,
// adds the suite's database, opens the table groups the settings ask for, shows the main
// window, and on a termination signal closes every table in order before the settings are
// written.
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

const QString kProgram = QStringLiteral(RK_PROGRAM);

QStringList logMessages(const QString &path)
{
    QStringList out;
    for (QByteArray line : testenv::readFile(path).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Windows-1252 is Latin-1 for the Norwegian letters of these lines.
        const QString text = QString::fromLatin1(line);
        const qsizetype prefix = text.indexOf(QRegularExpression("(FF|DB): |FEIL|ADVARSEL|AVSLUTTER|Oppdaterer"));
        if (prefix >= 0)
            out << text.mid(prefix);
    }
    return out;
}

QStringList withPrefix(const QStringList &lines, const QString &prefix)
{
    QStringList out;
    for (const QString &l : lines)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

} // namespace

TEST(Autologon, StartsOnTheEmbeddedDatabaseShowsTheMainWindowAndClosesEveryTable)
{
    struct Case {
        const char *name;
        QStringList args;
        QByteArray extraSetting;
    } cases[] = {
        {"first argument", {"-autologon", "--user", "tester", "-bruker:tester"}, ""},
        {"setting", {"-AUTOLOGON", "--user", "tester", "-bruker:tester"}, "autologon=1\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto scratch = testenv::scratchDir();
        const QString root = scratch->path();
        const QString base = root + "/appdata/Varnholt/";
        ASSERT_TRUE(QDir().mkpath(root + "/work"));
        ASSERT_TRUE(testenv::writeFile(base + "etc/VARNHOLT.INI",
                                       "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\nNet_Protokoll=Single User\r\n"
                                       "Database_Salg_\xC5pnes=1\r\n"
                                       + c.extraSetting));
        QProcess program;
        program.setProgram(kProgram);
        program.setArguments(c.args);
        program.setWorkingDirectory(root + "/work");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", root + "/appdata");
        env.insert("HOME", root + "/home");
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.remove("XDG_DATA_HOME");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start();
        ASSERT_TRUE(program.waitForStarted());
        const QString log = base + "log/reklamasjon.log";
        // The main window has been shown once its placement is restored, which reads the
        // user's file after the tables are open; wait for the last table opened.
        const bool opened = QTest::qWaitFor(
            [&] { return logMessages(log).contains("DB: Verkstua:tv99 åpnes av TESTER"); }, 60000);
        if (!opened)
            program.kill();
        ASSERT_TRUE(opened) << "no tables opened; a login window may be waiting\n"
                            << logMessages(log).join('\n').toStdString();
        ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();

        const QStringList lines = logMessages(log);
        EXPECT_EQ(withPrefix(lines, "FF: "),
                  QStringList({"FF: Klargjør tilkobling til databaseserver", "FF: Serv=ff_server",
                               "FF: HolmvikEngine.Active=False", "FF: HolmvikEngine.ServerName=ff_server",
                               "FF: HolmvikEngine.Protocol=Single User", "FF: HolmvikEngine.UserName=TESTER",
                               "FF: HolmvikEngine.Active=True", "FF: ServerSession.Active=True",
                               "FF: Opprettet Alias:Verkstua"}));
        QStringList opens, closes;
        for (const QString &l : withPrefix(lines, "DB: Verkstua:")) {
            const QString table = l.section(':', 2).section(' ', 0, 0);
            (l.contains(" åpnes av ") ? opens : closes) << table;
        }
        // Without keys of their own the employees and the companies with their contacts open
        // too: the record window looks them up.
        EXPECT_EQ(opens, QStringList({"Ansatt", "Lever", "Kontakt", "o99", "ov99", "reklamasjon", "f99", "fv99", "t99",
                                      "tv99"}));
        EXPECT_EQ(closes, QStringList({"ov99", "o99", "reklamasjon", "fv99", "f99", "tv99", "t99", "Ansatt", "Kontakt",
                                       "Lever"}));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), "AVSLUTTER PROGRAM. 0 feilmeldinger og 0 advarsler");

        const QFileInfo database(base + "data/ff2/Verkstua.ff2");
        EXPECT_TRUE(database.isFile());
        EXPECT_EQ(database.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
        // The main window was shown and closed: its placement is in the user's file.
        EXPECT_TRUE(testenv::readFile(base + "etc/TESTER.INI").toUpper().contains("[VINDU-REKLAMASJONFORM]"));
    }
}
