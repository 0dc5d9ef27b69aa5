// The preview window driven through its popup menu and mouse, under the offscreen platform.
#include "modalwatch.h"
#include "pdftools.h"
#include "printengine.h"
#include "printer.h"
#include "settings.h"
#include "tpaintbox.h"
#include "tprintform.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Runs the preview window, its print engine and the settings store together, and checks each
// through what the others show: the engine's zoom and rotation against the size of the sheet
// widget, the settings against what a form starts with or leaves behind. Qt Test calls init and
// cleanup around each test and each data row, so no test sees the settings of another. Tests write
// settings before they build the engine and the form, and declare the engine first so that it
// outlives the form that points to it. Menu commands mostly go through choose, which works the
// real popup with the mouse.
class TPrintFormTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCurrent;
    QByteArray m_oldAppData;

    // Opens the popup menu with a right click on the sheet and chooses `action` in it (or in
    // its Zoom submenu) with the mouse.
    static void choose(TPrintForm &form, QAction *action)
    {
        // The click only has to land on the sheet; the popup may come up a little later, hence the
        // wait before its geometry is used.
        QTest::mouseClick(form.PaintBox, Qt::RightButton, {}, QPoint(30, 30));
        QTRY_VERIFY(form.PopupMenu1->isVisible());
        QMenu *menu = form.PopupMenu1;
        // An entry of the submenu can't be clicked until the submenu is open, so its parent entry
        // is clicked first and the final click then goes to the submenu instead of the popup.
        if (form.Zoom1->actions().contains(action)) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(form.Zoom1->menuAction()).center());
            QTRY_VERIFY(form.Zoom1->isVisible());
            menu = form.Zoom1;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // Waiting for the popup to go keeps the next right click from landing while the old menu
        // is still up.
        QTRY_VERIFY(!form.PopupMenu1->isVisible());
    }

    // The full screen geometry, not the part left free by panels: the expected zooms for "Hele
    // siden" and "Sidebredde" are worked out from it.
    static QSize screen(const TPrintForm &form) { return form.screen()->geometry().size(); }

