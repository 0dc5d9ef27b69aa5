// The main window frame driven as a user would: its caption, its menu, its width limit and
// its stored placement, on a settings store started in a scratch folder.
#include "dataflags.h"
#include "datawindows.h"
#include "modalwatch.h"
#include "programname.h"
#include "settings.h"
#include "treklamasjonform.h"
#include "trekldata.h"

#include <QDir>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One expected menu entry. The name serves twice: as the action's object name and, with "Click()"
// added, as the slot the form must have.
struct Item
{
    const char *text; // "-" for a separator
    const char *name;
    bool enabled;
};

struct Menu
{
    const char *title;
    QList<Item> items;
};

// Shared by the menu test and the rows for the disabled items, so a changed menu is entered here
// once. The order counts: a menu's position in the list is also the index used to click its title
// in the menu bar.
const QList<Menu> &expectedMenus()
{
    static const QList<Menu> menus = {
        {"&Fil",
         {{"Koble til database", "Kobletildatabase1", true},
          {"Eksporter tabell", "Eksportertabell1", false},
          {"-", "", false},
          {"Avslutt", "Avslutt1", true}}},
        {"Muligheter", {{"Status", "Status1", false}, {"Oppsett", "Oppsett1", true}}},
        {"Hjelp",
         {{"Om programmet", "Systeminformasjon1", true},
          {"Oppdater program direkte fra internett", "Oppdaterdirektefrainternett1", false}}},
    };
    return menus;
}

const QString kSection = QStringLiteral("VINDU-ReklamasjonForm");

// Stores a placement for the next form to find when it is shown. Height comes before width in the
// arguments, unlike in QRect and QSize. The section is reset and the main settings are opened
// again at the end, so that code running afterwards does not go on in the user's placement
// section.
void writePlacement(int left, int top, int height, int width, const QString &extra)
{
    QVERIFY(OpenUserSettings());
    SelectSettingsSection(kSection);
    WriteSettingInt("Left", left);
    WriteSettingInt("Top", top);
    WriteSettingInt("Height", height);
    WriteSettingInt("Width", width);
    WriteSetting("Diverse", extra);
    ResetSettingsSection();
    QVERIFY(OpenMainSettings());
}

// Returns only the keys that exist, so a caller can tell a missing key from one stored empty. The
// map is empty when the user settings cannot be opened.
QMap<QString, QString> readPlacement()
{
    QMap<QString, QString> values;
    if (!OpenUserSettings())
        return values;
    SelectSettingsSection(kSection);
    for (const char *key : {"Left", "Top", "Height", "Width", "Diverse"}) {
        if (SettingExists(key))
            values.insert(key, ReadSetting(key));
    }
    ResetSettingsSection();
    OpenMainSettings();
    return values;
}

// Opens a menu of the menu bar with a click on its title.
QMenu *openMenu(TReklamasjonform &form, int index)
{
    QMenuBar *bar = form.MainMenu1;
    QAction *title = bar->actions().at(index);
    // actionGeometry gives the title's rectangle in the bar's own coordinates, which is what
    // mouseClick expects for a click on the bar.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu *menu = title->menu();
    // The popup may come up a little after the click. Callers must check for null, which means
    // that it was not visible within the default wait.
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return nullptr;
    return menu;
}

void clickItem(QMenu *menu, QAction *item)
{
    // The click goes to the menu at the item's place instead of triggering the action, so QMenu
    // itself decides whether the item may run. That is what makes the test of the disabled items
    // meaningful. The menu must be open.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

} // namespace

// Tests of the main window without a register behind it. Each test makes its own window, but the
// settings store is started once and shared by them all, so a test that depends on a stored
// placement writes it first and does not rely on what an earlier test left.
class FrameTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void captionIsTheProgramName();
    void menuHasEveryItemInOrder();
    void disabledItemsDoNothing_data();
    void disabledItemsDoNothing();
    void dialogItemsOpenTheirDialogs();
    void widthIsLimited_data();
    void widthIsLimited();
    void avsluttClosesAndSavesPlacement();
    void stoppingProgramKeepsStoredPlacement();
    void showRestoresPlacement_data();
    void showRestoresPlacement();
    void everyNavigatorShowsItsHints_data();
    void everyNavigatorShowsItsHints();

private:
    QTemporaryDir m_base;
    QTemporaryDir m_work;
    QString m_oldCwd;
};

