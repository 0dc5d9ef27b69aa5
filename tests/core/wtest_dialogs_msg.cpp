// The message window in its four modes and the search window built on it, driven with real
// clicks and keys.
#include "dialogdriver.h"

#include "cp1252.h"
#include "dialogs.h"
#include "log.h"
#include "settings.h"
#include "tmsgform.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Shows the message window in modes 0 to 3 and as a search window, and answers it with clicks and
// keys from a DialogDriver lambda armed before the blocking call. The small helpers press buttons,
// list the visible ones and make texts too wide for the window. Settings and log are set up once
// in a temporary folder, and the log tests compare the file before and after a message.
// MsgFormInstance gives a window that is used again from call to call, so field text, check boxes
// and captions can carry over; tests that depend on them set them first.
QPushButton *button(TMsgForm *f, const QString &name)
{
    if (name == QLatin1String("JaKnapp"))
        return f->JaKnapp;
    if (name == QLatin1String("OkKnapp"))
        return f->OkKnapp;
    // Names other than the two above end up at Nei, so data rows must spell the object names
    // exactly.
    return f->NeiKnapp;
}

// Closes the window the way a user would: a button click, Esc, or Enter in the field.
void closeWith(TMsgForm *f, const QString &how)
{
    // Esc goes to the form but Enter goes to the edit field, so "Enter" suits only the input mode
    // and the search window, where that field shows.
    if (how == QLatin1String("Esc"))
        QTest::keyClick(f, Qt::Key_Escape);
    else if (how == QLatin1String("Enter"))
        QTest::keyClick(f->LetStr, Qt::Key_Return);
    else
        QTest::mouseClick(button(f, how), Qt::LeftButton);
}

// Must be called while the window is up, since isVisible is false for the children of a hidden
// form. The names come in the fixed order Ja, Ok, Nei, and expected lists have to follow it.
QStringList visibleButtons(TMsgForm *f)
{
    QStringList names;
    for (QPushButton *b : {f->JaKnapp, f->OkKnapp, f->NeiKnapp})
        if (b->isVisible())
            names << b->objectName();
    return names;
}

// A text that is wider than `limit` pixels in the label's font.
QString widerThan(const QLabel *label, int limit)
{
    // Measured in the label's own font, so the result passes the limit whatever font the machine
    // has. If the first word is already wide enough it is returned alone.
    QString text = QStringLiteral("Reklamasjonen");
    while (label->fontMetrics().horizontalAdvance(text) <= limit)
        text += QStringLiteral(" ble ikke lagret");
    return text;
}

} // namespace

