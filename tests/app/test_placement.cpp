// The main window's stored placement over repeated real starts of the program: on an X
// server with a window manager that frames the window (title bar, borders), and on the
// offscreen platform, which has no frame. Each start must put the window where the last one
// left it, and store that same place again.
#include "frameddisplay.h"
#include "testenv.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <sys/types.h>

QT_BEGIN_NAMESPACE
void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
QT_END_NAMESPACE

namespace {

const QString kProgram = QStringLiteral(RK_PROGRAM);
const QString kTitle = QStringLiteral("Reklamasjon og Avvik");

// True once the process has installed its handler for the signal.
bool catchesSignal(qint64 pid, int number)
{
    const QByteArray status = testenv::readFile(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ull << (number - 1)));
        }
    }
    return false;
}

QRect storedPlacement(const QString &userFile)
{
    QMap<QString, int> values;
    bool inSection = false;
    for (QByteArray line : testenv::readFile(userFile).split('\n')) {
        line = line.trimmed();
        if (line.startsWith('['))
            inSection = line.toUpper() == "[VINDU-REKLAMASJONFORM]";
        else if (const qsizetype eq = line.indexOf('='); inSection && eq > 0)
            values[QString::fromLatin1(line.left(eq)).toLower()] = line.mid(eq + 1).toInt();
    }
    return {values.value("left"), values.value("top"), values.value("width"), values.value("height")};
}

struct PlacementCase
{
    const char *name;
    bool framed;
};

class PlacementOverStarts : public ::testing::TestWithParam<PlacementCase>
{};

TEST_P(PlacementOverStarts, FiveStartsLeaveTheWindowWhereTheUserPutIt)
{
    const PlacementCase &c = GetParam();
    FramedDisplay display;
    QProcessEnvironment env;
    if (c.framed) {
        QString why = display.start();
        if (why.isEmpty() && QStandardPaths::findExecutable("xdotool").isEmpty())
            why = "xdotool is not installed";
        if (!why.isEmpty()) {
            if (qgetenv("CI") == "true")
                FAIL() << "a framed display is required under CI: " << qPrintable(why);
            GTEST_SKIP() << qPrintable(why);
        }
        env = display.environment();
    } else {
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    auto scratch = testenv::scratchDir();
    const QString root = scratch->path();
    const QString work = root + "/work";
    env.insert("APPDATA", root + "/appdata");
    env.insert("HOME", root + "/home");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.remove("XDG_DATA_HOME");
    ASSERT_TRUE(testenv::writeFile(work + "/VARNHOLT.INI", "[STANDARD]\r\nLogToFile=1\r\n"));
    // Where the user left the window last time.
    QRect placed(300, 200, 700, 400);
    const QString userFile = work + "/TESTER.INI";
    ASSERT_TRUE(testenv::writeFile(userFile, "[VINDU-ReklamasjonForm]\r\nLeft=300\r\nTop=200\r\n"
                                             "Height=400\r\nWidth=700\r\nDiverse=\r\n"));

    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE(start);
        QProcess program;
        program.setProgram(kProgram);
        program.setArguments({"-autologon", "--user", "tester", "-bruker:tester"});
        program.setWorkingDirectory(work);
        program.setProcessEnvironment(env);
        program.start();
        ASSERT_TRUE(program.waitForStarted());
        bool shown = false;
        if (c.framed) {
            QRect onScreen;
            shown = QTest::qWaitFor([&] { return !(onScreen = display.framedWindow(kTitle)).isNull(); }, 60000);
            if (shown) {
                EXPECT_EQ(onScreen, placed);
            }
            if (shown && start == 1) {
                // The user moves the window elsewhere; from here on that is its place.
                const QString id = display.x({"xdotool", "search", "--name", "^" + kTitle + "$"}).section('\n', 0, 0);
                display.x({"xdotool", "windowmove", "--sync", id.trimmed(), "420", "260"});
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    onScreen = display.framedWindow(kTitle);
                    return !onScreen.isNull() && onScreen.topLeft() != placed.topLeft();
                }, 20000)) << "the window did not move";
                placed = onScreen;
            }
        } else {
            // A termination signal that comes before the window is up closes it as soon as it
            // is shown, after its placement is restored.
            shown = QTest::qWaitFor([&] { return catchesSignal(program.processId(), SIGTERM); }, 60000);
        }
        if (!shown)
            program.kill();
        ASSERT_TRUE(shown) << "the main window never came up";
        // Closed as by its close box: the placement is stored.
        ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
        ASSERT_EQ(storedPlacement(userFile), placed);
    }
}

INSTANTIATE_TEST_SUITE_P(Placement, PlacementOverStarts,
                         ::testing::Values(PlacementCase{"WithWindowFrames", true},
                                           PlacementCase{"WithoutWindowFrames", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