void FrameTest::initTestCase()
{
    InstallDataWindows(); // as the program does at start
    QVERIFY(m_base.isValid() && m_work.isValid());
    // APPDATA and the current folder must point to the scratch folders before SettingsStartup
    // runs, or the tests could work on the settings of the user running them.
    qputenv("APPDATA", QFile::encodeName(m_base.path()));
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_work.path());
    SettingsStartup(QStringList{"reklamasjon", "--user", "tester"});
}

void FrameTest::cleanupTestCase()
{
    SettingsShutdown();
    // m_work must stop being the current folder before its QTemporaryDir is destroyed, since
    // Windows does not delete a folder that is in use as one.
    QDir::setCurrent(m_oldCwd);
}

void FrameTest::captionIsTheProgramName()
{
    // Emptied first, so that the last check proves that the form filled it in and not something
    // that ran earlier.
    ProgramName.clear();
    TReklamasjonform form;
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Reklamasjon og Avvik"));
    QCOMPARE(ProgramName, QStringLiteral("Reklamasjon og Avvik"));
}

void FrameTest::menuHasEveryItemInOrder()
{
    TReklamasjonform form;
    QCOMPARE(form.menuBar(), form.MainMenu1);
    QCOMPARE(form.MainMenu1->objectName(), QStringLiteral("MainMenu1"));

    const QList<QAction *> titles = form.MainMenu1->actions();
    // A failed QCOMPARE returns from the test, so the equal sizes checked here and for the items
    // below keep the at() calls within range.
    QCOMPARE(titles.size(), expectedMenus().size());
    for (qsizetype m = 0; m < titles.size(); ++m) {
        const Menu &want = expectedMenus().at(m);
        QCOMPARE(titles.at(m)->text(), QString::fromUtf8(want.title));
        QVERIFY(titles.at(m)->menu());
        const QList<QAction *> items = titles.at(m)->menu()->actions();
        QCOMPARE(items.size(), want.items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item &item = want.items.at(i);
            QAction *got = items.at(i);
            if (QByteArray(item.text) == "-") {
                QVERIFY2(got->isSeparator(), qPrintable(got->text()));
                continue;
            }
            QCOMPARE(got->text(), QString::fromUtf8(item.text));
            QCOMPARE(got->objectName(), QString::fromUtf8(item.name));
            QCOMPARE(got->isEnabled(), item.enabled);
            // indexOfSlot wants the normalized signature, for example "Avslutt1Click()", and gives
            // -1 when there is none. Disabled items are held to this too.
            const QByteArray slot = QByteArray(item.name) + "Click()";
            QVERIFY2(form.metaObject()->indexOfSlot(slot) >= 0, slot.constData());
        }
    }
}

void FrameTest::dialogItemsOpenTheirDialogs()
{
    // With the working time set the setup dialog closes without asking for it.
    WriteSetting("Arbeid_ArbeidstidStart", "07:30");
    TReklamasjonform form;
    form.show();
    const struct {
        QAction *item;
        const char *title;
    } cases[] = {
        {form.Systeminformasjon1, "Program informasjon"},
        {form.Oppsett1, "Oppsett Verkstua CS versjon 4.98-364 30.01.2011 (init 5.13)"},
    };
    for (const auto &c : cases) {
        QString title;
        bool modal = false;
        // trigger() does not return while a modal dialog is up, so the watch has to close it from
        // within. Only the first title seen is kept, but every window handed to the callback is
        // closed, so a second dialog cannot hold up the test.
        ModalWatch watch([&](QWidget *w) {
            if (title.isEmpty()) {
                title = w->windowTitle();
                modal = w->isModal();
            }
            w->close();
        });
        c.item->trigger();
        QCOMPARE(title, QString::fromUtf8(c.title));
        QVERIFY(modal);
        QCOMPARE(watch.leftOpen, 0);
    }
}

// Makes a row for each expected item that is neither enabled nor a separator. With the present
// list that is Eksportertabell1 in menu 0, Status1 in menu 1 and Oppdaterdirektefrainternett1 in
// menu 2.
void FrameTest::disabledItemsDoNothing_data()
{
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<QString>("itemName");
    for (qsizetype m = 0; m < expectedMenus().size(); ++m)
        for (const Item &item : expectedMenus().at(m).items)
            if (QByteArray(item.text) != "-" && !item.enabled)
                QTest::newRow(item.name) << int(m) << QString::fromUtf8(item.name);
}

