// The calculator driven with real keys and clicks: entries and their tape texts, the sums,
// the other calculation and VAT, the letter keys, min and max, the tape file, the options
// text, a dragged result label, the clipboard, Mini mode and the window's size rules.
#include "tkalkulatorform.h"

#include "cp1252.h"
#include "datawindows.h"
#include "modalwatch.h"
#include "readonlyplace.h"
#include "settings.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// True only if every byte was written. The file is opened without text mode, so line ends are
// stored just as given.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, so a comparison with the expected content
// fails instead of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The options lie in the user settings, so these are opened for the write and the main settings
// put back afterwards. The form opened next then starts with the main settings and no section
// chosen.
void storeOptions(const QString &text)
{
    OpenUserSettings();
    SelectSettingsSection(QStringLiteral("VINDU-KalkulatorForm"));
    WriteSetting(QStringLiteral("Diverse"), text);
    ResetSettingsSection();
    OpenMainSettings();
}

QString storedOptions()
{
    OpenUserSettings();
    SelectSettingsSection(QStringLiteral("VINDU-KalkulatorForm"));
    // Read while the section is still chosen; the steps after it only restore the state that the
    // program expects.
    const QString t = ReadSetting(QStringLiteral("Diverse"));
    ResetSettingsSection();
    OpenMainSettings();
    return t;
}

// Types an entry as a user would. The field is cleared first, because it shows 0 in a new window
// and keeps the text of a refused entry.
void enter(TKalkulatorForm &f, const QString &typed)
{
    f.eInn->clear();
    QTest::keyClicks(f.eInn, typed);
    QTest::keyClick(f.eInn, Qt::Key_Return);
}

// One text for each entry from the top of the tape, which is the newest, with + for ticked and -
// for unticked.
QStringList texts(const TKalkulatorForm &f)
{
    QStringList t;
    for (const TapeEntry &e : f.Tape())
        t << (e.ticked ? "+" : "-") + e.text;
    return t;
}

} // namespace

class KalkulatorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Gives an empty pointer if the window does not show, and callers test for it. QVERIFY cannot
    // stand here because it returns without a value.
    std::unique_ptr<TKalkulatorForm> open()
    {
        auto f = std::make_unique<TKalkulatorForm>();
        f->show();
        if (!QTest::qWaitForWindowExposed(f.get()))
            return {};
        return f;
    }

