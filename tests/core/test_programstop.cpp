// Stopping the program: a stop asked for before the message loop runs ends the loop at its
// first turn; asked for inside a modal window it ends that window's loop and the main one,
// without closing (and so without running the close handlers of) any window; the immediate
// end writes the settings and passes its code on.
#include "programstop.h"
#include "settings.h"

#include "testenv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class CountingWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++closes;
        QWidget::closeEvent(e);
    }
};

} // namespace

TEST(ProgramStop, BeforeTheLoopEndsItAtItsFirstTurnWithoutClosingWindows)
{
    ResetProgramStop();
    EXPECT_FALSE(ProgramStopRequested());
    CountingWindow window;
    window.show();
    RequestProgramStop();
    EXPECT_TRUE(ProgramStopRequested());
    // Work queued for later turns of the loop must not run.
    bool lateWorkRan = false;
    QTimer::singleShot(200, [&] { lateWorkRan = true; });
    // A watchdog, so that a broken stop fails instead of hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(lateWorkRan);
    EXPECT_EQ(window.closes, 0);
    EXPECT_TRUE(window.isVisible());
    ResetProgramStop();
    EXPECT_FALSE(ProgramStopRequested());
}

TEST(ProgramStop, InsideAModalWindowEndsItsLoopAndTheMainOne)
{
    ResetProgramStop();
    CountingWindow main;
    main.show();
    QDialog dialog;
    int dialogResult = -1;
    bool afterDialog = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(50, [] { RequestProgramStop(); });
        dialogResult = dialog.exec();
        afterDialog = true;
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(afterDialog);
    EXPECT_EQ(dialogResult, 0);
    EXPECT_EQ(main.closes, 0);
    ResetProgramStop();
}

TEST(ProgramStopDeathTest, AtOnceWritesTheSettingsAndExitsWithTheCodeModulo256)
{
    // A child started afresh (forking with Qt's threads running can hang), writing into its
    // parent's scratch folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto dir = testenv::scratchDir();
    if (!qEnvironmentVariableIsSet("RK_STOP_ROOT"))
        qputenv("RK_STOP_ROOT", dir->path().toLocal8Bit());
    const QString appdata = qEnvironmentVariable("RK_STOP_ROOT") + "/appdata";
    const QString ini = appdata + "/Varnholt/etc/VARNHOLT.INI";
    EXPECT_EXIT(
        {
            qputenv("APPDATA", appdata.toLocal8Bit());
            SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
            WriteSetting(QStringLiteral("Merke"), QStringLiteral("skrevet"));
            EndProcessAtOnce(4098);
        },
        ::testing::ExitedWithCode(4098 % 256), "");
    qunsetenv("RK_STOP_ROOT");
    EXPECT_TRUE(testenv::readFile(ini).contains("Merke=skrevet\r\n")) << qPrintable(ini);
}
