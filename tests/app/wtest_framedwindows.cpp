// The program's windows as a window manager frames them: the fixed windows may be neither
// maximised nor resized, and the record window comes back where it was left, start after
// start. Runs on a display of its own with openbox, not on the offscreen platform, which
// has no frames.
#include "frameddisplay.h"
#include "settings.h"
#include "terrorform.h"
#include "treklamasjonform.h"
#include "trekldata.h"
#include "tslettedialog.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

FramedDisplay *g_display = nullptr;

QString idOf(const QWidget &w)
{
    return QStringLiteral("0x%1").arg(w.winId(), 0, 16);
}

// Shows the window and waits until the window manager has framed it.
bool showFramed(QWidget &w)
{
    w.show();
    return QTest::qWaitFor([&w] { return !g_display->framedWindow(idOf(w)).isNull(); }, 20000);
}

} // namespace

class FramedWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_base.isValid() && m_work.isValid());
        qputenv("APPDATA", QFile::encodeName(m_base.path()));
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_work.path());
        SettingsStartup(QStringList{"reklamasjon", "--user", "tester"});
    }

    void cleanupTestCase()
    {
        SettingsShutdown();
        QDir::setCurrent(m_oldCwd);
    }

    void fixedWindowsCannotBeMaximisedOrResized_data()
    {
        QTest::addColumn<std::function<QWidget *()>>("make");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("record window") << std::function<QWidget *()>([] { return new Trekldata(nullptr); }) << true;
        QTest::newRow("error window") << std::function<QWidget *()>([] {
            auto *f = new TErrorForm;
            f->ShowReport(MakeErrorReport(9729, "Kan ikke lagre denne posten", "reklamasjon"));
            return f;
        }) << true;
        QTest::newRow("delete question") << std::function<QWidget *()>([] { return new TSlettedialog; }) << true;
        // The list is a window like any other: the check must see a maximise when there is one.
        QTest::newRow("list") << std::function<QWidget *()>([] { return new TReklamasjonform; }) << false;
    }

    void fixedWindowsCannotBeMaximisedOrResized()
    {
        QFETCH(std::function<QWidget *()>, make);
        QFETCH(bool, fixed);
        std::unique_ptr<QWidget> window(make());
        QVERIFY(showFramed(*window));
        QStringList actions;
        QVERIFY(QTest::qWaitFor([&] { return !(actions = g_display->allowedActions(idOf(*window))).isEmpty(); }));
        QVERIFY2(actions.contains("MOVE"), qPrintable(actions.join(' ')));
        for (const char *action : {"MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
            QVERIFY2(actions.contains(action) != fixed, qPrintable(actions.join(' ')));
        if (fixed)
            QVERIFY2(!actions.contains("RESIZE"), qPrintable(actions.join(' ')));
        window->close();
    }

    // Each start creates the record window anew; it must come back where it was closed.
    void recordWindowKeepsItsPlaceOverStarts()
    {
        QVERIFY(OpenUserSettings());
        SelectSettingsSection("VINDU-ReklData");
        // Far enough left that the window, with its side panel, fits on the screen.
        WriteSettingInt("Left", 100);
        WriteSettingInt("Top", 120);
        ResetSettingsSection();
        QVERIFY(OpenMainSettings());

        for (int start = 1; start <= 5; ++start) {
            Trekldata window(nullptr);
            QVERIFY(showFramed(window));
            const QRect onScreen = g_display->framedWindow(idOf(window));
            QCOMPARE(onScreen.topLeft(), QPoint(100, 120));
            window.close();

            QVERIFY(OpenUserSettings());
            SelectSettingsSection("VINDU-ReklData");
            const QPoint stored(ReadSettingInt("Left"), ReadSettingInt("Top"));
            ResetSettingsSection();
            QVERIFY(OpenMainSettings());
            QCOMPARE(stored, QPoint(100, 120));
        }
    }

private:
    QTemporaryDir m_base;
    QTemporaryDir m_work;
    QString m_oldCwd;
};

// The display comes up before the application object, which connects to it.
int main(int argc, char **argv)
{
    FramedDisplay display;
    const QString why = display.start();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "no framed display: %s\n", qPrintable(why));
        // Under CI a missing window manager is a failure; elsewhere the test is skipped.
        return qgetenv("CI") == "true" ? 1 : 77;
    }
    g_display = &display;
    qputenv("DISPLAY", display.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    FramedWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "wtest_framedwindows.moc"