// The fixture keeps its settings and log in a temporary folder that lives as long as the test
// object, so all slots work on the same log file and compare with what it held before.
class MsgWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir appData;
    // Filled in at the end of initTestCase, when settings and log switch are in place; logBytes
    // depends on it.
    QString logPath;
    // The working folder from before the tests, put back in cleanupTestCase so that the process
    // does not stand in the temporary folder when that is removed.
    QString oldCwd;

    // Reads the whole log anew at each call. A file that can't be opened counts as empty, so a log
    // not yet created gives a starting size of 0.
    QByteArray logBytes() const
    {
        QFile f(logPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(appData.isValid());
        // The environment and the working folder are changed before the store is reset and
        // started, so that start-up meets the temporary folder and not the user's own.
        qputenv("APPDATA", appData.path().toLocal8Bit());
        // Start-up takes a VARNHOLT.INI lying in the working folder: work in our own.
        oldCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(appData.path()));
        ResetSettingsStore();
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        // The log tests count lines, so logging must be on before the first message is shown.
        SetLogSwitch(true);
        // This name appears in brackets in the error lines. Its Å lies outside ASCII, so those
        // lines also test the character conversion of the log.
        WriteSetting(QStringLiteral("Brukernavn"), QStringLiteral("ÅSE"));
        logPath = LogFileName();
        QVERIFY(!logPath.isEmpty());
    }

    void cleanupTestCase()
    {
        // The store is dropped while the temporary folder still exists; the folder goes later,
        // with the appData member.
        ResetSettingsStore();
        QDir::setCurrent(oldCwd);
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("buttons");
        const QStringList jaNei{QStringLiteral("JaKnapp"), QStringLiteral("NeiKnapp")};
        const QStringList ok{QStringLiteral("OkKnapp")};
        const QString melding = QStringLiteral("Melding...");
        // The number is the mode handed to ShowMessageWindow: 0 asks, 1 informs, 2 takes input and
        // 3 reports an error. The expected buttons are listed in the order visibleButtons returns
        // them.
        QTest::newRow("question Ja") << 0 << "JaKnapp" << true << melding << jaNei;
        QTest::newRow("question Nei") << 0 << "NeiKnapp" << false << melding << jaNei;
        QTest::newRow("question Esc") << 0 << "Esc" << false << melding << jaNei;
        QTest::newRow("information Ok") << 1 << "OkKnapp" << true << melding << ok;
        // Esc gives false even where Ok is the only button, so a caller can tell the two ways out
        // apart.
        QTest::newRow("information Esc") << 1 << "Esc" << false << melding << ok;
        QTest::newRow("input Ja") << 2 << "JaKnapp" << true << melding << jaNei;
        QTest::newRow("input Enter") << 2 << "Enter" << true << melding << jaNei;
        QTest::newRow("input Esc") << 2 << "Esc" << false << melding << jaNei;
        QTest::newRow("error Ok") << 3 << "OkKnapp" << true << QStringLiteral("Feilmelding...") << ok;
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, how);
        QFETCH(bool, expected);
        QFETCH(QString, caption);
        QFETCH(QStringList, buttons);

        DialogDriver driver;
        driver.whenModal([&](QWidget *w) {
            auto *f = qobject_cast<TMsgForm *>(w);
            QVERIFY(f);
            QCOMPARE(f->windowTitle(), caption);
            QCOMPARE(f->width(), 202);
            QCOMPARE(visibleButtons(f), buttons);
            QCOMPARE(f->JaKnapp->text(), QStringLiteral("Ja"));
            QCOMPARE(f->NeiKnapp->text(), QStringLiteral("Nei"));
            QCOMPARE(f->OkKnapp->text(), QStringLiteral("Ok"));
            // Ok in the middle, Ja and Nei 15 pixels either side of it.
            QCOMPARE(f->OkKnapp->x() + f->OkKnapp->width() / 2, 101);
            // The middle of a 202 pixel window is 101, so Ja ends at 86 and Nei starts at 116. The
            // positions are checked in every mode, also for buttons that are hidden there.
            QCOMPARE(f->JaKnapp->x() + f->JaKnapp->width(), 101 - 15);
            QCOMPARE(f->NeiKnapp->x(), 101 + 15);
            QVERIFY(f->FeilMsg->isVisible() && f->Msg1->isVisible());
            QCOMPARE(f->FeilMsg->text(), QStringLiteral("Lagret"));
            QCOMPARE(f->Msg1->text(), QStringLiteral("Post 12"));
            // In input mode line 3 is the default answer in the field, not a label.
            QCOMPARE(f->Msg2->isVisible(), mode != 2);
            // The third text is "ok" in each row; only mode 2 moves it from the label to the
            // field.
            QCOMPARE(f->LetStr->isVisible(), mode == 2);
            if (mode == 2) {
                QCOMPARE(f->LetStr->text(), QStringLiteral("ok"));
                QCOMPARE(f->LetStr->y(), 50);
                QCOMPARE(f->LetStr->width(), 202 - 21);
                QCOMPARE(f->focusWidget(), f->LetStr);
            }
            // These belong to the search window and must stay hidden in the message modes.
            QVERIFY(!f->LetLabel->isVisible() && !f->Hurtig->isVisible() && !f->FraStart->isVisible());
            // The heading and lines are centred.
            for (QLabel *l : {f->FeilMsg, f->Msg1, f->Msg2})
                QCOMPARE(l->x(), (202 - l->width()) / 2);
            closeWith(f, how);
        });
        const bool result = ShowMessageWindow(QStringLiteral("Lagret"), QStringLiteral("Post 12"),
                                              QStringLiteral("ok"), mode);
        // The checks above count only if the lambda really ran, so this comes before the answer is
        // judged.
        QVERIFY(driver.ran);
        QVERIFY(!driver.leftOpen);
        QCOMPARE(result, expected);
        // The window is hidden and not destroyed, which is why MsgForm can still be read here.
        QVERIFY(!MsgForm->isVisible());
    }

    void wideLineWidensWindow_data()
    {
        // The index picks both the label and the text to be made wide: 0 is the heading, 1 the
        // second line and 2 the third.
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("mode");
        QTest::newRow("heading, information") << 0 << 1;
        QTest::newRow("line 2, question") << 1 << 0;
        QTest::newRow("line 3, error") << 2 << 3;
    }

    void wideLineWidensWindow()
    {
        QFETCH(int, line);
        QFETCH(int, mode);
        // Fetched before anything is shown, because the label's font is needed to build the text.
        // The call below must then use this same window, or the measurements would be of another
        // one.
        TMsgForm *f = MsgFormInstance();
        QLabel *label = QList<QLabel *>{f->FeilMsg, f->Msg1, f->Msg2}.at(line);
        QStringList texts{QStringLiteral("Feil"), QStringLiteral("kort"), QStringLiteral("x")};
        texts[line] = widerThan(label, 182);

        DialogDriver driver;
        driver.whenModal([&](QWidget *) {
            const int lw = label->width();
            QVERIFY(lw > 182);
            // The whole text shows, and the window is 30 pixels wider than it.
            QVERIFY(lw >= label->fontMetrics().horizontalAdvance(texts[line]));
            // A label 200 pixels wide gives a window of 230 with 15 pixels on each side; half is
            // 115, so Nei starts at 130.
            QCOMPARE(f->width(), lw + 30);
            QCOMPARE(label->x(), 15);
            const int half = f->width() / 2;
            QCOMPARE(f->OkKnapp->x(), half - f->OkKnapp->width() / 2);
            QCOMPARE(f->NeiKnapp->x(), half + 15);
            // Hidden buttons are checked too, since the layout places all three whatever the mode.
            for (QPushButton *b : {f->JaKnapp, f->OkKnapp, f->NeiKnapp})
                QVERIFY(f->rect().contains(b->geometry()));
            // Mode 0 shows Ja and Nei while the other two modes in the table show only Ok, so the
            // button to click depends on the mode.
            closeWith(f, mode == 0 ? QStringLiteral("JaKnapp") : QStringLiteral("OkKnapp"));
        });
        QVERIFY(ShowMessageWindow(texts[0], texts[1], texts[2], mode));
        QVERIFY(driver.ran && !driver.leftOpen);
    }

    void inputKeepsTypedTextWhateverTheAnswer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Ja") << "JaKnapp" << true;
        QTest::newRow("Nei") << "NeiKnapp" << false;
        QTest::newRow("Esc") << "Esc" << false;
    }

    void inputKeepsTypedTextWhateverTheAnswer()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        // A search before switches the field to capitals; input must not keep that.
        QVERIFY(SearchDialog(true));
        // A value the test never types, so a call that fails to store the new text can't pass on
        // what was there before.
        LastInputText = QStringLiteral("gammelt");

        DialogDriver driver;
        driver.whenModal([&](QWidget *w) {
            auto *f = static_cast<TMsgForm *>(w);
            QCOMPARE(f->LetStr->text(), QStringLiteral("1000"));
            // The default answer is selected, so typing replaces it.
            QTest::keyClicks(f->LetStr, QStringLiteral("12001a"));
            // The small a must survive, which it would not if the field still turned letters into
            // capitals after the search above.
            QCOMPARE(f->LetStr->text(), QStringLiteral("12001a"));
            closeWith(f, how);
        });
        const bool result = ShowMessageWindow(QStringLiteral("Startnummer"),
                                              QStringLiteral("Første nummer i serien:"),
                                              QStringLiteral("1000"), MsgInput);
        QVERIFY(driver.ran && !driver.leftOpen);
        QCOMPARE(result, expected);
        // The typed text is stored after Nei and Esc as well, so a caller has to look at the
        // returned answer before using it.
        QCOMPARE(LastInputText, QStringLiteral("12001a"));
    }

    void longTextsAreCutTo255()
    {
        const QString longText(300, QLatin1Char('x'));
        DialogDriver driver;
        driver.whenModal([&](QWidget *w) {
            auto *f = static_cast<TMsgForm *>(w);
            // Both the heading and the default answer are given with 300 characters, and each must
            // be cut on its own.
            QCOMPARE(f->FeilMsg->text().size(), 255);
            QCOMPARE(f->LetStr->text().size(), 255);
            // The field takes no more than 255 characters either.
            f->LetStr->end(false);
            // The cursor was moved to the end without a selection, so the keys would be added to
            // the text and not replace it. An unchanged text therefore shows that the limit
            // stopped them.
            QTest::keyClicks(f->LetStr, QStringLiteral("yyy"));
            QCOMPARE(f->LetStr->text(), longText.left(255));
            closeWith(f, QStringLiteral("JaKnapp"));
        });
        QVERIFY(ShowMessageWindow(longText, QString(), longText, MsgInput));
        QVERIFY(driver.ran && !driver.leftOpen);
        QCOMPARE(LastInputText, longText.left(255));
    }

    void errorModeLogsWhateverTheButton()
    {
        // Earlier messages may have been logged already, so only what comes after this point is
        // counted.
        const QByteArray before = logBytes();
        // Two messages, one closed with Ok and one with Esc, must give two lines: the logging does
        // not depend on the answer.
        for (const QString &how : {QStringLiteral("OkKnapp"), QStringLiteral("Esc")}) {
            DialogDriver driver;
            driver.whenModal([&](QWidget *w) { closeWith(static_cast<TMsgForm *>(w), how); });
            ShowMessageWindow(QStringLiteral("Feil med tabell"), QStringLiteral("Kontakt system ansvarlig"),
                              QStringLiteral("Lever"), MsgError);
            QVERIFY(driver.ran && !driver.leftOpen);
        }
        // Cuts off the bytes that were there before and decodes the rest as code page 1252, so
        // that Å compares as one character.
        const QString added = fromCp1252(logBytes().mid(before.size()));
        // Lines end in CR LF, which leaves an empty piece after the last one; skipping empty parts
        // keeps the count at 2.
        const QStringList lines = added.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines)
            QVERIFY2(line.endsWith(QStringLiteral(
                         " FEILMELDING (ÅSE): Feil med tabell Kontakt system ansvarlig Lever")),
                     qPrintable(line));
    }

    void otherModesLogNothing()
    {
        const QByteArray before = logBytes();
        // The three modes other than error. Esc closes each of them, so one way out serves the
        // whole loop.
        for (int mode : {0, 1, 2}) {
            DialogDriver driver;
            driver.whenModal([&](QWidget *w) { closeWith(static_cast<TMsgForm *>(w), QStringLiteral("Esc")); });
            ShowMessageWindow(QStringLiteral("Feil med tabell"), QStringLiteral("b"), QStringLiteral("c"), mode);
            QVERIFY(driver.ran && !driver.leftOpen);
        }
        // Comparing the whole file also catches a change to older lines, not just an added one.
        QCOMPARE(logBytes(), before);
    }

    void messageDuringAMessageGetsItsOwnWindow()
    {
        // Starts as true because the inner message is closed with Esc; the false checked at the
        // end must then come from that call.
        bool inner = true;
        DialogDriver outer;
        outer.whenModal([&](QWidget *w) {
            auto *first = static_cast<TMsgForm *>(w);
            DialogDriver second;
            // The second driver is armed inside the first one's lambda, while the first window is
            // still waiting for its answer.
            second.whenModal([&](QWidget *v) {
                auto *f = qobject_cast<TMsgForm *>(v);
                // If the shared window were used again here, the new text would overwrite the
                // question that is still open.
                QVERIFY(f && f != first);
                QCOMPARE(f->FeilMsg->text(), QStringLiteral("Tidsavbrudd"));
                QCOMPARE(f->windowTitle(), QStringLiteral("Feilmelding..."));
                closeWith(f, QStringLiteral("Esc"));
            });
            // Returns only when the inner window is closed, all within the outer lambda, so the
            // first window can be inspected right after it.
            inner = ShowMessageWindow(QStringLiteral("Tidsavbrudd"), QString(), QString(), MsgError);
            QVERIFY(second.ran && !second.leftOpen);
            // The first question is still there as it was.
            QVERIFY(first->isVisible());
            QCOMPARE(first->FeilMsg->text(), QStringLiteral("Lagre endringer?"));
            QCOMPARE(first->windowTitle(), QStringLiteral("Melding..."));
            closeWith(first, QStringLiteral("JaKnapp"));
        });
        QVERIFY(ShowMessageWindow(QStringLiteral("Lagre endringer?"), QString(), QString(), MsgQuestion));
        QVERIFY(outer.ran && !outer.leftOpen);
        // The outer call gave true and the inner one false, so the two answers were not mixed up.
        QVERIFY(!inner);
    }

    void searchWindowKeepsItsStateBetweenCalls()
    {
        TMsgForm *f = MsgFormInstance();
        // The window is shared with the other tests, so the field and both check boxes are set to
        // known values first. FraStart is ticked because the search must open with it as it was
        // left.
        f->LetStr->clear();
        f->Hurtig->setChecked(false);
        f->FraStart->setChecked(true);

        DialogDriver driver;
        driver.whenModal([&](QWidget *) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Søk etter...."));
            // 202 pixels wide, or wider when the font needs it for the check boxes.
            QVERIFY(f->width() >= 202);
            QVERIFY(f->rect().contains(f->FraStart->geometry()));
            QVERIFY(f->FraStart->width() >= f->FraStart->sizeHint().width());
            if (f->width() > 202)
                QCOMPARE(f->FraStart->geometry().right() + 1 + 8, f->width());
            QCOMPARE(f->OkKnapp->isVisible(), false);
            QCOMPARE(f->JaKnapp->x() + f->JaKnapp->width(), f->width() / 2 - 15);
            QCOMPARE(f->NeiKnapp->x(), f->width() / 2 + 15);
            QCOMPARE(f->JaKnapp->text(), QStringLiteral("Søk"));
            QCOMPARE(f->NeiKnapp->text(), QStringLiteral("Avbryt"));
            QCOMPARE(visibleButtons(f), (QStringList{QStringLiteral("JaKnapp"), QStringLiteral("NeiKnapp")}));
            QVERIFY(f->LetLabel->isVisible() && f->Hurtig->isVisible() && f->FraStart->isVisible());
            QCOMPARE(f->LetLabel->text(), QStringLiteral("Søkekriterie"));
            QVERIFY(!f->FeilMsg->isVisible() && !f->Msg1->isVisible() && !f->Msg2->isVisible());
            QCOMPARE(f->LetStr->geometry().topLeft(), QPoint(8, 24));
            QCOMPARE(f->LetStr->width(), 177);
            QCOMPARE(f->focusWidget(), f->LetStr);
            QVERIFY(f->FraStart->isChecked());
            QTest::keyClicks(f->LetStr, QStringLiteral("ås motor"));
            // Typed in small letters and shown in capitals, the Norwegian Å included.
            QCOMPARE(f->LetStr->text(), QStringLiteral("ÅS MOTOR"));
            // Clicks near the left edge at half height, where the box itself is; the middle of a
            // wide check box may lie outside the part that reacts.
            QTest::mouseClick(f->Hurtig, Qt::LeftButton, {}, QPoint(4, f->Hurtig->height() / 2));
            QVERIFY(f->Hurtig->isChecked());
            QTest::mouseClick(f->JaKnapp, Qt::LeftButton);
        });
        QVERIFY(SearchDialog(false));
        QVERIFY(driver.ran && !driver.leftOpen);
        QCOMPARE(f->LetStr->text(), QStringLiteral("ÅS MOTOR"));
        QVERIFY(f->Hurtig->isChecked());

        // Searching on shows nothing and starts from the current record.
        QVERIFY(SearchDialog(true));
        QVERIFY(!f->isVisible());
        QVERIFY(!f->FraStart->isChecked());
        QCOMPARE(f->LetStr->text(), QStringLiteral("ÅS MOTOR"));

        // A message afterwards is a message again.
        DialogDriver message;
        // The same form is shown again, so captions, button texts and visible fields changed by
        // the search must all be set back for the message.
        message.whenModal([&](QWidget *) {
            QCOMPARE(f->JaKnapp->text(), QStringLiteral("Ja"));
            QCOMPARE(f->NeiKnapp->text(), QStringLiteral("Nei"));
            QCOMPARE(f->windowTitle(), QStringLiteral("Melding..."));
            QVERIFY(!f->LetStr->isVisible() && !f->LetLabel->isVisible());
            QVERIFY(!f->Hurtig->isVisible() && !f->FraStart->isVisible());
            QVERIFY(f->FeilMsg->isVisible() && f->Msg1->isVisible() && f->Msg2->isVisible());
            QTest::mouseClick(f->NeiKnapp, Qt::LeftButton);
        });
        QVERIFY(!ShowMessageWindow(QStringLiteral("Slette?"), QStringLiteral("a"), QStringLiteral("b"), MsgQuestion));
        QVERIFY(message.ran && !message.leftOpen);
    }

    void searchAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Søk") << "JaKnapp" << true;
        QTest::newRow("Enter in the field") << "Enter" << true;
        QTest::newRow("Avbryt") << "NeiKnapp" << false;
        QTest::newRow("Esc") << "Esc" << false;
    }

    void searchAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        TMsgForm *f = MsgFormInstance();
        // Put straight into the shared window, where the search is expected to find it as the last
        // criterion.
        f->LetStr->setText(QStringLiteral("NORD"));
        DialogDriver driver;
        driver.whenModal([&](QWidget *) {
            // The last criterion is kept and stays as it is unless typed over.
            QCOMPARE(f->LetStr->text(), QStringLiteral("NORD"));
            // The old criterion is selected, so typing would replace it while a plain Enter
            // searches for it again.
            QCOMPARE(f->LetStr->selectedText(), QStringLiteral("NORD"));
            closeWith(f, how);
        });
        QCOMPARE(SearchDialog(false), expected);
        QVERIFY(driver.ran && !driver.leftOpen);
        // Nothing was typed, so the criterion must be the same after each of the four answers,
        // cancelled ones included.
        QCOMPARE(f->LetStr->text(), QStringLiteral("NORD"));
    }
};

QTEST_MAIN(MsgWindowTest)
#include "wtest_dialogs_msg.moc"
