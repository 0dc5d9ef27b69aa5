// The system information window and the about box on a known environment: the labels of
// every tab, the parameters, memory figures under two locales, the database engines in use,
// the labels that open their file or folder through the desktop, the desktop launcher and
// the way from the about box.
#include "tsysinfoform.h"

#include "datawindows.h"
#include "dbengine.h"
#include "log.h"
#include "modalwatch.h"
#include "programname.h"
#include "settings.h"
#include "sqliteengine.h"
#include "systeminfo.h"
#include "systemqueries.h"
#include "taboutbox.h"
#include "printer.h"
#include "tprintform.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Missing parent folders are made first, so callers can name a path such as bin/xdg-open in an
// empty folder. Existing content is replaced, and true means that the file opened and write() took
// every byte.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that can't be opened gives the same empty array as an empty one, so a caller that must
// tell them apart checks for existence first.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Runs each test in a fresh temporary folder: init() points the current folder, the settings,
// APPDATA, TMPDIR and PATH into it before a window is made. The tests then click real widgets and
// check label texts, the record left by the fake desktop handler, or files on disk.
class SysInfoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // PATH as it was before init() put the handler's folder first; cleanup() writes it back.
    QByteArray m_oldPath;

    // What the desktop's handler got: its working folder, then its arguments.
    QStringList opened(QLabel *label)
    {
        // A record left by the previous label would end the wait below at once and be taken for
        // the answer to this click, so it goes first.
        const QString record = m_dir->filePath("record");
        QFile::remove(record);
        // The handler script runs as a process of its own and learns through this inherited
        // variable where to write.
        qputenv("RK_RECORD", QFile::encodeName(record));
        QTest::mouseClick(label, Qt::LeftButton);
        // Polls for up to 20 seconds, because the handler may finish after the click has returned.
        // The loop sleeps without handling Qt events, so the handler must already have been
        // launched when mouseClick() returns.
        QDeadlineTimer wait(20000);
        while (!QFileInfo::exists(record) && !wait.hasExpired())
            QThread::msleep(10);
        QByteArray bytes = readFile(record);
        // The script ends every entry with a NUL, the last one too. Without the chop, a folder and
        // one argument would split into three parts, the third one empty.
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        QStringList parts;
        for (const QByteArray &p : bytes.split('\0'))
            parts << QString::fromLocal8Bit(p);
        // Splitting an empty array still gives one empty part, so a handler that never answered is
        // turned into an empty list here.
        return bytes.isEmpty() ? QStringList() : parts;
    }

