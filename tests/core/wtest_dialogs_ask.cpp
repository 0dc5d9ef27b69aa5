// The delete confirmation, the yes/no question with its default answer and the input
// window, driven with real clicks and keys.
#include "dialogdriver.h"

#include "dialogs.h"
#include "tinputform.h"
#include "tjaneiform.h"
#include "tslettedialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Puts up the delete confirmation, the yes/no question and the input window one at a time and
// answers them from inside. Slots ending in _data fill a table, and the slot of the same name runs
// once for each row. A DialogDriver has to be armed before the call under test, because that call
// returns only when its window is answered; the lambda checks the window and then presses a button
// or key. Afterwards the slot compares the returned answer and checks that the lambda ran and no
// window was left open. The input test also shares the global InputForm with the code under test.
class AskTest : public QObject
{
    Q_OBJECT

private slots:
    void askYesNo_data()
    {
        // The text in "how" is what askYesNo branches on; a value other than the first three is
        // handled as Enter.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("O&k") << "OKBtn" << true;
        QTest::newRow("&Avbryt") << "CancelBtn" << false;
        QTest::newRow("Esc") << "Esc" << false;
        // The cancel button has the focus, so Enter alone never deletes.
        QTest::newRow("Enter") << "Enter" << false;
    }

    void askYesNo()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        const QString question = QStringLiteral("vil du slette Østlandet Maskin AS ?");
        DialogDriver driver;
        // A QPointer turns null when its object is destroyed, so it can be read after the call to
        // see whether the dialog is gone.
        QPointer<TSlettedialog> seen;
        driver.whenModal([&](QWidget *w) {
            auto *d = qobject_cast<TSlettedialog *>(w);
            // A failing QVERIFY or QCOMPARE returns from the lambda only: the remaining steps, the
            // click included, are skipped and the slot itself goes on.
            QVERIFY(d);
            seen = d;
            QCOMPARE(d->windowTitle(), QStringLiteral("Slett"));
            QCOMPARE(d->size(), QSize(363, 121));
            QCOMPARE(d->Label1->text(), question);
            QCOMPARE(d->OKBtn->text(), QStringLiteral("O&k"));
            QCOMPARE(d->CancelBtn->text(), QStringLiteral("&Avbryt"));
            QCOMPARE(d->OKBtn->geometry(), QRect(88, 76, 77, 27));
            QCOMPARE(d->CancelBtn->x(), 196);
            QCOMPARE(d->focusWidget(), d->CancelBtn);
            // Without a close box the ways out are the two buttons and the keys, so the table has
            // no "close" row as askJaNei has.
            QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
            if (how == QLatin1String("OKBtn"))
                QTest::mouseClick(d->OKBtn, Qt::LeftButton);
            else if (how == QLatin1String("CancelBtn"))
                QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
            else if (how == QLatin1String("Esc"))
                QTest::keyClick(d, Qt::Key_Escape);
            else
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(AskYesNo(question), expected);
        QVERIFY(driver.ran && !driver.leftOpen);
        // Made for the one question and released after it.
        QVERIFY(seen.isNull());
    }

    void askJaNei_data()
    {
        QTest::addColumn<bool>("defaultAnswer");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("close box keeps no") << false << "close" << false;
        // Closing the window gives back the default, while Esc means no even when the default is
        // yes; the rows keep these two apart.
        QTest::newRow("close box keeps yes") << true << "close" << true;
        QTest::newRow("Ja over no") << false << "JaKnapp" << true;
        QTest::newRow("Ja over yes") << true << "JaKnapp" << true;
        QTest::newRow("Nei over yes") << true << "NeiKnapp" << false;
        QTest::newRow("Esc over yes") << true << "Esc" << false;
        QTest::newRow("Enter takes yes") << true << "Enter" << true;
        QTest::newRow("Enter takes no") << false << "Enter" << false;
    }

    void askJaNei()
    {
        QFETCH(bool, defaultAnswer);
        QFETCH(QString, how);
        QFETCH(bool, expected);
        const QString question = QStringLiteral("Ta med overtid på utskrift?");
        DialogDriver driver;
        QPointer<TJaNeiForm> seen;
        driver.whenModal([&](QWidget *w) {
            auto *f = qobject_cast<TJaNeiForm *>(w);
            QVERIFY(f);
            seen = f;
            QCOMPARE(f->windowTitle(), QStringLiteral("?"));
            QCOMPARE(f->size(), QSize(592, 116));
            QCOMPARE(f->Label1->text(), question);
            QCOMPARE(f->Label1->geometry(), QRect(0, 25, 592, 25));
            QCOMPARE(f->JaKnapp->geometry(), QRect(160, 72, 137, 25));
            QCOMPARE(f->NeiKnapp->geometry(), QRect(328, 72, 137, 25));
            // The default answer's button has the focus.
            QCOMPARE(f->focusWidget(), defaultAnswer ? f->JaKnapp : f->NeiKnapp);
            // The user must be able to answer with the normal pointer, so no override cursor may
            // be in force while the question shows.
            QVERIFY(!QApplication::overrideCursor());
            if (how == QLatin1String("close"))
                f->close(); // what the title-bar button does
            else if (how == QLatin1String("Esc"))
                QTest::keyClick(f, Qt::Key_Escape);
            else if (how == QLatin1String("Enter"))
                QTest::keyClick(f->focusWidget(), Qt::Key_Return);
            else
                QTest::mouseClick(how == QLatin1String("JaKnapp") ? f->JaKnapp : f->NeiKnapp, Qt::LeftButton);
        });
        QCOMPARE(AskJaNei(question, defaultAnswer), expected);
        QVERIFY(driver.ran && !driver.leftOpen);
        QVERIFY(seen.isNull());
    }

    void askJaNeiWidensForALongQuestion()
    {
        QString question = QStringLiteral("En utskrift pågår allerede, vil du avbryte denne ?");
        // Lengthens the question until the text plus 50 pixels no longer fits in 592, that is
        // until it is wider than 542 pixels. Measuring with the form's own font makes this hold on
        // machines with other fonts.
        while (TJaNeiForm().fontMetrics().horizontalAdvance(question) + 50 <= 592)
            question += QStringLiteral(" Den forrige utskriften er ikke ferdig.");
        DialogDriver driver;
        driver.whenModal([&](QWidget *w) {
            auto *f = static_cast<TJaNeiForm *>(w);
            // The window follows the text: one of 600 pixels needs a form 650 wide, and the label
            // takes the full width too.
            const int needed = f->fontMetrics().horizontalAdvance(question) + 50;
            QCOMPARE(f->width(), needed);
            QCOMPARE(f->Label1->width(), needed);
            QTest::mouseClick(f->NeiKnapp, Qt::LeftButton);
        });
        // The default is yes and the click is on Nei, so a false result can only come from the
        // click.
        QVERIFY(!AskJaNei(question, true));
        QVERIFY(driver.ran && !driver.leftOpen);
    }

    void inputWindow_data()
    {
        QTest::addColumn<bool>("startupInstance");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        // The "text" column is what the caller's string holds afterwards: the typed Bergen when
        // accepted, the untouched Oslo when cancelled.
        QTest::addColumn<QString>("text");
        QTest::newRow("O&k") << false << "OKBtn" << true << "Bergen";
        QTest::newRow("Enter") << false << "Enter" << true << "Bergen";
        QTest::newRow("&Avbryt") << false << "CancelBtn" << false << "Oslo";
        QTest::newRow("Esc") << false << "Esc" << false << "Oslo";
        QTest::newRow("start-up instance") << true << "OKBtn" << true << "Bergen";
    }

    void inputWindow()
    {
        QFETCH(bool, startupInstance);
        QFETCH(QString, how);
        QFETCH(bool, expected);
        QFETCH(QString, text);
        std::unique_ptr<TInputForm> own;
        // InputForm only points at the window; "own" keeps it alive until the slot ends. In the
        // other rows InputForm is expected to be null.
        if (startupInstance) {
            own = std::make_unique<TInputForm>();
            InputForm = own.get();
        }
        DialogDriver driver;
        driver.whenModal([&](QWidget *w) {
            auto *f = qobject_cast<TInputForm *>(w);
            QVERIFY(f);
            // With a start-up instance that very window must be shown; without one the window has
            // to be another object than the null InputForm.
            QCOMPARE(f == InputForm, startupInstance);
            QCOMPARE(f->windowTitle(), QStringLiteral("Input:"));
            QCOMPARE(f->Label1->text(), QStringLiteral("Sted:"));
            QCOMPARE(f->Edit1->width(), 337);
            QCOMPARE(f->focusWidget(), f->Edit1);
            QCOMPARE(f->Edit1->text(), QStringLiteral("Oslo"));
            // The field holds Oslo when the typing starts, and the accepted rows expect plain
            // Bergen, so the keys must replace the old text and not add to it.
            QTest::keyClicks(f->Edit1, QStringLiteral("Bergen"));
            if (how == QLatin1String("OKBtn"))
                QTest::mouseClick(f->OKBtn, Qt::LeftButton);
            else if (how == QLatin1String("CancelBtn"))
                QTest::mouseClick(f->CancelBtn, Qt::LeftButton);
            else if (how == QLatin1String("Esc"))
                QTest::keyClick(f, Qt::Key_Escape);
            else
                QTest::keyClick(f->Edit1, Qt::Key_Return);
        });
        // The string goes in as the default and comes back as the result, so it is compared only
        // after the call.
        QString value = QStringLiteral("Oslo");
        QCOMPARE(ShowInputWindow(QStringLiteral("Sted:"), value), expected);
        QVERIFY(driver.ran && !driver.leftOpen);
        QCOMPARE(value, text);
        if (startupInstance) {
            // The start-up instance stays for the next time.
            QVERIFY(!InputForm->isVisible());
            // Cleared while "own" still holds the window, which is destroyed at the end of the
            // slot; a pointer left behind would reach the next row.
            InputForm = nullptr;
        }
    }
};

// Generates main, which creates the application object and runs the private slots. The moc file is
// included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(AskTest)
#include "wtest_dialogs_ask.moc"
