// The main window's stored placement over repeated real starts of the program: on an X
// server with a window manager that frames the window (title bar, borders), and on the
// offscreen platform, which has no frame. Each start must put the window where the last one
// left it, and store that same place again.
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

// An X server of its own with a framing window manager on it, for as long as it lives.
class FramedDisplay
{
public:
    ~FramedDisplay()
    {
        for (QProcess *p : {&m_wm, &m_server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Empty when all is up, otherwise what failed.
    QString start()
    {
        for (const char *tool : {"Xvfb", "openbox", "xwininfo", "xprop"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return QStringLiteral("%1 is not installed").arg(tool);
        // The server picks a free display itself and names it on its standard output.
        m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted())
            return "Xvfb did not start";
        QByteArray number;
        const bool named = QTest::qWaitFor([&] {
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        }, 20000);
        if (!named || !number.contains('\n'))
            return "Xvfb named no display";
        m_display = ':' + QString::fromLatin1(number.trimmed());

        m_wm.setProcessEnvironment(environment());
        m_wm.start("openbox", {});
        if (!m_wm.waitForStarted())
            return "openbox did not start";
        // The manager is running once it has announced itself on the root window.
        if (!QTest::qWaitFor([&] { return x({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); }, 20000))
            return "openbox did not take over the display";
        return {};
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // Output of an X tool run on this display.
    QString x(const QStringList &command) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(command.first(), command.mid(1));
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

    // Where the main window's own area is on the screen, once the window manager has framed
    // it; null while it is not.
    QRect framedMainWindow() const
    {
        const QString info = x({"xwininfo", "-name", kTitle});
        if (!info.contains("IsViewable"))
            return {};
        const QString id = QRegularExpression("Window id: (0x[0-9a-f]+)").match(info).captured(1);
        // Framed: the window manager has put its frame size on the window.
        if (id.isEmpty() || !x({"xprop", "-id", id, "_NET_FRAME_EXTENTS"}).contains('='))
            return {};
        auto number = [&info](const char *label) {
            return QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(label)).match(info).captured(1).toInt();
        };
        return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
    }

private:
    QProcess m_server;
    QProcess m_wm;
    QString m_display;
};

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
        const QString why = display.start();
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
    const QRect placed(300, 200, 700, 400);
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
            shown = QTest::qWaitFor([&] { return !(onScreen = display.framedMainWindow()).isNull(); }, 60000);
            if (shown) {
                EXPECT_EQ(onScreen, placed);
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