private slots:
    // Every test has its own settings files in a scratch folder, which is also the working
    // folder, since the window placement goes through the user's file.
    void init()
    {
        // The folder must exist before the working folder and APPDATA are pointed at it, and the
        // store is reset before the new file is opened so that nothing read earlier carries over.
        m_dir = std::make_unique<QTemporaryDir>();
        m_oldCurrent = QDir::currentPath();
        m_oldAppData = qgetenv("APPDATA");
        QDir::setCurrent(m_dir->path());
        qputenv("APPDATA", QFile::encodeName(m_dir->path()));
        ResetSettingsStore();
        QVERIFY(OpenSettingsFile(m_dir->filePath("VARNHOLT.INI")));
    }
    void cleanup()
    {
        // Goes in the reverse direction: the store lets go first and the working folder is moved
        // back before the scratch folder is deleted, since some platforms refuse to remove a
        // folder in use.
        ResetSettingsStore();
        QDir::setCurrent(m_oldCurrent);
        qputenv("APPDATA", m_oldAppData);
        m_dir.reset();
    }

    void menuHoldsItsItemsInOrder()
    {
        PrintEngine engine;
        TPrintForm form(&engine);
        QCOMPARE(form.windowTitle(), QString("Forhåndsvisning"));
        // The size without any stored placement, as the settings folder is new.
        QCOMPARE(form.size(), QSize(562, 419));
        QStringList items;
        // Separators have no text, so a dash stands for them and their position is compared too.
        for (QAction *a : form.PopupMenu1->actions())
            items << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(items, QStringList({ "Oppdater", "Utskrift", "-", "Zoom", "Roter" }));
        items.clear();
        for (QAction *a : form.Zoom1->actions())
            items << a->text();
        QCOMPARE(items, QStringList({ "Zoom in", "Zoom ut", "Hele siden", "Sidebredde" }));
    }

    void zoomRulesThroughTheMenu()
    {
        PrintEngine engine;
        TPrintForm form(&engine);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QSize s = screen(form);
        QCOMPARE(engine.Zoom(), 5);
        // Zoom counts pixels per millimetre of an A4 sheet: 210 x 5 = 1050 and 297 x 5 = 1485.
        QCOMPARE(form.PaintBox->size(), QSize(1050, 1485));

        // The zoom and rotation expected after the action. Each step starts from the state the one
        // before it left, so rows can't be moved or removed without working out the later ones
        // again.
        struct Step { QAction *action; int zoom; bool rotated; };
        const Step steps[] = {
            { form.Zoomin1, 6, false },
            { form.Zoomin1, 7, false },
            { form.Zoomut1, 6, false },
            { form.Zoomut1, 5, false }, { form.Zoomut1, 4, false }, { form.Zoomut1, 3, false },
            { form.Zoomut1, 2, false }, { form.Zoomut1, 1, false },
            { form.Zoomut1, 1, false }, // not below 1
            { form.Helsiden1, std::max(1, s.height() / 297), false },
            { form.Sidebredde1, std::max(1, s.width() / 210), false },
            { form.Roter1, std::max(1, s.width() / 210), true },
            { form.Helsiden1, std::max(1, s.height() / 210), true },
            { form.Sidebredde1, std::max(1, s.width() / 297), true },
            { form.Zoomin1, std::max(1, s.width() / 297) + 1, true },
            { form.Roter1, std::max(1, s.width() / 297) + 1, false },
        };
        // On a screen of 800 by 800, for example, "Hele siden" gives 800 / 297 = 2 and
        // "Sidebredde" 800 / 210 = 3. "Roter" keeps the zoom at 3 but swaps the sides, after which
        // the same two commands give 3 and 2.
        for (const Step &step : steps) {
            choose(form, step.action);
            QCOMPARE(engine.Zoom(), step.zoom);
            QCOMPARE(engine.Rotated(), step.rotated);
            const QSize sheet = step.rotated ? QSize(297, 210) : QSize(210, 297);
            QCOMPARE(form.PaintBox->size(), sheet * step.zoom);
            if (step.action == form.Roter1)
                QCOMPARE(ReadSetting("RotatedView"), QString(step.rotated ? "1" : "0"));
        }
        // Zooming in has no upper bound.
        for (int i = 0; i < 20; ++i)
            form.Zoomin1Click();
        // The last fitted zoom, plus one from the "Zoom in" step in the table and twenty from the
        // loop.
        QCOMPARE(engine.Zoom(), std::max(1, s.width() / 297) + 21);
    }

    void zoomAndRotationComeFromTheSettingsAndZoomGoesBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("zoom");
        // A null string means that the key is not written at all, which differs from writing an
        // empty value. Anything that isn't a positive number ends at the default of 5.
        QTest::newRow("absent") << QString() << 5;
        QTest::newRow("zero") << "0" << 5;
        QTest::newRow("negative") << "-3" << 5;
        QTest::newRow("seven") << "7" << 7;
        QTest::newRow("text") << "stor" << 5;
    }
    void zoomAndRotationComeFromTheSettingsAndZoomGoesBack()
    {
        QFETCH(QString, stored);
        QFETCH(int, zoom);
        if (!stored.isNull())
            WriteSetting("PreViewZoom", stored);
        // The row with zoom 7 doubles as the rotated case; the others start upright.
        WriteSettingBool("RotatedView", zoom == 7);
        PrintEngine engine;
        {
            // The inner block ends the form's life before the stored zoom is read back. With "7"
            // stored, the sheet is 2079 by 1470, and one zoom in leaves 8 in the settings.
            TPrintForm form(&engine);
            QCOMPARE(engine.Zoom(), zoom);
            QCOMPARE(engine.Rotated(), zoom == 7);
            form.show();
            QCOMPARE(form.PaintBox->size(), (zoom == 7 ? QSize(297, 210) : QSize(210, 297)) * zoom);
            form.Zoomin1Click();
        }
        QCOMPARE(ReadSettingInt("PreViewZoom"), zoom + 1);
    }

    void placementIsKeptUnderItsWindowKey()
    {
        PrintEngine engine;
        {
            // The placement has to be stored by the time this form is gone, since the second form
            // is built to pick it up.
            TPrintForm form(&engine);
            form.setGeometry(40, 50, 700, 520);
        }
        TPrintForm again(&engine);
        QCOMPARE(again.size(), QSize(700, 520));
        QCOMPARE(again.pos(), QPoint(40, 50));
        // The reading functions name neither file nor section, so both are chosen first and put
        // back afterwards.
        QVERIFY(OpenUserSettings());
        SelectSettingsSection("VINDU-UTSKRIFTFORM");
        QCOMPARE(ReadSettingInt("Width"), 700);
        ResetSettingsSection();
        QVERIFY(OpenMainSettings());
    }

    void sheetIsCentredWhenTheWindowIsWider()
    {
        WriteSettingInt("PreViewZoom", 1);
        PrintEngine engine;
        TPrintForm form(&engine);
        form.resize(800, 500);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Measured on the viewport, since the frame and scroll bars take their share of the
        // window's width.
        const int client = form.findChild<QScrollArea *>()->viewport()->width();
        // The centring check means something only if there is room left beside a sheet of 210
        // pixels.
        QVERIFY(client > 210);
        QCOMPARE(form.PaintBox->x(), (client - 210) / 2);
        QCOMPARE(form.PaintBox->y(), 0);
        // A page wider than the window starts at the left edge.
        while (form.PaintBox->width() <= client)
            form.Zoomin1Click();
        // With a viewport of 800, the loop stops at zoom 4, where the sheet is 840 wide; the
        // position must stop at 0 and not go negative.
        QCOMPARE(form.PaintBox->x(), 0);
        // The sheet follows the window's width.
        while (engine.Zoom() > 1)
            form.Zoomut1Click();
        form.resize(600, 500);
        // Read again because the resize changed it; a viewport of 600 would put the sheet at (600
        // - 210) / 2 = 195.
        const int narrower = form.findChild<QScrollArea *>()->viewport()->width();
        QCOMPARE(form.PaintBox->x(), (narrower - 210) / 2);
    }

    void rotationSetElsewhereTurnsThePreviewAtOnce()
    {
        PrintEngine engine;
        TPrintForm form(&engine);
        form.show();
        engine.SetRotated(true);
        // No events are processed in between, so the sheet must be resized within the SetRotated
        // call itself.
        QCOMPARE(form.PaintBox->size(), QSize(1485, 1050));
        QVERIFY(ReadSetting("RotatedView").isEmpty()); // saved only by the one who turned it
    }

    void leftClickGoesToTheClickRoutineFromTheMarginCorner()
    {
        WriteSettingInt("Skriver_VenstreMarg", 10);
        WriteSettingInt("Skriver_ToppMarg", 20);
        PrintEngine engine;
        int paints = 0;
        engine.PageRoutine = [&] { ++paints; };
        QList<QList<int>> clicks;
        engine.ClickRoutine = [&](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
            clicks.append({ int(b), int(m), x, y });
        };
        TPrintForm form(&engine);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The first paint must be over before the count is taken, or it could pass for the repaint
        // that the click causes.
        QTRY_VERIFY(paints > 0);

        const int before = paints;
        QTest::mouseClick(form.PaintBox, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 400));
        QCOMPARE(clicks.size(), 1);
        // At zoom 5 the margins of 10 and 20 mm are 50 and 100 pixels, so 300, 400 becomes 250,
        // 300. The result stays in pixels.
        QCOMPARE(clicks[0], QList<int>({ int(Qt::LeftButton), int(Qt::ShiftModifier), 250, 300 }));
        QTRY_VERIFY(paints > before); // and the sheet is drawn again

        QTest::mouseClick(form.PaintBox, Qt::MiddleButton, {}, QPoint(300, 400));
        QTest::mouseClick(form.PaintBox, Qt::RightButton, {}, QPoint(300, 400));
        // Still one: the middle and right buttons don't reach the click routine.
        QCOMPARE(clicks.size(), 1);
        QTRY_VERIFY(form.PopupMenu1->isVisible());
        form.PopupMenu1->close();
    }

    void everyRepaintDrawsTheDocumentOnTheSheet()
    {
        WriteSettingInt("Skriver_VenstreMarg", 10);
        WriteSettingInt("Skriver_ToppMarg", 10);
        WriteSettingInt("Skriver_HoyreMarg", 10);
        WriteSettingInt("Skriver_BunnMarg", 10);
        WriteSettingInt("PreViewZoom", 2);
        PrintEngine engine; // draws the test page
        int paints = 0;
        // Counts the paints and still draws the test page, whose frame the pixel checks below look
        // for.
        engine.PageRoutine = [&] { ++paints; engine.TestPage(); };
        TPrintForm form(&engine);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(paints > 0);
        const int before = paints;
        choose(form, form.Oppdater1);
        QTRY_VERIFY(paints > before);

        // The page frame runs along the margins: 10 mm at zoom 2.
        const QImage sheet = form.PaintBox->grab().toImage();
        QCOMPARE(sheet.size(), QSize(420, 594));
        // Dark below 100 and light above 200 leave room for smoothed edges. The frame's left and
        // top lines start at pixel 20; the right and bottom ones are found just inside 420 - 20
        // and 594 - 20, at 399 and 573. Pixels 10 and 410 lie in the margins and must stay light.
        QVERIFY(qGray(sheet.pixel(20, 300)) < 100);
        QVERIFY(qGray(sheet.pixel(10, 300)) > 200);
        QVERIFY(qGray(sheet.pixel(200, 20)) < 100);
        QVERIFY(qGray(sheet.pixel(60, 573)) < 100);
        QVERIFY(qGray(sheet.pixel(399, 300)) < 100);
        QVERIFY(qGray(sheet.pixel(410, 300)) > 200);
    }

    void utskriftPrintsTheDocumentAndKeepsThePreview()
    {
        QTemporaryDir dir;
        PrintEngine engine;
        TPrintForm form(&engine);
        form.show();
        // Portrait, then landscape after "Roter", then portrait again.
        struct { bool turn; QSize page; } prints[] = {
            { false, QSize(595, 842) }, { true, QSize(842, 595) }, { true, QSize(595, 842) },
        };
        int n = 0;
        for (const auto &p : prints) {
            if (p.turn)
                choose(form, form.Roter1);
            const QString pdf = dir.filePath(QString("utskrift%1.pdf").arg(++n));
            // Each print gets a file of its own, so a page count of 1 can't come from an earlier
            // print.
            DirectToPdf(pdf);
            choose(form, form.Utskrift1);
            // Read without waiting, so the print must be finished when choose returns.
            QCOMPARE(pdftools::pages(pdf), 1);
            QCOMPARE(pdftools::pageSize(pdf).toSize(), p.page);
            QVERIFY(pdftools::text(pdf).contains("Test utskrift"));
            QVERIFY(form.isVisible());
            QVERIFY(!engine.Printing());
            // The preview keeps its own sheet after the print.
            QCOMPARE(form.PaintBox->size(), (p.page.width() > p.page.height() ? QSize(297, 210) : QSize(210, 297)) * 5);
        }
    }

    void printDialogOffersAPdfFileWithoutAPrinter()
    {
        // With a printer installed the dialog need not start on the PDF choice, and the file name
        // field would not be a fair check.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine has a printer");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("valgt.pdf");
        Printer().setOutputFileName(QString()); // as at start: no file chosen yet
        Printer().setOutputFormat(QPrinter::PdfFormat);
        // Each dot and slash is expected to become an underscore: "../../" turns into six, and the
        // slash before x into one more.
        PrintEngine::instance().SetJobTitle("Rapport ../../etc/x");
        TPrintForm form; // the program's own preview, whose dialog the print uses
        QCOMPARE(PrintForm, &form);
        form.Engine().PageRoutine = [&form] { form.Engine().TestPage(); };
        form.show();
        QString offered;
        QStringList printers;
        bool dialogSeen = false;
        // Set up before the menu choice, because the dialog blocks inside it until it is closed.
        // Other modal windows are rejected so that the test can't hang.
        modalwatch::Watcher watcher([&](QWidget *w) {
            auto *dialog = qobject_cast<QPrintDialog *>(w);
            if (!dialog) {
                modalwatch::reject(w);
                return;
            }
            dialogSeen = (dialog == form.PrintDialog);
            // "printers" and "filename" are the object names of the fields in Qt's own print
            // dialog. What they hold is copied out and checked after the dialog has closed.
            if (auto *box = dialog->findChild<QComboBox *>("printers"))
                for (int i = 0; i < box->count(); ++i)
                    printers << box->itemText(i);
            auto *file = dialog->findChild<QLineEdit *>("filename");
            if (file) {
                // The offered name must be read before the scratch path replaces it.
                offered = file->text();
                file->setText(pdf);
            }
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            // Without both the field and the button the dialog is rejected, so nothing is printed
            // to a path the test didn't choose.
            if (ok && file)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                dialog->reject();
        });
        choose(form, form.Utskrift1);
        QVERIFY(dialogSeen);
        QVERIFY2(printers.join(',').contains("PDF"), qPrintable(printers.join(',')));
        // The file offered is named after the document, inside the user's folders, and a
        // title cannot lead it elsewhere.
        QCOMPARE(QFileInfo(offered).fileName(), QString("Rapport ______etc_x.pdf"));
        QVERIFY(QFileInfo(offered).absolutePath().startsWith(QDir::homePath()));
        // The print must have gone to the path typed in the dialog, not to the one it offered.
        QCOMPARE(pdftools::pages(pdf), 1);
        QVERIFY(pdftools::text(pdf).contains("Test utskrift"));
    }
};

QTEST_MAIN(TPrintFormTest)
#include "wtest_tprintform.moc"
