// Runs GoogleTest inside a QApplication, so that tests may create widgets, timers and
// event loops. The offscreen platform is set by CTest; it is the default here as well.
// Each test program works in a fresh folder of its own: the settings store looks for
// VARNHOLT.INI in the working folder, and test programs run side by side must never
// find or write each other's files there.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir workFolder(QDir::tempPath() + "/rk-work-XXXXXX");
    if (workFolder.isValid())
        QDir::setCurrent(workFolder.path());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QDir::setCurrent(QDir::tempPath());
    return result;
}