void FrameTest::disabledItemsDoNothing()
{
    QFETCH(int, menuIndex);
    QFETCH(QString, itemName);
    TReklamasjonform form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy closed(&form, &TReklamasjonform::Closed);
    // Noted before the menu is opened, so that a window shown by the click can be told from those
    // that were there already.
    const QList<QWidget *> windowsBefore = QApplication::topLevelWidgets();

    QMenu *menu = openMenu(form, menuIndex);
    QVERIFY(menu);
    QAction *item = form.findChild<QAction *>(itemName);
    QVERIFY(item);
    QSignalSpy triggered(item, &QAction::triggered);
    clickItem(menu, item);
    // A click on a disabled item leaves the menu open, so Escape closes it before the windows are
    // looked over.
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());

    QCOMPARE(triggered.count(), 0);
    QCOMPARE(closed.count(), 0);
    QVERIFY(form.isVisible());
    // New top-level widgets are accepted as long as they are hidden.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(windowsBefore.contains(w) || !w->isVisible(), qPrintable(w->objectName()));
}

// Runs the same five sizes along both ways of resizing, ten rows in all. Only the width is cut:
// 900 x 400 becomes 750 x 400, while 700 x 1100 keeps its full height.
void FrameTest::widthIsLimited_data()
{
    QTest::addColumn<bool>("byWindowSystem");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("expected");
    for (const bool system : {false, true}) {
        const char *how = system ? "window system" : "program";
        QTest::addRow("%s: wider", how) << system << QSize(900, 400) << QSize(750, 400);
        QTest::addRow("%s: one over", how) << system << QSize(751, 300) << QSize(750, 300);
        QTest::addRow("%s: at the limit", how) << system << QSize(750, 350) << QSize(750, 350);
        QTest::addRow("%s: narrower", how) << system << QSize(320, 250) << QSize(320, 250);
        QTest::addRow("%s: tall", how) << system << QSize(700, 1100) << QSize(700, 1100);
    }
}

void FrameTest::widthIsLimited()
{
    QFETCH(bool, byWindowSystem);
    QFETCH(QSize, asked);
    QFETCH(QSize, expected);
    TReklamasjonform form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.width() <= TReklamasjonform::MaxClientWidth);

    // The window handle exists only once the form has a native window, which is why the form is
    // shown first.
    if (byWindowSystem)
        form.windowHandle()->resize(asked); // as a window manager would, past the widget's limits
    else
        form.resize(asked);
    // A resize through the window system reaches the widget later as an event, so the size is
    // polled for.
    QTRY_COMPARE(form.size(), expected);
    // The contents must follow the limited width as well, not stay at the width asked for.
    QCOMPARE(form.centralWidget()->width(), expected.width());
}

void FrameTest::avsluttClosesAndSavesPlacement()
{
    // "Diverse" is always stored empty, whatever was there before.
    writePlacement(1, 2, 300, 400, QStringLiteral("gammelt"));
    TReklamasjonform form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.move(37, 41);
    form.resize(640, 380);
    QTRY_COMPARE(form.size(), QSize(640, 380));
    QSignalSpy closed(&form, &TReklamasjonform::Closed);

    QMenu *menu = openMenu(form, 0);
    QVERIFY(menu);
    clickItem(menu, form.Avslutt1);

    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(closed.count(), 1);
    // The window's own area is stored, inside the frame that was moved to 37, 41.
    const QMap<QString, QString> stored = readPlacement();
    QCOMPARE(stored.value("Left"), QString::number(form.geometry().x()));
    QCOMPARE(stored.value("Top"), QString::number(form.geometry().y()));
    // Takes the frame's left border off the stored value to get back to the position given to
    // move(). With a border of 8 pixels, for example, Left is stored as 45, and 45 - 8 = 37. The
    // next check does the same with the title bar and the top.
    QCOMPARE(stored.value("Left").toInt() - (form.geometry().x() - form.frameGeometry().x()), 37);
    QCOMPARE(stored.value("Top").toInt() - (form.geometry().y() - form.frameGeometry().y()), 41);
    // Checked as a range: the width may be up to 20 pixels more than the 640 asked for and the
    // height up to 60 more than 380, but neither may be less.
    QVERIFY2(stored.value("Width").toInt() >= 640 && stored.value("Width").toInt() <= 660,
             qPrintable(stored.value("Width")));
    QVERIFY2(stored.value("Height").toInt() >= 380 && stored.value("Height").toInt() <= 440,
             qPrintable(stored.value("Height")));
    // Needed beside the next check, since value() gives an empty string for a missing key too.
    QVERIFY(stored.contains("Diverse"));
    QCOMPARE(stored.value("Diverse"), QString());
}