private slots:
    // Qt Test runs this before each test function, so each starts with its own folder and its own
    // settings.
    void init()
    {
        InstallDataWindows();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir::setCurrent(m_dir->path());
        // The store is dropped before APPDATA points to the new folder and is started again
        // afterwards, so no settings of the former test are carried along.
        ResetSettingsStore();
        qputenv("APPDATA", (m_dir->path() + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        // A form reads this file when it opens and writes it when it closes, so entries of an
        // earlier test would otherwise be on the tape.
        QFile::remove(TKalkulatorForm::TapeFilePath());
    }

    void typedEntriesGoOnTheTapeOrAreRefused()
    {
        auto f = open();
        QVERIFY(f);
        // With the mode on only the newest entry would count. Here the sum has to build up over
        // all the cases.
        f->Microsoftmode1->setChecked(false);
        // The cases build on one another. The first three give 12.50 + 12.00 + 12.50 = 37.00. An
        // entry that starts with an operator works on that sum: *2 adds 74.00 and makes 111.00,
        // then /4 adds 27.75 and makes 138.75. Moving or removing a case changes the sums of those
        // after it.
        struct Case {
            const char *typed;
            const char *top;   // nullptr: refused, the field keeps its text
            const char *sum;
        } cases[] = {
            {"12,5", "           12.50", "12.50"},
            {"3*4", "           12.00", "24.50"},
            {"100/8", "           12.50", "37.00"},
            {"*2", "           74.00", "111.00"},
            {"/4", "           27.75", "138.75"},
            {"2*10/4", "            1.25", "140.00"},
            {"1234567,89", "    1 234 567.89", "1 234 707.89"},
            {"5/0", nullptr, "1 234 707.89"},
            {"0", nullptr, "1 234 707.89"},
            {"xyz", nullptr, "1 234 707.89"},
            {"1.2.3", nullptr, "1 234 707.89"},
            {"1E999", nullptr, "1 234 707.89"},
        };
        int count = 0;
        for (const Case &c : cases) {
            enter(*f, QString::fromUtf8(c.typed));
            // An accepted entry lands at the top and empties the field. A refused one leaves
            // field, count and sum alone, so the user can correct what was typed.
            if (c.top) {
                ++count;
                QCOMPARE(f->TallListe->item(0)->text(), QString::fromUtf8(c.top));
                QVERIFY2(f->eInn->text().isEmpty(), c.typed);
            } else {
                QCOMPARE(f->eInn->text(), QString::fromUtf8(c.typed));
            }
            QCOMPARE(f->TallListe->count(), count);
            QCOMPARE(f->ListeSumLabel->text().trimmed(), QString::fromUtf8(c.sum));
            QCOMPARE(f->ListeAntallLabel->text(), QString::number(count));
        }
    }

    // In this mode, which is on in a new window, each new entry takes the tick from the ones
    // before it.
    void microsoftModeCountsOnlyTheNewest()
    {
        auto f = open();
        QVERIFY(f);
        QVERIFY(f->Microsoftmode1->isChecked());
        for (int i = 0; i < 3; ++i)
            enter(*f, "1000");
        QCOMPARE(texts(*f), QStringList({"+        1 000.00", "-        1 000.00", "-        1 000.00"}));
        QCOMPARE(f->ListeSumLabel->text().trimmed(), QStringLiteral("1 000.00"));
        QCOMPARE(f->ListeAntallLabel->text(), QStringLiteral("1"));
        f->Microsoftmode1->trigger();
        QVERIFY(!f->Microsoftmode1->isChecked());
        // Ticks all three entries: the sum is 3 000, the average 1 000, and Kvadrat shows the
        // square of the sum, 3 000 * 3 000 = 9 000 000, not the sum of the squares.
        QTest::mouseClick(f->AlleBtn, Qt::LeftButton);
        QCOMPARE(f->ListeSumLabel->text().trimmed(), QStringLiteral("3 000.00"));
        QCOMPARE(f->ListeAntallLabel->text(), QStringLiteral("3"));
        QCOMPARE(f->ListeSnittLabel->text().trimmed(), QStringLiteral("1 000.00"));
        QCOMPARE(f->Kvadrat->text().trimmed(), QStringLiteral("9 000 000.00"));
        // All were ticked, so inverting leaves none. The average is then 0.00 and not a division
        // by zero.
        QTest::mouseClick(f->InverterBtn, Qt::LeftButton);
        QCOMPARE(f->ListeAntallLabel->text(), QStringLiteral("0"));
        QCOMPARE(f->ListeSnittLabel->text().trimmed(), QStringLiteral("0.00"));

        // "C" and "Slett hele listen" leave the last figures shown.
        QTest::mouseClick(f->AlleBtn, Qt::LeftButton);
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        QCOMPARE(f->TallListe->count(), 0);
        QCOMPARE(f->ListeSumLabel->text().trimmed(), QStringLiteral("3 000.00"));
        // The new entry gives 7.00 and not 3 007.00: the sum is worked out from the tape, and the
        // old figure was only left on display.
        enter(*f, "7");
        f->Sletthelelisten1->trigger();
        QCOMPARE(f->TallListe->count(), 0);
        QCOMPARE(f->ListeSumLabel->text().trimmed(), QStringLiteral("7.00"));
    }

    void otherCalculationAndVat()
    {
        auto f = open();
        QVERIFY(f);
        enter(*f, "200");
        // The text is selected so that the typing replaces it.
        f->RegneTall->selectAll();
        QTest::keyClicks(f->RegneTall, "25");
        QCOMPARE(f->RegneCombo->currentText(), QStringLiteral("%"));
        // 25 % of the sum 200 is 50.00. The VAT is 25 % of that, 12.50, which gives 62.50 with
        // VAT.
        QCOMPARE(f->RegneSum->text().trimmed(), QStringLiteral("50.00"));
        QCOMPARE(f->mvaLabel->text().trimmed(), QStringLiteral("12.50"));
        QCOMPARE(f->mva2label->text(), QStringLiteral("inkl. mva"));
        QCOMPARE(f->inklmvalabel->text().trimmed(), QStringLiteral("62.50"));
        // Now the 50.00 is taken as including VAT: 50 / 1.25 = 40.00 without it, and the VAT is
        // the remaining 10.00.
        QTest::mouseClick(f->mvacheck, Qt::LeftButton);
        QCOMPARE(f->mva2label->text(), QStringLiteral("eks. mva"));
        QCOMPARE(f->inklmvalabel->text().trimmed(), QStringLiteral("40.00"));
        QCOMPARE(f->mvaLabel->text().trimmed(), QStringLiteral("10.00"));
        // Without the other calculation the VAT is the sum's.
        f->Andreutregning1->trigger();
        QVERIFY(f->Regnepanel->isHidden());
        // The check box is still on, so the sum 200 is split the same way: 200 / 1.25 = 160.00 and
        // 40.00 VAT.
        QCOMPARE(f->mvaLabel->text().trimmed(), QStringLiteral("40.00"));
        QCOMPARE(f->inklmvalabel->text().trimmed(), QStringLiteral("160.00"));
        f->Andreutregning1->trigger();
        // The third operation multiplies: 200 * 25 = 5 000.
        f->RegneCombo->setCurrentIndex(2);
        QCOMPARE(f->RegneSum->text().trimmed(), QStringLiteral("5 000.00"));
    }

    void letterKeys()
    {
        auto f = open();
        QVERIFY(f);
        f->eInn->clear();
        // A letter key works at once on the text in the field and is not typed into it: r turns 9
        // into its square root, k squares 12 to 144, and p replaces whatever is there with pi.
        QTest::keyClicks(f->eInn, "9r");
        QCOMPARE(f->eInn->text(), QStringLiteral("3.00000000"));
        f->eInn->clear();
        QTest::keyClicks(f->eInn, "12k");
        QCOMPARE(f->eInn->text(), QStringLiteral("144"));
        QTest::keyClicks(f->eInn, "p");
        QCOMPARE(f->eInn->text(), QStringLiteral("3.14159265"));
        QTest::keyClick(f->eInn, Qt::Key_Return);
        // The field shows eight decimals, the tape entry two.
        QCOMPARE(f->TallListe->item(0)->text(), QStringLiteral("            3.14"));
        // A plain c empties only the field and leaves the entry on the tape. With Shift it clears
        // the tape as well.
        QTest::keyClicks(f->eInn, "55c");
        QCOMPARE(f->eInn->text(), QString());
        QCOMPARE(f->TallListe->count(), 1);
        QTest::keyClick(f->eInn, Qt::Key_C, Qt::ShiftModifier);
        QCOMPARE(f->eInn->text(), QString());
        QCOMPARE(f->TallListe->count(), 0);
    }

    void minAndMaxAndRemovingUnticked()
    {
        auto f = open();
        QVERIFY(f);
        // Switched off so that all four entries stay ticked; otherwise only the last would count.
        f->Microsoftmode1->trigger();
        for (const char *v : {"9", "1", "9", "5"})
            enter(*f, v);
        // Loses the tick of one largest and one smallest entry only. Of the two nines the upper,
        // newer one goes, and the older still counts: 5 + 9 = 14.
        f->Fjernminogmax1->trigger();
        QCOMPARE(texts(*f), QStringList({"+            5.00", "-            9.00", "-            1.00",
                                         "+            9.00"}));
        QCOMPARE(f->ListeSumLabel->text().trimmed(), QStringLiteral("14.00"));
        // Removes the unticked entries for good; the ticked ones keep their order.
        QTest::mouseClick(f->SlettBtn, Qt::LeftButton);
        QCOMPARE(texts(*f), QStringList({"+            5.00", "+            9.00"}));
    }

    void tapeFileIsReadAndWrittenWhole()
    {
        const QString path = TKalkulatorForm::TapeFilePath();
        // Each line of the file is a tick, 1 or 0, followed by the entry's text, and lines end
        // with CR LF. The top line is the top of the tape.
        QByteArray content = "1         1 000.00\r\n0abc\r\n\r\n1 ";
        // The length is given because the bytes contain a zero, which would end an ordinary C
        // string early.
        content += QByteArray("\x01\x80\xff\x00\x81", 5);
        content += "\r\n0" + QByteArray(300, '7') + "\r\n1        2 000.00\r\n";
        QVERIFY(writeFile(path, content));
        {
            auto f = open();
            QVERIFY(f);
            // Six lines, of which the empty one gives no entry.
            QCOMPARE(f->TallListe->count(), 5);
            QCOMPARE(f->TallListe->item(1)->text(), QStringLiteral("abc"));
            QCOMPARE(f->TallListe->item(1)->checkState(), Qt::Unchecked);
            // A very long text must come through uncut.
            QCOMPARE(f->TallListe->item(3)->text().size(), 300);
            // Three entries are ticked: 1 000, the odd bytes, which count as 0, and 2 000.
            QCOMPARE(f->ListeSumLabel->text().trimmed(), QStringLiteral("3 000.00"));
            // Ticked, abc counts as 0.
            f->TallListe->item(1)->setCheckState(Qt::Checked);
            QCOMPARE(f->ListeAntallLabel->text(), QStringLiteral("4"));
            QCOMPARE(f->ListeSumLabel->text().trimmed(), QStringLiteral("3 000.00"));
            // The tick is taken off again so that the saved file can be compared with the one
            // read.
            f->TallListe->item(1)->setCheckState(Qt::Unchecked);
            QTest::mouseClick(f->LagreBtn, Qt::LeftButton);
            QByteArray expected = content;
            expected.replace("\r\n\r\n", "\r\n"); // an empty line holds no entry
            QCOMPARE(readFile(path), expected);

            // Closing writes the tape as it is now.
            enter(*f, "5");
            f->close();
            // QByteArrayLiteral takes the length from the literal, so the zero byte inside it does
            // not cut the expected text.
            QVERIFY(readFile(path).startsWith(
                QByteArrayLiteral("1            5.00\r\n0         1 000.00\r\n0abc\r\n0 \x01\x80\xff\x00\x81\r\n")));
        }
        // "&Hent" reads the file again over the tape.
        auto f = open();
        QVERIFY(f);
        enter(*f, "8");
        // The six entries saved on closing and the new 8. Reading the file again drops the 8,
        // which was never saved.
        QCOMPARE(f->TallListe->count(), 7);
        QTest::mouseClick(f->HentBtn, Qt::LeftButton);
        QCOMPARE(f->TallListe->count(), 6);
    }

    void tapeFileThatCannotBeWrittenIsReportedAndKept()
    {
        const QString path = TKalkulatorForm::TapeFilePath();
        QVERIFY(writeFile(path, "1           12.00\r\n"));
        auto f = open();
        QVERIFY(f);
        enter(*f, "4");
        // Made read-only after the form has read its tape, so that only the saving fails.
        ReadOnlyPlace ro(varnholtpath("data"));
        QVERIFY(ro.ok());
        // The message is modal and would hold up the click for good, so the watch that closes it
        // has to exist first.
        ModalWatch watch([](QWidget *w) { w->close(); });
        QTest::mouseClick(f->LagreBtn, Qt::LeftButton);
        QCOMPARE(watch.others, 1);
        QCOMPARE(watch.seen.size(), 1);
        QVERIFY(watch.seen[0].join(' ').contains("liste.kalkulator"));
        QCOMPARE(readFile(path), QByteArray("1           12.00\r\n"));
        // The entry that could not be saved is still on the tape, the 12 and the 4.
        QCOMPARE(f->TallListe->count(), 2);
    }

    void optionsTextIsAppliedAndStored()
    {
        // The text is read by position: average, VAT, other calculation, VAT included, then the
        // index of the operation, where 2 is the multiplication. The first ten characters are
        // switches and the rest is the operand, here 250,5. A short text such as 1101 leaves the
        // remaining switches off and is written back filled up with zeros to ten.
        struct Case {
            const char *stored;
            bool average, vat, other, included;
            QString operation;
            bool microsoft, onTop;
            const char *operand;
            const char *written;
        } cases[] = {
            {"1101", true, true, false, true, "%", false, false, "", "1101000000"},
            {"0011200011250,5", false, false, true, true, "*", true, true, "250,5", "0011200011250,5"},
        };
        for (const Case &c : cases) {
            storeOptions(QString::fromUtf8(c.stored));
            auto f = open();
            QVERIFY(f);
            QCOMPARE(!f->SnittPanel->isHidden(), c.average);
            QCOMPARE(!f->mvaPanel->isHidden(), c.vat);
            QCOMPARE(!f->Regnepanel->isHidden(), c.other);
            QCOMPARE(f->mvacheck->isChecked(), c.included);
            QCOMPARE(f->RegneCombo->currentText(), c.operation);
            QCOMPARE(f->Microsoftmode1->isChecked(), c.microsoft);
            QCOMPARE(f->Alltidverst1->isChecked(), c.onTop);
            QCOMPARE(bool(f->windowFlags() & Qt::WindowStaysOnTopHint), c.onTop);
            QCOMPARE(f->RegneTall->text(), QString::fromUtf8(c.operand));
            f->Vis1->popup(QPoint(0, 0));
            QCOMPARE(f->Snitt1->isChecked(), c.average);
            QCOMPARE(f->Andreutregning1->isChecked(), c.other);
            f->Vis1->hide();
            // The options are stored on closing, so they can be read back only after this.
            f->close();
            QCOMPARE(storedOptions(), QString::fromUtf8(c.written));
        }
        // Never stored: the window as designed.
        ResetSettingsStore();
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        OpenUserSettings();
        SelectSettingsSection(QStringLiteral("VINDU-KalkulatorForm"));
        // The form closed last in the loop stored its options in the same settings folder, so
        // starting the store again is not enough to have none.
        RemoveSetting(QStringLiteral("Diverse"));
        ResetSettingsSection();
        OpenMainSettings();
        auto f = open();
        QVERIFY(f);
        QVERIFY(!f->SnittPanel->isHidden() && !f->mvaPanel->isHidden() && !f->Regnepanel->isHidden());
        QVERIFY(f->Microsoftmode1->isChecked());
        QCOMPARE(f->eInn->text(), QStringLiteral("0"));
    }

    void draggedLabelIsEnteredAndCopiedToTheClipboard()
    {
        auto f = open();
        QVERIFY(f);
        enter(*f, "1234,5");
        QCOMPARE(f->ListeSumLabel->text().trimmed(), QStringLiteral("1 234.50"));
        // The events below only borrow the data, so the test has to own it and keep it alive until
        // the drop is done.
        std::unique_ptr<QMimeData> data(TKalkulatorForm::LabelMimeData(f->ListeSumLabel));
        const QPoint at = f->eInn->rect().center();
        QDragEnterEvent enterEvent(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->eInn, &enterEvent);
        QVERIFY(enterEvent.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->eInn, &drop);
        // The drop enters the value directly, without Return.
        QCOMPARE(f->TallListe->count(), 2);
        QCOMPARE(f->TallListe->item(0)->text(), QStringLiteral("        1 234.50"));
        QVERIFY(f->eInn->text().isEmpty());
        // The count label drops like the others; plain text is refused.
        std::unique_ptr<QMimeData> count(TKalkulatorForm::LabelMimeData(f->ListeAntallLabel));
        QDragEnterEvent enterCount(at, Qt::CopyAction, count.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->eInn, &enterCount);
        QDropEvent dropCount(QPointF(at), Qt::CopyAction, count.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->eInn, &dropCount);
        // The mode is on, so only the newest entry counts and the count label drops as 1.
        QCOMPARE(f->TallListe->item(0)->text(), QStringLiteral("            1.00"));
        QMimeData plain;
        plain.setText("99");
        QDragEnterEvent enterPlain(at, Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->eInn, &enterPlain);
        QVERIFY(!enterPlain.isAccepted());

        f->Microsoftmode1->trigger();
        QTest::mouseClick(f->AlleBtn, Qt::LeftButton);
        QTest::mouseDClick(f->ListeSumLabel, Qt::LeftButton);
        // The two entries of 1 234.50 and the 1 make 2 470. The copied text has no blank between
        // the thousands, unlike the label.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2470.00"));
        f->Andreutregning1->trigger(); // the VAT of the sum itself
        QTest::mouseDClick(f->inklmvalabel, Qt::LeftButton);
        // 2 470 with 25 % VAT added: 617.50 in VAT and 3 087.50 in all.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("3087.50"));
        QTest::mouseDClick(f->mvaLabel, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("617.50"));
    }

    void panelColourIsChosenOnItsFreeArea()
    {
        auto f = open();
        QVERIFY(f);
        ModalWatch watch([](QWidget *w) {
            auto *dialog = qobject_cast<QColorDialog *>(w);
            QVERIFY(dialog);
            dialog->setCurrentColor(QColor(200, 10, 10));
            dialog->accept();
        });
        // A click on a label is not the panel's free area.
        QTest::mouseClick(f->ListeSumLabel, Qt::LeftButton);
        QCOMPARE(watch.others, 0);
        // One pixel in from the right edge and one from the top, where the click meets the panel
        // itself and not a label on it.
        QTest::mouseClick(f->Panel1, Qt::LeftButton, {}, QPoint(f->Panel1->width() - 1, 1));
        QCOMPARE(watch.others, 1);
        QCOMPARE(f->Panel1->palette().color(QPalette::Window), QColor(200, 10, 10));
        // The tape takes the button bar's colour.
        QCOMPARE(f->TallListe->palette().color(QPalette::Base), QColor(200, 10, 10));
    }

    void sizeFollowsThePanelMiniModeAndTheEntryCount()
    {
        auto f = open();
        QVERIFY(f);
        // A new width does not last: the window goes back to the panel's fixed width, while its
        // height may change.
        f->resize(400, f->height());
        QCOMPARE(f->width(), TKalkulatorForm::PanelWidth);

        const int normal = f->height();
        f->Mimimer1->trigger();
        QCOMPARE(f->height(), TKalkulatorForm::MiniHeight);
        QCOMPARE(f->Mimimer1->text(), QStringLiteral("Normal"));
        f->Mimimer1->trigger();
        QCOMPARE(f->height(), normal);
        QCOMPARE(f->Mimimer1->text(), QStringLiteral("Mini"));

        // From here the window grows by 14 pixels for each entry, so two entries give 28.
        f->Justervinduetterantall1->trigger();
        f->Microsoftmode1->trigger();
        enter(*f, "1");
        enter(*f, "2");
        QCOMPARE(f->height(), normal + 28);
        // Ticks and options alone do not move it.
        QTest::mouseClick(f->InverterBtn, Qt::LeftButton);
        f->Snitt1->trigger();
        QCOMPARE(f->height(), normal + 28);
        // Both entries are unticked after the inverting. Ticking one leaves a single unticked
        // entry for the delete button, and the window shrinks by one step.
        f->TallListe->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(f->SlettBtn, Qt::LeftButton);
        QCOMPARE(f->height(), normal + 14);
        f->Sletthelelisten1->trigger();
        QCOMPARE(f->height(), normal);
        enter(*f, "3");
        QCOMPARE(f->height(), normal + 14);
        // Closing in Mini mode stores the normal height.
        f->Mimimer1->trigger();
        f->close();
        OpenUserSettings();
        SelectSettingsSection(QStringLiteral("VINDU-KalkulatorForm"));
        // The height of Mini mode must not be stored, or the window would open that small next
        // time. The 14 is for the one entry still on the tape.
        QCOMPARE(ReadSettingInt("Height"), normal + 14);
        ResetSettingsSection();
        OpenMainSettings();
    }
};

// Makes a main function with the application object that widgets need. The moc file is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(KalkulatorTest)
#include "wtest_tkalkulatorform.moc"