private slots:
    void init()
    {
        InstallDataWindows();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The handler inherits this folder, which is why the label test expects
        // QDir::currentPath() as its working folder.
        QDir::setCurrent(m_dir->path());
        ResetSettingsStore();
        qputenv("APPDATA", (m_dir->path() + "/appdata").toLocal8Bit());
        qputenv("TMPDIR", (m_dir->path() + "/tmp").toLocal8Bit());
        // Comes after the variables are set, so that whatever the startup takes from them lies in
        // the temporary folder.
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        // The user's own settings file is named after this in capitals: "kari" is expected as
        // KARI.INI.
        SetCurrentUserName("kari");
        ProgramName = QStringLiteral("Reklamasjon og Avvik");
        // A desktop handler of our own that records what it is asked to open.
        const QString bin = m_dir->filePath("bin");
        // Entries are separated by NUL because a path may hold spaces or line breaks. The script
        // writes to a .part file and renames it when complete, so opened(), which waits only for
        // the file to exist, can't read half a record.
        QVERIFY(writeFile(bin + "/xdg-open",
                          "#!/bin/sh\n"
                          "{ printf '%s\\0' \"$(pwd)\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; }"
                          " > \"$RK_RECORD.part\" && mv \"$RK_RECORD.part\" \"$RK_RECORD\"\n"));
        QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_oldPath = qgetenv("PATH");
        // Our folder stands first so that xdg-open is found there. The system folders must stay,
        // since the script needs mv and the print test needs pdftotext.
        qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    }

    // Qt Test calls this after each test, also after a failed one, so a changed PATH doesn't leak
    // into the next init(), which would save it as the old one.
    void cleanup()
    {
        qputenv("PATH", m_oldPath);
        qunsetenv("TMPDIR");
    }

    void labelsOnAKnownEnvironment()
    {
        // The caption and the visibility of the memo change together: no parameters give the long
        // caption and a hidden, empty memo, while one or more give "Parameter:" and one parameter
        // a line, as in "--debug\n-bruker:per".
        struct Case {
            const char *name;
            QStringList parameters;
            QString caption;
            bool memo;
        } cases[] = {
            {"no parameters", {}, "Ingen parametere til programmet", false},
            {"--debug", {"--debug"}, "Parameter:", true},
            {"two", {"--debug", "-bruker:per"}, "Parameter:", true},
        };
        for (const Case &c : cases) {
            TSysInfoForm form(nullptr, c.parameters);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.windowTitle(), QStringLiteral("Varnholt systeminformasjon"));
            QCOMPARE(form.lParameter->text(), c.caption);
            // isVisible() is also false for a widget on a tab that isn't in front, so this needs
            // the memo to be on the tab the window opens with.
            QCOMPARE(form.ParamMemo->isVisible(), c.memo);
            QCOMPARE(form.ParamMemo->toPlainText(), c.parameters.join('\n'));
            QCOMPARE(form.Label13->text(), QStringLiteral("Reklamasjon og Avvik"));
            // Values that vary with the machine are compared with the function that supplies them,
            // or only by their unit, while fixed texts are compared literally.
            QCOMPARE(form.cProgramnavn->text(), ProgramFilePath());
            QCOMPARE(form.v_init->text(), QStringLiteral("5.13"));
            QCOMPARE(form.v_build->text(), QStringLiteral("364"));
            QCOMPARE(form.n_build->text(), QStringLiteral("30.01.2011"));
            QCOMPARE(form.xmlv->text(), QStringLiteral("Varnholt XMLAPI 1.23"));
            QCOMPARE(form.n_fil->text(), SettingsFilePath());
            QCOMPARE(form.nb_fil->text(), EtcFolder() + "KARI.INI");
            QCOMPARE(form.cData->text(), varnholtpath("data"));
            QCOMPARE(form.eLogfil->text(), LogFileName());
            QCOMPARE(form.ProgramdataLabel->text(), m_dir->path() + "/appdata");
            QCOMPARE(form.Innstillinger->text(), QueryTempFolder());
            // The comparison above would hold for whatever folder the function returns; this one
            // shows that TMPDIR was followed.
            QVERIFY(form.Innstillinger->text().startsWith(m_dir->path() + "/tmp"));
            QCOMPARE(form.lHosts->text(), QStringLiteral("/etc/hosts"));
            QCOMPARE(form.v_platform->text(), WindowsVersionText());
            QVERIFY(form.PhysMem->text().endsWith(" KB"));
            QVERIFY(form.FreeRes->text().endsWith(" %"));
            QVERIFY(form.PrentarLabel->text().contains("  "));
            QVERIFY(form.BitBtn1->hasFocus());
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
            QVERIFY(!form.isVisible());
        }
    }

    void perDatabaseSettingsFileIsTheOneShown()
    {
        const QString own = m_dir->filePath("Verkstua2.INI");
        QVERIFY(writeFile(own, "[STANDARD]\r\n"));
        // From here on n_fil has to show this file instead of the one that SettingsStartup() chose
        // in init().
        OpenSettingsFile(own);
        TSysInfoForm form(nullptr, {});
        form.show();
        QCOMPARE(form.n_fil->text(), own);
    }

    void memoryFiguresUnderTwoLocales()
    {
        // 1073741824 bytes / 1024 = 1048576 KB, grouped as the given locale does it.
        QCOMPARE(PhysicalMemoryText(1073741824, QLocale(QLocale::English, QLocale::UnitedStates)),
                 QStringLiteral("1,048,576 KB"));
        const QLocale nb(QLocale::NorwegianBokmal, QLocale::Norway);
        // The separator is asked of the locale rather than typed, since it is a kind of space that
        // may differ between versions of the locale data.
        QCOMPARE(PhysicalMemoryText(1073741824, nb),
                 QStringLiteral("1") + nb.groupSeparator() + "048" + nb.groupSeparator() + "576 KB");
        // Less than a whole KB is cut off, not rounded up.
        QCOMPARE(PhysicalMemoryText(1023, nb), QStringLiteral("0 KB"));
        QCOMPARE(MemoryLoadText(43), QStringLiteral("43 %"));

        // The total is 1048576 * 1024 = 1073741824 bytes. The load counts what isn't available:
        // (1048576 - 614400) / 1048576 = 41.4 %, given as 41. MemFree is set very low here, so
        // using it by mistake would give a load near 100.
        const MemoryStatus s = MemoryStatusFrom("MemTotal:        1048576 kB\nMemFree:  10 kB\n"
                                                "MemAvailable:     614400 kB\n");
        QCOMPARE(s.totalBytes, quint64(1073741824));
        QCOMPARE(s.loadPercent, 41);
        // Without MemAvailable (old kernels) the free memory counts.
        QCOMPARE(MemoryStatusFrom("MemTotal: 1000 kB\nMemFree: 250 kB\n").loadPercent, 75);
        // Text without the expected lines gives a total of zero.
        QCOMPARE(MemoryStatusFrom("garbage").totalBytes, quint64(0));
    }

    void databaseTabNamesTheEnginesInUse()
    {
        SqliteEngine a, b;
        QVERIFY(a.open(m_dir->filePath("a.ff2")));
        QVERIFY(b.open(m_dir->filePath("b.ff2")));
        // Two open engines of the same kind share one line, and a null pointer in the list is
        // passed over.
        const QStringList lines = DatabaseEngineTexts({&a, &b, nullptr});
        QCOMPARE(lines.size(), 1);
        QVERIFY2(QRegularExpression("^SQLite 3\\.\\d+\\.\\d+$").match(lines[0]).hasMatch(), qPrintable(lines[0]));
        // Without the data module nothing is open.
        TSysInfoForm form(nullptr, {});
        form.show();
        QCOMPARE(form.DatabaseLabel->text(), QStringLiteral("Ingen database er åpnet"));
        QCOMPARE(form.Bruker->text(), QStringLiteral("Enbruker"));
    }

    void labelsOpenTheirFileOrFolder()
    {
        TSysInfoForm form(nullptr, {});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The request is what opened() returns: the working folder, then the arguments. Only the
        // cData row expects the opened folder itself as working folder; the others keep the
        // current one.
        struct Case {
            QLabel *label;
            QString tab;
            QStringList request;
        } cases[] = {
            {form.n_fil, "Filer og mapper", {QDir::currentPath(), SettingsFilePath()}},
            {form.nb_fil, "Filer og mapper", {QDir::currentPath(), UserSettingsFilePath()}},
            {form.cData, "Filer og mapper", {varnholtpath("data"), varnholtpath("data")}},
            {form.lHosts, "Windows", {QDir::currentPath(), "/etc/hosts"}},
            {form.ProgramdataLabel, "Windows", {QDir::currentPath(), m_dir->path() + "/appdata"}},
        };
        for (const Case &c : cases) {
            // A label can only be clicked while its page is in front, so the page is looked up by
            // its caption and selected first.
            for (int i = 0; i < form.PageControl1->count(); ++i)
                if (form.PageControl1->tabText(i) == c.tab)
                    form.PageControl1->setCurrentIndex(i);
            QVERIFY(c.label->isVisible());
            QCOMPARE(c.label->cursor().shape(), Qt::PointingHandCursor);
            QStringList got = opened(c.label);
            // The handler's working folder comes as the real path.
            if (!got.isEmpty())
                got[0] = QDir(got[0]).canonicalPath();
            QStringList want = c.request;
            // Both sides are resolved, so a temporary folder reached through a symbolic link still
            // compares equal. An empty answer stays empty and fails below with both lists in the
            // message.
            want[0] = QDir(want[0]).canonicalPath();
            QVERIFY2(got == want, qPrintable(got.join("|") + " != " + want.join("|")));
        }
    }

    void testPageIsPrintedAndPreviewed()
    {
        TSysInfoForm form(nullptr, {});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (int i = 0; i < form.PageControl1->count(); ++i)
            if (form.PageControl1->tabText(i) == "Rapport")
                form.PageControl1->setCurrentIndex(i);
        const QString pdf = m_dir->filePath("test.pdf");
        DirectToPdf(pdf); // the print dialog is the platform's; the page itself is ours
        QTest::mouseClick(form.Label14, Qt::LeftButton);
        QProcess text;
        // The text goes to standard output because of the "-", and is searched for both strings of
        // the test page.
        text.start("pdftotext", {"-raw", pdf, "-"});
        QVERIFY(text.waitForFinished(20000));
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(page.contains("Test utskrift") && page.contains("Testing 1234"), qPrintable(page));

        QTest::mouseClick(form.Label19, Qt::LeftButton);
        QVERIFY(PrintForm && PrintForm->isVisible());
        // Closed before the next click, so that the second visibility check proves that
        // PrentarLabel opened the preview again.
        PrintForm->close();
        QTest::mouseClick(form.PrentarLabel, Qt::LeftButton);
        QVERIFY(PrintForm->isVisible());
        PrintForm->close();
    }

    void imageWritesTheDesktopLauncher()
    {
        const QString desktop = m_dir->filePath("Skrivebord");
        QVERIFY(QDir().mkpath(desktop));
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        QVERIFY(writeFile(m_dir->filePath("config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"" + QFile::encodeName(desktop) + "\"\n"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
        // A mismatch leaves the test here, before the double click could write a launcher into
        // some other desktop folder.
        QCOMPARE(DesktopFolder(), desktop + "/");
        TSysInfoForm form(nullptr, {});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseDClick(form.Image1, Qt::LeftButton);
        const QString launcher = DesktopFolder() + QFileInfo(ProgramFilePath()).fileName() + ".desktop";
        QVERIFY2(QFileInfo::exists(launcher), qPrintable(launcher));
        QVERIFY(readFile(launcher).contains("Exec="));
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    void aboutBoxShowsTheVersionAndOpensTheSystemInformation()
    {
        TAboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.windowTitle(), QStringLiteral("Program informasjon"));
        QCOMPARE(box.Version->text(), QStringLiteral("Verkstua versjon 4.98-364"));
        QCOMPARE(box.Dato->text(), QStringLiteral("30.01.2011"));
        QCOMPARE(box.Comments->text(), QStringLiteral("Client / Server"));
        QVERIFY(box.OKButton->hasFocus());
        QVERIFY(!box.Button2->isEnabled()); // no program update in this build
        QString seenTitle;
        // The click on Button1 opens a window that must be closed before the test can go on, so
        // the watcher's callback closes it through BitBtn1. The title is only stored there,
        // because QCOMPARE in the lambda would return from the lambda and not from the test.
        ModalWatch watch([&seenTitle](QWidget *w) {
            seenTitle = w->windowTitle();
            if (auto *close = w->findChild<QPushButton *>("BitBtn1"))
                QTest::mouseClick(close, Qt::LeftButton);
        });
        QTest::mouseClick(box.Button1, Qt::LeftButton);
        QCOMPARE(seenTitle, QStringLiteral("Varnholt systeminformasjon"));
        QCOMPARE(watch.leftOpen, 0);
        int started = 0;
        SetProgramUpdate([&started] { ++started; });
        // Button2 is enabled or disabled when the form is shown, so the handler is run again after
        // the update function has been set.
        box.FormShow();
        QVERIFY(box.Button2->isEnabled());
        QTest::mouseClick(box.Button2, Qt::LeftButton);
        QCOMPARE(started, 1);
        // The function holds a reference to the local `started`, so it must be taken out before
        // this test returns.
        SetProgramUpdate({});
        QTest::mouseClick(box.OKButton, Qt::LeftButton);
        QVERIFY(!box.isVisible());
    }
};

// The Q_OBJECT class lives in a .cpp file, so its moc output has to be included after the class,
// as below.
QTEST_MAIN(SysInfoTest)
#include "wtest_tsysinfoform.moc"