// The stored numbers differ from the place the form is moved to, so a save on closing would show:
// Left would no longer be 11.
void FrameTest::stoppingProgramKeepsStoredPlacement()
{
    writePlacement(11, 12, 313, 414, QString());
    TReklamasjonform form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.move(90, 95);
    QSignalSpy closed(&form, &TReklamasjonform::Closed);

    SetProgramEnding(true);
    form.close();
    // The flag outlives the form, so it is cleared before the checks. A failed check returns at
    // once and would otherwise leave it set for the tests that follow.
    SetProgramEnding(false);

    QVERIFY(!form.isVisible());
    QCOMPARE(closed.count(), 1); // the program still ends with its main window
    const QMap<QString, QString> stored = readPlacement();
    QCOMPARE(stored.value("Left"), QStringLiteral("11"));
    QCOMPARE(stored.value("Top"), QStringLiteral("12"));
    QCOMPARE(stored.value("Height"), QStringLiteral("313"));
    QCOMPARE(stored.value("Width"), QStringLiteral("414"));
}

void FrameTest::showRestoresPlacement_data()
{
    QTest::addColumn<QRect>("stored"); // Left, Top, Width, Height as stored
    QTest::addColumn<QRect>("exact");  // expected own area; null: only inside the screen
    QTest::newRow("on screen") << QRect(20, 30, 500, 350) << QRect(20, 30, 500, 350);
    QTest::newRow("beyond the screen") << QRect(5000, 4000, 600, 300) << QRect();
    // Both too far right and wider than the form may be, so the position and the width must both
    // be corrected.
    QTest::newRow("from a wider screen") << QRect(5000, 10, 1200, 300) << QRect();
}

void FrameTest::showRestoresPlacement()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, exact);
    // The height goes first here: the row "on screen" stores Height 350 and Width 500.
    writePlacement(stored.x(), stored.y(), stored.height(), stored.width(), QString());
    TReklamasjonform form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QRect screen = form.screen()->geometry();
    // A null rectangle marks the rows whose final place depends on the screen the test runs on.
    // For those only the rules below are checked.
    if (!exact.isNull()) {
        QCOMPARE(form.geometry(), exact);
        return;
    }
    // Pulled back so that the whole window, its frame included, lies on the screen.
    const QRect placed = form.frameGeometry();
    QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                     .arg(placed.x()).arg(placed.y())
                                                     .arg(placed.width()).arg(placed.height())
                                                     .arg(screen.width()).arg(screen.height())));
    QVERIFY(form.width() <= TReklamasjonform::MaxClientWidth);
}

void FrameTest::everyNavigatorShowsItsHints_data()
{
    // The rows carry functions instead of windows, because the rows are all collected before the
    // first one is run. Each window is thus built inside its own test run, which also owns and
    // deletes it.
    QTest::addColumn<std::function<QWidget *()>>("make");
    QTest::addColumn<QString>("navigator");
    QTest::newRow("list") << std::function<QWidget *()>([] { return new TReklamasjonform; })
                          << QStringLiteral("DBNavigator1");
    QTest::newRow("record window") << std::function<QWidget *()>([] { return new Trekldata(nullptr); })
                                   << QStringLiteral("DBNavigator1");
}

void FrameTest::everyNavigatorShowsItsHints()
{
    QFETCH(std::function<QWidget *()>, make);
    QFETCH(QString, navigator);
    std::unique_ptr<QWidget> window(make());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *nav = window->findChild<DBNavigator *>(navigator);
    QVERIFY(nav);
    // In the order of the button numbers. One text is collected for each button, so a new button
    // needs its hint added here at the same position.
    const QStringList expected = {"Første", "Forrige", "Neste", "Siste", "Ny", "Slett", "Rediger", "Lagre",
                                  "Avbryt redigering", "Oppfrisk"};
    QStringList shown;
    for (int i = 0; i < DBNavigator::ButtonCount; ++i) {
        // What the pointer resting on the button asks for.
        QToolButton *button = nav->Button(DBNavigator::NavigateBtn(i));
        const QPoint at = button->rect().center();
        // Sent straight to the button, so the test neither moves the pointer nor waits for the
        // hover delay.
        QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &help);
        // An empty entry stands in when no tip is up, so the later texts keep their positions and
        // a mismatch points to the right button.
        shown << (QToolTip::isVisible() ? QToolTip::text() : QString());
        QToolTip::hideText();
    }
    QCOMPARE(shown, expected);
}

QTEST_MAIN(FrameTest)
#include "wtest_treklamasjonform.moc"
