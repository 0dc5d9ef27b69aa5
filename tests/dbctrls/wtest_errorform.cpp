// The database error window as the user sees it: its texts, status bar panels and log lines
// per code range, its menu driven with the mouse, and silence while all tables are opened.
#include "databaseerror.h"
#include "dataflags.h"
#include "datawindows.h"
#include "log.h"
#include "modalwatch.h"
#include "programstop.h"
#include "settings.h"
#include "terrorform.h"

#include "cp1252.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

// Raises the error window through DatabaseErrorText, or builds a bare TErrorForm where only layout
// and menu matter, and compares what is shown and logged with fixed texts. DatabaseErrorText
// blocks until the window ends, so checks on the open window run in a callback handed to
// ModalWatch and leave their results in local variables, which are verified after the call. The
// log file and the program's state flags are shared between tests: initTestCase sets up the
// environment once, and init resets log and flags before each run.
class ErrorFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_record;   // where the stand-in desktop handler writes its arguments

    // A log that is absent or can't be opened gives an empty list, which is what the silence test
    // expects after init has deleted the file.
    QStringList logLines()
    {
        QFile f(LogFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Text that ends in CRLF leaves an empty last piece: "a\r\nb\r\n" splits into "a", "b" and
        // "". Only that piece is dropped, so blank lines inside the log still show up in
        // comparisons.
        QStringList lines = fromCp1252(f.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The messages of the log lines, without their time stamps.
    QStringList loggedMessages()
    {
        QStringList out;
        // Only the length of this fresh stamp is used, so its time need not match the lines. It
        // relies on stamps having a fixed width; the extra 1 skips the character between stamp and
        // message.
        const QString stamp = LogTimeStamp();
        for (const QString &l : logLines())
            out << l.mid(stamp.size() + 1);
        return out;
    }
    void clearLog() { QFile::remove(LogFilePath()); }

private slots:
    void initTestCase()
    {
        InstallDataWindows();
        QVERIFY(m_dir.isValid());
        // Set before SettingsStartup, so that a lookup of APPDATA from there on finds the
        // temporary directory instead of the user's own.
        qputenv("APPDATA", m_dir.filePath("appdata").toLocal8Bit());
        // A desktop handler of our own that notes what it was asked to open.
        m_record = m_dir.filePath("opened.txt");
        const QString bin = m_dir.filePath("bin");
        QDir().mkpath(bin);
        QFile script(bin + "/xdg-open");
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Written beside and renamed into place, so the test never reads a half-written note.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(m_record).toUtf8());
        script.close();
        // Without the execute bit the PATH search would pass over the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Our directory goes first so that this xdg-open wins over an installed one; the old PATH
        // stays behind it because the script itself needs mv.
        qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());

        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        SetLogSwitch(true);
        QVERIFY(!LogFileName().isEmpty());
    }

    // Runs before every data row too. The tests that set the ending, stop or opening-all-tables
    // state don't restore it, so it must be cleared here or it would leak into the next run.
    void init()
    {
        clearLog();
        SetProgramEnding(false);
        SetOpeningAllTables(false);
        ResetProgramStop();
    }

    // Each row expects two log lines: the first joins panels one and three with a space, the
    // second joins message and detail as passed in. Empty parts keep their space, hence "FEIL
    // NR.0:  " with two at the end.
    void showsTextsPanelsAndLogLines_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("panels");
        QTest::addColumn<QStringList>("log");

        QTest::newRow("0") << 0 << "Kan ikke sette inn ny post i skrivebeskyttet tabell" << "Lever"
                           << "Kan ikke sette inn ny post i skrivebeskyttet tabell" << "Lever"
                           << QStringList{"", "0", ""}
                           << QStringList{"FEIL NR.0:  ",
                                          "FEIL NR.0: Kan ikke sette inn ny post i skrivebeskyttet tabell Lever"};
        // The panel text repeats the code in hexadecimal: 5Dh is 5 * 16 + 13 = 93.
        QTest::newRow("93") << 93 << "Kan ikke lese" << "TIMER"
                            << "Kan ikke lese" << "TIMER"
                            << QStringList{"WIN/DOS", "93", "UDOKUMENTERT DOSFEIL, 5Dh"}
                            << QStringList{"FEIL NR.93: WIN/DOS UDOKUMENTERT DOSFEIL, 5Dh",
                                           "FEIL NR.93: Kan ikke lese TIMER"};
        // Here the window puts its own text in the heading and moves the message to the second
        // line, while the log still records the message unchanged.
        QTest::newRow("4101") << 4101 << "Regnskap" << ""
                              << "Databasen finnes ikke" << "Regnskap"
                              << QStringList{"FlashFiler", "4101", ""}
                              << QStringList{"FEIL NR.4101: FlashFiler ", "FEIL NR.4101: Regnskap "};
        QTest::newRow("9729") << 9729 << "Kan ikke lagre denne posten" << "reklamasjon"
                              << "Kan ikke lagre denne posten" << "reklamasjon"
                              << QStringList{"BDE", "9729", "Key violation"}
                              << QStringList{"FEIL NR.9729: BDE Key violation",
                                             "FEIL NR.9729: Kan ikke lagre denne posten reklamasjon"};
    }

    void showsTextsPanelsAndLogLines()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QFETCH(QString, heading);
        QFETCH(QString, second);
        QFETCH(QStringList, panels);
        QFETCH(QStringList, log);

        QStringList loggedWhileShown;
        // All start as false, so the test fails if the callback never runs.
        bool centred = false, fixed = false, noCloseBox = false;
        ModalWatch watch([&](QWidget *w) {
            // The log lines are written before the window waits for the user.
            loggedWhileShown = loggedMessages();
            const QRect screen = w->screen()->availableGeometry();
            // Allows for rounding when sizes are halved: one pixel off both across and down adds
            // up to 2 and still passes.
            centred = (w->frameGeometry().center() - screen.center()).manhattanLength() <= 2;
            fixed = w->minimumSize() == w->maximumSize();
            noCloseBox = !(w->windowFlags() & Qt::WindowCloseButtonHint)
                         && !(w->windowFlags() & Qt::WindowSystemMenuHint);
            ModalWatch::ClickOk(w);
        });
        DatabaseErrorText(code, message, detail);

        // Must come before first(): a failed QCOMPARE returns from the test, so an empty list is
        // never indexed.
        QCOMPARE(watch.errors.size(), 1);
        QCOMPARE(watch.leftOpen, 0);
        const SeenError &e = watch.errors.first();
        QCOMPARE(e.caption, QStringLiteral("FEIL"));
        QCOMPARE(e.heading, heading);
        QCOMPARE(e.second, second);
        QCOMPARE(QStringList({e.panel[0], e.panel[1], e.panel[2]}), panels);
        QCOMPARE(loggedWhileShown, log);
        // Compared again after the window has ended, to show that closing it adds no lines.
        QCOMPARE(loggedMessages(), log);
        QVERIFY(centred);
        QVERIFY(fixed);
        QVERIFY(noCloseBox);
    }

    void statusBarPanelsHaveTheirWidthsAndAlignment()
    {
        TErrorForm form;
        form.ShowReport(MakeErrorReport(9729, "x", "y"));
        form.show();
        // Widths are read only once the window is on screen, when the layout has given the panels
        // their final sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.StatusPanel[0]->width(), 75);
        QCOMPARE(form.StatusPanel[1]->width(), 50);
        QVERIFY(form.StatusPanel[0]->alignment() & Qt::AlignHCenter);
        QVERIFY(form.StatusPanel[1]->alignment() & Qt::AlignRight);
        QVERIFY(form.StatusPanel[2]->width() > 50); // the rest of the bar
        QCOMPARE(form.Label1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(form.Label2->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QVERIFY(form.font().bold());
        QCOMPARE(form.font().family(), QStringLiteral("Arial"));
    }

    void nothingAtAllWhileOpeningAllTables()
    {
        SetOpeningAllTables(true);
        ModalWatch watch;
        DatabaseErrorText(4100, "reklamasjon", "Alias:Salg");
        // Lets the event loop turn, so that a window queued for later would also be counted.
        QTest::qWait(30);
        QCOMPARE(watch.errors.size(), 0);
        QCOMPARE(watch.others, 0);
        QCOMPARE(logLines(), QStringList());
    }

    void menuHoldsItsCommands()
    {
        TErrorForm form;
        QCOMPARE(form.Handling1->title(), QStringLiteral("&Handling"));
        const QList<QAction *> items = form.Handling1->actions();
        // The separator counts as an action, so three commands give four items. The check also
        // guards the indexing below.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0]->text(), QStringLiteral("Avslutt program"));
        QCOMPARE(items[1]->text(), QStringLiteral("Avbryt program"));
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3]->text(), QStringLiteral("Vis loggfil"));
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("O&k"));
    }

    // Picks a command of "&Handling" with the mouse, as the user does.
    static void chooseFromMenu(TErrorForm *f, QAction *item)
    {
        // The rectangle is in the menu bar's own coordinates, which is what mouseClick expects for
        // its position.
        const QRect title = f->MainMenu1->actionGeometry(f->Handling1->menuAction());
        QTest::mouseClick(f->MainMenu1, Qt::LeftButton, {}, title.center());
        // The item's position is asked for only after the menu has opened.
        QTRY_VERIFY(f->Handling1->isVisible());
        QTest::mouseClick(f->Handling1, Qt::LeftButton, {}, f->Handling1->actionGeometry(item).center());
    }

    // Both commands stop the program in good order: the window ends, the code that reported
    // the error gets control back, and the program's loop ends at its next turn, so that
    // the tables are closed and the settings and the log's summary written.
    void endingCommandsStopTheProgramInOrder_data()
    {
        QTest::addColumn<QString>("command");
        // The row name is the visible text; the value is the object name by which findChild
        // locates the action.
        QTest::newRow("Avslutt program") << QStringLiteral("Avsluttprogram1");
        QTest::newRow("Avbryt program") << QStringLiteral("Avbrytprogram1");
    }

    void endingCommandsStopTheProgramInOrder()
    {
        QFETCH(QString, command);
        bool closedByCommand = false;
        ModalWatch watch([&](QWidget *w) {
            auto *f = qobject_cast<TErrorForm *>(w);
            chooseFromMenu(f, f->findChild<QAction *>(command));
            // Read straight after the click and without pressing OK, so only the menu command can
            // have ended the window.
            closedByCommand = !f->isVisible();
        });
        DatabaseErrorText(0, "Kan ikke lagre denne posten", "reklamasjon");
        QCOMPARE(watch.errors.size(), 1);
        QVERIFY(closedByCommand);
        QCOMPARE(watch.leftOpen, 0);
        QVERIFY(ProgramEnding());
        QVERIFY(ProgramStopRequested());
    }

    void visLoggfilOpensTheLogAndKeepsTheWindow()
    {
        // With the old note gone, the file's existence proves that the handler ran in this test.
        QFile::remove(m_record);
        bool stillOpen = false;
        ModalWatch watch([&](QWidget *w) {
            auto *f = qobject_cast<TErrorForm *>(w);
            chooseFromMenu(f, f->Visloggfil1);
            // The handler is a separate process, so its note appears some time after the click and
            // has to be polled for.
            QTRY_VERIFY(QFile::exists(m_record));
            stillOpen = f->isVisible() && QApplication::activeModalWidget() == f;
            ModalWatch::ClickOk(w);
        });
        DatabaseErrorText(2, "Filen fins ikke", "x");
        QVERIFY(stillOpen);
        QVERIFY(!ProgramEnding());
        QFile rec(m_record);
        QVERIFY(rec.open(QIODevice::ReadOnly));
        // The script writes one argument per line, so equality after trimming shows that the
        // handler got exactly one argument: the plain log path, without a URL prefix.
        QCOMPARE(QString::fromUtf8(rec.readAll()).trimmed(), LogFilePath());
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The moc file
// is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ErrorFormTest)
#include "wtest_errorform.moc"
