// The progress window: shown without waiting, painted at once while the caller works, and
// Esc (without Shift, Ctrl or Alt) asking the running operation to stop.
#include "dialogs.h"
#include "tvisprosessform.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// What the window shows on the screen right now, without a turn of the event loop.
QImage onScreen(QWidget *w)
{
    return w->screen()->grabWindow(w->winId()).toImage();
}

void postClick(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

void postKey(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, mods));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, mods));
}

} // namespace

class ProgressTest : public QObject
{
    Q_OBJECT

    QWidget *owner = nullptr;

private slots:
    void initTestCase()
    {
        owner = new QWidget;
        owner->setGeometry(100, 80, 900, 600);
        owner->show();
        owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(owner));
    }

    void cleanupTestCase() { delete owner; }

    void cleanup() { CloseProgress(); }

    void showsWithoutWaitingAndPaintsAtOnce()
    {
        ShowProgress(QStringLiteral("Kobler til server, vent ......"));
        QPointer<TVisProsessForm> f = VisProsessForm;
        QVERIFY(f);
        QVERIFY(f->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(f->windowTitle(), QStringLiteral("Kobler til server, vent ......"));
        QCOMPARE(f->size(), QSize(469, 98));
        QCOMPARE(f->Shape->value(), 0);
        QCOMPARE(f->Shape->minimum(), 0);
        QCOMPARE(f->Shape->maximum(), 100);
        QCOMPARE(f->VisLabel->geometry().topLeft(), QPoint(8, 16));
        QCOMPARE(f->VisLabel->width(), 449);
        QVERIFY(!(f->windowFlags() & Qt::WindowCloseButtonHint));
        // Centred on the window the user works in.
        QVERIFY((f->frameGeometry().center() - owner->frameGeometry().center()).manhattanLength() <= 1);

        // Each step shows on the screen while the caller keeps working.
        SetProgressText(QStringLiteral("Kobler til"));
        const QImage first = onScreen(f);
        SetProgressText(QStringLiteral("Åpner tabeller: reklamasjon, Lever, ansatt"));
        QCOMPARE(f->VisLabel->text(), QStringLiteral("Åpner tabeller: reklamasjon, Lever, ansatt"));
        const QImage second = onScreen(f);
        QVERIFY(first != second);
        SetProgressPosition(60);
        QCOMPARE(f->Shape->value(), 60);
        QVERIFY(onScreen(f) != second);
        SetProgressPosition(250);
        QCOMPARE(f->Shape->value(), 100);

        // Only the operation closes it.
        QVERIFY(!f->close());
        QVERIFY(f->isVisible());
        CloseProgress();
        QVERIFY(f.isNull());
        QVERIFY(VisProsessForm.isNull());
        // Nothing to do without a window.
        SetProgressText(QStringLiteral("etter"));
        SetProgressPosition(10);
    }

    void escAborts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<bool>("aborts");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Esc on the keypad") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        QTest::newRow("Shift+Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("Alt+Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Q") << int(Qt::Key_Q) << Qt::KeyboardModifiers() << false;
    }

    void escAborts()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(bool, aborts);
        ShowProgress(QStringLiteral("Eksporterer"));
        QSignalSpy spy(VisProsessForm.data(), &TVisProsessForm::aborted);
        QVERIFY(!ProgressAborted());
        QTest::keyClick(VisProsessForm, Qt::Key(key), mods);
        QCOMPARE(ProgressAborted(), aborts);
        QCOMPARE(spy.count(), aborts ? 1 : 0);
        // Silent: no message, and the window waits for the operation to close it.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(VisProsessForm && VisProsessForm->isVisible());
        // Pressing it again asks nothing new.
        QTest::keyClick(VisProsessForm, Qt::Key(key), mods);
        QCOMPARE(spy.count(), aborts ? 1 : 0);
    }

    void operationMayCloseFromTheAbortSignal()
    {
        ShowProgress(QStringLiteral("Henter fil"));
        QPointer<TVisProsessForm> f = VisProsessForm;
        connect(f, &TVisProsessForm::aborted, this, [] { CloseProgress(); });
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(VisProsessForm.isNull());
        QVERIFY(ProgressAborted());
        // Released once its key handling is over.
        QVERIFY(f && !f->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.isNull());

        // The same from a key that arrives while the operation asks.
        ShowProgress(QStringLiteral("Henter fil"));
        f = VisProsessForm;
        connect(f, &TVisProsessForm::aborted, this, [] { CloseProgress(); });
        postKey(f, Qt::Key_Escape);
        QVERIFY(ProgressAborted());
        QVERIFY(VisProsessForm.isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.isNull());
    }

    void nextOperationStartsAfresh()
    {
        ShowProgress(QStringLiteral("Første"));
        QPointer<TVisProsessForm> first = VisProsessForm;
        QTest::keyClick(VisProsessForm, Qt::Key_Escape);
        QVERIFY(ProgressAborted());
        // A new operation replaces a window left open.
        ShowProgress(QStringLiteral("Andre"));
        QVERIFY(first.isNull());
        QCOMPARE(VisProsessForm->windowTitle(), QStringLiteral("Andre"));
        QCOMPARE(VisProsessForm->Shape->value(), 0);
        QVERIFY(!ProgressAborted());
    }

    void longOperationSeesEscBetweenSteps()
    {
        QPushButton other(QStringLiteral("Avslutt"));
        other.setGeometry(10, 10, 120, 30);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QSignalSpy clicks(&other, &QPushButton::clicked);

        ShowProgress(QStringLiteral("Eksporterer tabell"));
        int step = 0;
        for (; step < 100; ++step) {
            SetProgressPosition(step);
            if (step == 30) {
                // The user clicks another window, then presses Esc, while the work goes on.
                postClick(&other);
                postKey(VisProsessForm, Qt::Key_Escape);
            }
            if (ProgressAborted())
                break;
        }
        QCOMPARE(step, 30);
        QCOMPARE(clicks.count(), 0);
        CloseProgress();

        // Once the operation is over the other window answers again.
        QTest::mouseClick(&other, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        postClick(&other);
        QCoreApplication::processEvents();
        QCOMPARE(clicks.count(), 2);
    }
};

QTEST_MAIN(ProgressTest)
#include "wtest_dialogs_progress.moc"
