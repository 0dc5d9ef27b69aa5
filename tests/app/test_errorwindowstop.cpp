// The database error window's two ending commands in the real program: a complaint
// database that cannot be found brings up the window while the main window opens, the user
// picks the command from the window's menu with the keyboard, and the program ends through
// its normal stop: the settings file is written and the log gets its closing lines.
#include "frameddisplay.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(RK_PROGRAM);

struct StopCase
{
    const char *name;
    int downKeys; // from the menu's first entry to the command
};

class ErrorWindowStop : public ::testing::TestWithParam<StopCase>
{};

TEST_P(ErrorWindowStop, EndsThroughTheNormalStop)
{
    const StopCase &c = GetParam();
    FramedDisplay display;
    QString why = display.start();
    if (why.isEmpty() && QStandardPaths::findExecutable("xdotool").isEmpty())
        why = "xdotool is not installed";
    if (!why.isEmpty()) {
        if (qgetenv("CI") == "true")
            FAIL() << "a display with a window manager is required under CI: " << qPrintable(why);
        GTEST_SKIP() << qPrintable(why);
    }

    auto scratch = testenv::scratchDir();
    const QString root = scratch->path();
    const QString work = root + "/work";
    // The complaints live in a database that does not exist.
    ASSERT_TRUE(testenv::writeFile(work + "/VARNHOLT.INI", "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n"
                                                           "Database_Salg_Mappe=Finnesikke\r\n"));
    QProcessEnvironment env = display.environment();
    env.insert("APPDATA", root + "/appdata");
    env.insert("HOME", root + "/home");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.remove("XDG_DATA_HOME");

    QProcess program;
    program.setProgram(kProgram);
    program.setArguments({"-autologon", "--user", "tester", "-bruker:tester"});
    program.setWorkingDirectory(work);
    program.setProcessEnvironment(env);
    program.start();
    ASSERT_TRUE(program.waitForStarted());

    QString window;
    const bool shown = QTest::qWaitFor([&] {
        window = display.x({"xdotool", "search", "--name", "^FEIL$"}).section('\n', 0, 0).trimmed();
        return !window.isEmpty()
            && !display.framedWindow(QStringLiteral("0x%1").arg(window.toULong(), 0, 16)).isNull();
    }, 60000);
    if (!shown)
        program.kill();
    ASSERT_TRUE(shown) << "the error window never came up";

    // Alt+H opens "&Handling" on its first entry.
    display.x({"xdotool", "windowactivate", "--sync", window});
    display.x({"xdotool", "key", "--clearmodifiers", "alt+h"});
    QTest::qWait(300);
    for (int i = 0; i < c.downKeys; ++i)
        display.x({"xdotool", "key", "Down"});
    display.x({"xdotool", "key", "Return"});

    const bool ended = program.waitForFinished(30000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << "the program kept running";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QStringList lines = QString::fromLatin1(testenv::readFile(root + "/appdata/Varnholt/log/reklamasjon.log"))
                            .split("\r\n", Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.section(' ', 2); // without date and time
    const QString iniFile = QFileInfo(work + "/VARNHOLT.INI").absoluteFilePath();
    EXPECT_TRUE(lines.contains("Oppdaterer " + iniFile)) << qPrintable(lines.join('\n'));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("AVSLUTTER PROGRAM. ")) << qPrintable(lines.join('\n'));
    // No window's close handler ran: the main window's placement is not stored.
    EXPECT_FALSE(testenv::readFile(work + "/TESTER.INI").toUpper().contains("[VINDU-REKLAMASJONFORM]"));
}

INSTANTIATE_TEST_SUITE_P(Commands, ErrorWindowStop,
                         ::testing::Values(StopCase{"AvsluttProgram", 0}, StopCase{"AvbrytProgram", 1}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
