/*
 * Exercises the operating-system side of the program with GoogleTest: machine facts, folder
 * lookup, opening documents, the folder chooser, desktop launchers and the clean-up of folders.
 * Tests build a scratch folder, point environment variables at it through EnvGuard and then
 * compare return values, files left on disk or log lines with literal expectations. Environment,
 * working folder, locale and settings store belong to the whole process, so guards and fixtures
 * put back what they change before the scratch folder goes. Some checks take another branch, or
 * are skipped, depending on whether the run has root rights and on where the program lies.
 */
#include "cp1252.h"
#include "log.h"
#include "settings.h"
#include "systemqueries.h"
#include "testenv.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <linux/fs.h>
#include <ostream>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// These two overloads stay outside the unnamed namespace because GoogleTest finds PrintTo by
// argument-dependent lookup, which searches the global namespace where QString lives. They make
// failed comparisons show readable text.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[';
    for (const QString &s : l)
        *os << '"' << s.toStdString() << "\" ";
    *os << ']';
}

namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class EnvGuard
{
public:
    // Whether the variable was set is recorded in the initialiser list, before the body overwrites
    // it. Only the pointer to the name is kept, so the name must outlive the guard; string
    // literals do.
    EnvGuard(const char *name, const QString &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvGuard()
    {
        // An unset variable and an empty one both read as an empty byte array, so m_had decides
        // between writing the old value back and removing the variable.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly over a value set in between.
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Runs a tool and returns its standard output without the final newline. It waits ten seconds at
// most, and a tool that cannot start yields an empty string, which then fails the caller's
// comparison.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// --- Queries -----------------------------------------------------------------------------

TEST(SystemQueries, MachineFactsMatchTheSystemTools)
{
    EXPECT_EQ(QueryLogonUserName(), run("id", {"-un"}));
    // Keeps only what stands before the first dot, so a node name such as "pc1.firma.no" is
    // compared as "pc1".
    EXPECT_EQ(QueryComputerName(), run("uname", {"-n"}).section('.', 0, 0));
    EXPECT_FALSE(QueryComputerName().contains('.'));

    const QString version = WindowsVersionText();
    const QString release = run("uname", {"-r"});
    EXPECT_TRUE(version.startsWith(run("uname", {"-s"}) + " Version: ")) << version.toStdString();
    // The pattern demands exactly three plain numbers. The first two are then joined again, so "6"
    // and "1" give "6.1", which must begin the raw kernel release.
    const QRegularExpressionMatch m =
        QRegularExpression("^\\S+ Version: (\\d+)\\.(\\d+) Build: (\\d+)$").match(version);
    ASSERT_TRUE(m.hasMatch()) << version.toStdString();
    EXPECT_TRUE(release.startsWith(m.captured(1) + "." + m.captured(2))) << release.toStdString();

    EXPECT_TRUE(QFileInfo(QueryHostsFolder() + "/hosts").isFile());
}

TEST(SystemQueries, VersionTextFromKernelRelease)
{
    const struct { const char *system, *release, *text; } cases[] = {
        {"Linux", "6.1.0-18-amd64", "Linux Version: 6.1 Build: 0"},
        {"Linux", "5.15.133.1-microsoft-standard-WSL2", "Linux Version: 5.15 Build: 133"},
        {"FreeBSD", "14.0-RELEASE", "FreeBSD Version: 14.0 Build: 0"},
        {"Linux", "7", "Linux Version: 7.0 Build: 0"},
        {"Linux", "weird", "Linux Version: 0.0 Build: 0"},
        {"", "", "Ukjent Version: 0.0 Build: 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VersionTextFrom(c.system, c.release), QString(c.text)) << c.release;
}

TEST(SystemQueries, NetworkDomainFromResolverConfig)
{
    // Keywords count only as whole words, so "domainx" is no domain line. Of a search list only
    // the first name is used, a closing dot is cut off, and blanks, tabs and the carriage return
    // around a name do not matter.
    const struct { const char *config, *domain; } cases[] = {
        {"nameserver 10.0.0.1\n", ""},
        {"domain firma.local\nnameserver 10.0.0.1\n", "firma.local"},
        {"search kontor.firma.no firma.no\n", "kontor.firma.no"},
        {"search a.no\ndomain b.no\n", "b.no"},                    // the domain comes first
        {"domain old.no\ndomain new.no\n", "new.no"},             // the last entry counts
        {"# domain commented.no\n; domain also.no\n", ""},
        {"\tdomain  tabbed.no  \r\n", "tabbed.no"},
        {"domain\nsearch\n", ""},
        {"domainx wrong.no\n", ""},
        {"domain absolute.no.\n", "absolute.no"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NetworkDomainFromResolverConfig(c.config), QString(c.domain)) << c.config;
}

TEST(SystemQueries, IpAddressRules)
{
    const QStringList up = {"127.0.0.1", "0.0.0.0", "192.168.1.20", "10.1.1.1"};
    const struct { const char *given, *domain; QStringList addresses; const char *result; } cases[] = {
        {"10.0.0.5", "", up, "10.0.0.5"},               // the switch wins, domain or not
        {"10.0.0.5", "firma.no", up, "10.0.0.5"},
        {"", "", up, ""},                               // no domain: no address
        {"", "firma.no", up, "192.168.1.20"},
        {"", "firma.no", {"127.0.0.1", "127.1.2.3"}, "0.0.0.0"},
        {"", "firma.no", {}, "0.0.0.0"},
        {"", "firma.no", {"", "0.0.0.0", "172.16.0.9"}, "172.16.0.9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IpAddressFrom(c.given, c.domain, c.addresses), QString(c.result)) << c.given << " " << c.domain;

    // Reads the real interfaces, so only what holds on an ordinary machine is checked: loopback is
    // present, and no address holds a colon, which rules out IPv6.
    const QStringList own = InterfaceAddresses();
    EXPECT_TRUE(own.contains("127.0.0.1"));
    for (const QString &a : own)
        EXPECT_FALSE(a.contains(':')) << a.toStdString();
}

TEST(SystemQueries, FoldersFromTheEnvironment)
{
    // Declared before the guards and therefore destroyed after them, so the variables no longer
    // point into the scratch folder when it is removed.
    auto dir = testenv::scratchDir();
    const QString home = dir->filePath("home");
    QDir().mkpath(home + "/Skrivebord");
    EnvGuard h("HOME", home);
    EnvGuard x("XDG_CONFIG_HOME", home + "/.config");
    EnvGuard t("TMPDIR", dir->filePath("Temp"));
    EnvGuard c("CUPS_SERVERROOT", dir->filePath("cups"));

    // The value holds a literal $HOME that the lookup has to expand. The .config folder does not
    // exist yet; the tests rely on writeFile making the missing parent folders.
    ASSERT_TRUE(testenv::writeFile(home + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Skrivebord\"\n"));
    EXPECT_EQ(DesktopFolder(), home + "/Skrivebord/");
    // Without the file the lookup falls back to "Desktop" below the home folder. That folder is
    // not created here, so the path is returned whether or not it exists. It ends in a slash,
    // unlike the temporary folder below.
    QFile::remove(home + "/.config/user-dirs.dirs");
    EXPECT_EQ(DesktopFolder(), home + "/Desktop/");

    EXPECT_EQ(QueryTempFolder(), dir->filePath("Temp"));

    // The same call gives an empty string before the folder exists and its path afterwards, so the
    // lookup must check the disk anew and not keep its first answer.
    EXPECT_EQ(QueryNotesDataFolder(), QString());
    QDir().mkpath(home + "/notes/data");
    EXPECT_EQ(QueryNotesDataFolder(), home + "/notes/data");

    EXPECT_EQ(QuerySpoolFolder(), QString());   // no CUPS configuration at all
    const QString conf = dir->filePath("cups/cups-files.conf");
    // A configuration file without an active RequestRoot line gives the default folder, while a
    // missing file, as tested above, gives an empty string. The commented line must not be taken
    // for a setting.
    ASSERT_TRUE(testenv::writeFile(conf, "# RequestRoot /not/this\nLogLevel warn\n"));
    EXPECT_EQ(QuerySpoolFolder(), "/var/spool/cups");
    // RequestRootX stands last on purpose: if the keyword were matched by its beginning alone,
    // "/no" could replace the right value.
    ASSERT_TRUE(testenv::writeFile(conf, "RequestRoot /srv/print/spool\nRequestRootX /no\n"));
    EXPECT_EQ(QuerySpoolFolder(), "/srv/print/spool");
}

// --- Opening documents and programs ---------------------------------------------------------

// A private bin folder whose xdg-open and test program write their working folder and their
// arguments (NUL-separated) to the file named by RK_RECORD, so that the test sees exactly
// what reached them.
class OpenDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = testenv::scratchDir();
        bin = dir->filePath("bin");
        // The record is written to a ".part" file and then renamed. The rename makes the final
        // name appear with its full content, so recorded() can take the mere existence of the file
        // as the sign that it is complete.
        const QByteArray recorder =
            "#!/bin/sh\n"
            "{ printf '%s\\0' \"$0\" \"$(pwd)\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; }"
            " > \"$RK_RECORD.part\" && mv \"$RK_RECORD.part\" \"$RK_RECORD\"\n";
        for (const char *name : {"xdg-open", "rkprog"}) {
            ASSERT_TRUE(testenv::writeFile(bin + "/" + name, recorder));
            QFile::setPermissions(bin + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The private folder comes first so that its xdg-open hides an installed one. The system
        // folders must stay on the path because the recorder script itself calls mv.
        path = std::make_unique<EnvGuard>("PATH", bin + ":/usr/bin:/bin");
    }

    // Starts one opening and returns what the started program recorded: its own name, its
    // working folder, then its arguments.
    QStringList recorded(const std::function<bool()> &open)
    {
        // Each call gets its own file name from the counter; with a shared name, the record of an
        // earlier call would end the wait below at once.
        const QString file = dir->filePath(QString("record-%1").arg(++count));
        // The started program inherits the variable from this process, so the guard has to be in
        // place before open() runs.
        EnvGuard record("RK_RECORD", file);
        EXPECT_TRUE(open());
        // The started program runs beside the test, and open() may return before it has written
        // anything. The loop looks every 10 ms and gives up after 20 seconds, so a program that
        // never starts ends in a failed comparison and not in a hang.
        QDeadlineTimer wait(20000);
        while (!QFileInfo::exists(file) && !wait.hasExpired())
            QThread::msleep(10);
        QByteArray bytes = testenv::readFile(file);
        // Every recorded item ends in a NUL, so exactly one is removed before splitting. Arguments
        // "a" and "" are recorded as a, NUL, NUL; after the cut the split gives "a" and "", and
        // the empty argument survives.
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        QStringList parts;
        for (const QByteArray &p : bytes.split('\0'))
            parts << QString::fromLocal8Bit(p);
        // The script records the path it was started by; only the file name is kept, so
        // expectations need not name the private folder.
        if (!parts.isEmpty())
            parts[0] = QFileInfo(parts[0]).fileName();
        // Splitting empty data gives a list with one empty item, so the case of no record is
        // turned into an empty list here.
        return bytes.isEmpty() ? QStringList() : parts;
    }

    // Declared before the PATH guard, hence destroyed after it: PATH is restored while the folder
    // it names still exists.
    std::unique_ptr<QTemporaryDir> dir;
    QString bin;
    std::unique_ptr<EnvGuard> path;
    int count = 0;
};

TEST_F(OpenDocumentTest, DocumentsAndAddressesReachTheHandlerUnchanged)
{
    // A legal file name full of shell syntax. If a shell ever read it, the touch command would
    // create a file "pwned", which the last two checks of this test look for in both the scratch
    // folder and the current folder.
    const QString doc = dir->filePath("rapport 12; $(touch pwned) & `id` 'x'.pdf");
    ASSERT_TRUE(testenv::writeFile(doc, "%PDF"));
    const QString work = dir->filePath("work");
    QDir().mkpath(work);

    // Without a folder argument the started program inherits the test's own working folder, which
    // is why the second recorded item is the current path.
    EXPECT_EQ(recorded([&] { return OpenDocument(doc); }),
              QStringList({"xdg-open", QDir::currentPath(), doc}));
    // A relative name is found in the working folder and handed over by its full path.
    ASSERT_TRUE(testenv::writeFile(work + "/notat.txt", "x"));
    EXPECT_EQ(recorded([&] { return OpenDocument("notat.txt", QString(), work); }),
              QStringList({"xdg-open", work, work + "/notat.txt"}));
    // The address has to arrive byte for byte, with its blank, dollar sign and backquotes, and the
    // parameter string given with it is not passed on.
    const QString url = "https://example.com/sok?q=a b&x=$HOME;y=`id`";
    EXPECT_EQ(recorded([&] { return OpenDocument(url, "ignored params"); }),
              QStringList({"xdg-open", QDir::currentPath(), url}));
    // Item 2 is the first argument, after the program name and the working folder. value() gives
    // an empty string when nothing was recorded, so a missing record fails the comparison without
    // an index error.
    EXPECT_EQ(recorded([&] { return OpenDocument("mailto:ola@firma.no"); }).value(2), "mailto:ola@firma.no");
    // Never an option of the handler.
    EXPECT_EQ(recorded([&] { return OpenDocument("--manual", QString(), work); }).value(2), work + "/--manual");
    // Folders go to the handler too, as do the text editor and file manager of the suite.
    EXPECT_EQ(recorded([&] { return OpenDocument(work); }).value(2), work);
    // For these two program names the parameter is the document to open: the handler is started
    // with it, and the .exe name itself does not reach the handler.
    EXPECT_EQ(recorded([&] { return OpenDocument("notepad.exe", doc); }).value(2), doc);
    EXPECT_EQ(recorded([&] { return OpenDocument("explorer.exe", work, work); }),
              QStringList({"xdg-open", work, work}));

    EXPECT_FALSE(QFileInfo::exists(dir->filePath("pwned")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("pwned")));
}

TEST_F(OpenDocumentTest, ProgramsGetTheirArgumentsOneByOne)
{
    const QString work = dir->filePath("arbeid mappe");
    QDir().mkpath(work);

    // The mail programs' compose parameter: the double quotes group, nothing else is parsed.
    EXPECT_EQ(recorded([&] {
                  // The double quotes are removed and hold the blank in "Avvik 12" together, while
                  // single quotes, semicolon and $(id) stay plain text. The result is two
                  // arguments, not three.
                  return OpenDocument("rkprog", "-compose \"to='ola@firma.no',subject=Avvik 12;$(id)\"");
              }),
              QStringList({"rkprog", QDir::currentPath(), "-compose", "to='ola@firma.no',subject=Avvik 12;$(id)"}));
    // The .exe ending is dropped to find "rkprog", and two blanks in a row separate two arguments
    // without producing an empty one between them.
    EXPECT_EQ(recorded([&] { return OpenDocument("rkprog.exe", "a  b", work); }),
              QStringList({"rkprog", work, "a", "b"}));

    // Here the arguments are already a list, so nothing may be split, expanded or dropped, not
    // even the empty string or the lone star.
    const QStringList args = {"fil med mellomrom.pdf", "$HOME", "`id`", "a;b|c&d", "'\"", "", "*"};
    EXPECT_EQ(recorded([&] { return OpenDocumentArgs("rkprog", args, work); }),
              QStringList({"rkprog", work}) + args);

    // A program file given by its path runs itself; a document that only carries the
    // execute bit is opened by the handler instead.
    const QString tool = work + "/oppdater";
    QFile::copy(bin + "/rkprog", tool);
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(recorded([&] { return OpenDocumentArgs(tool, {"/opt/x y/reklamasjon"}, work); }),
              QStringList({"oppdater", work, "/opt/x y/reklamasjon"}));
    const QString doc = work + "/tegning.dwg";
    ASSERT_TRUE(testenv::writeFile(doc, "AC1015"));
    QFile::setPermissions(doc, QFile::ReadOwner | QFile::ExeOwner);
    // The execute bit alone does not make the drawing a program. The handler receives only the
    // path, and "-x" is left out.
    EXPECT_EQ(recorded([&] { return OpenDocument(doc, "-x"); }), QStringList({"xdg-open", QDir::currentPath(), doc}));
    // A program of the working folder called by its bare name is not run.
    QFile::copy(bin + "/rkprog", work + "/planted");
    QFile::setPermissions(work + "/planted", QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(recorded([&] { return OpenDocument("planted", "-x", work); }),
              QStringList({"xdg-open", work, work + "/planted"}));
    // The same file does run when "./" marks the name as a path, and then it receives its
    // argument. Compare the bare name above, which goes to the handler.
    EXPECT_EQ(recorded([&] { return OpenDocument("./planted", "-x", work); }),
              QStringList({"planted", work, "-x"}));
}

TEST_F(OpenDocumentTest, NothingToStartIsNotReportedAsStarted)
{
    EXPECT_FALSE(OpenDocument(QString()));
    EXPECT_FALSE(OpenDocument("notepad.exe"));
    // The folder "empty" is never created, so no handler can be found on this path and the call
    // must report failure.
    EnvGuard noHandler("PATH", dir->filePath("empty"));
    EXPECT_FALSE(OpenDocument("https://example.com"));
}

// --- Folder chooser ----------------------------------------------------------------------------

// Runs `act` on the folder chooser as soon as it is shown.
void onDialog(const std::function<void(QFileDialog *)> &act)
{
    // SelectFolder blocks in the dialog's own event loop, so the action has to be set up before
    // the call and run from a timer inside that loop. Whatever the action captures by reference
    // must live until SelectFolder returns.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            // Stopped before acting, so that events handled during the action cannot start it a
            // second time. The timer is in the middle of its own signal here, so it is deleted
            // later, from the event loop.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start(20);
}

TEST(SelectFolder, CancelKeepsTheStartFolderAndEnterTakesTheTypedOne)
{
    auto dir = testenv::scratchDir();
    EnvGuard config("XDG_CONFIG_HOME", dir->filePath("config")); // the dialog keeps its state there
    const QString start = dir->filePath("start");
    const QString other = dir->filePath("annen mappe");
    QDir().mkpath(start);
    QDir().mkpath(other);

    QString caption;
    // The title is copied while the dialog is open, since it can no longer be asked once
    // SelectFolder has returned.
    onDialog([&caption](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(SelectFolder(start), start);
    EXPECT_EQ(caption, "Velg mappe");

    onDialog([&other](QFileDialog *dialog) {
        // "fileNameEdit" is the object name Qt's own widget dialog gives its input line.
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        // The whole path at once: typed key by key, the dialog's background folder listing
        // races the keys and may jump into "/" after the first one.
        edit->setFocus();
        edit->setText(other);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(SelectFolder(start), other);
}

// --- Desktop launcher -------------------------------------------------------------------------

// The program an Exec line starts, read back by the desktop entry rules: first the value's
// own escapes, then the quoting of the one argument and the doubled '%'.
QString execProgram(const QStringList &lines)
{
    // If there were several Exec lines, the last would count; with none the result is an empty
    // string.
    QString value;
    for (const QString &l : lines)
        if (l.startsWith("Exec="))
            value = l.mid(5);
    QString unescaped;
    // First pass: a backslash and the character after it become one character. The text
    // "/opt/a\\$b/rk" in its quotes turns into "/opt/a\$b/rk". A single backslash at the very end
    // is kept as it is.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == '\\' && i + 1 < value.size()) {
            const QChar c = value.at(++i);
            unescaped += c == 's' ? QChar(' ') : c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c;
        } else {
            unescaped += value.at(i);
        }
    }
    QString program;
    const bool quoted = unescaped.startsWith('"') && unescaped.endsWith('"') && unescaped.size() >= 2;
    const QString inner = quoted ? unescaped.mid(1, unescaped.size() - 2) : unescaped;
    // Second pass, on the text between the quotes: "\$" becomes "$", so the example ends as
    // /opt/a$b/rk. For "%%" one sign is added and the index moves past both. Backslashes count as
    // escapes here only if the argument was quoted.
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (quoted && inner.at(i) == '\\' && i + 1 < inner.size())
            program += inner.at(++i);
        else if (inner.at(i) == '%' && i + 1 < inner.size() && inner.at(i + 1) == '%')
            program += inner.at(i++);
        else
            program += inner.at(i);
    }
    return program;
}

TEST(DesktopLauncher, ExecLineQuotesThePathForTheLauncher)
{
    auto dir = testenv::scratchDir();
    // Expected values are C++ literals, so their backslashes are doubled once more. A single
    // backslash in the path stands as four in the file: quoting makes it two and the value's own
    // escaping doubles those. A percent sign is doubled but needs no quotes.
    const struct { const char *program, *exec; } cases[] = {
        {"/opt/rk/reklamasjon", "/opt/rk/reklamasjon"},
        {"/opt/Mine programmer/reklamasjon", "\"/opt/Mine programmer/reklamasjon\""},
        {"/opt/100%/rk", "/opt/100%%/rk"},
        {"/opt/a$b/rk", "\"/opt/a\\\\$b/rk\""},
        {"/opt/say \"hi\"/rk", "\"/opt/say \\\\\"hi\\\\\"/rk\""},
        {"/opt/back\\slash/rk", "\"/opt/back\\\\\\\\slash/rk\""},
    };
    for (const auto &c : cases) {
        // The same file name serves each case, so each write also has to replace the launcher left
        // by the one before.
        const QString file = dir->filePath("rk.desktop");
        QString error;
        ASSERT_TRUE(WriteDesktopLauncher(file, c.program, "Reklamasjon og Avvik", &error)) << error.toStdString();
        const QStringList lines = QString::fromUtf8(testenv::readFile(file)).split('\n');
        EXPECT_EQ(lines.value(0), "[Desktop Entry]");
        EXPECT_TRUE(lines.contains("Type=Application"));
        EXPECT_TRUE(lines.contains("Name=Reklamasjon og Avvik"));
        EXPECT_TRUE(lines.contains(QString("Exec=") + c.exec)) << c.program;
        // The exact line above fixes the spelling; reading it back here shows that the spelling
        // leads to the original path again.
        EXPECT_EQ(execProgram(lines), QString(c.program));
    }

    // A path with a line break is refused: the call fails, gives an error text and leaves no file
    // behind.
    QString error;
    EXPECT_FALSE(WriteDesktopLauncher(dir->filePath("rk2.desktop"), "/opt/ny\nlinje/rk", "X", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("rk2.desktop")));
}

TEST(DesktopLauncher, ShortcutLandsOnTheDesktopAndNeedsItThere)
{
    auto dir = testenv::scratchDir();
    const QString home = dir->filePath("home");
    QDir().mkpath(home + "/.config");
    EnvGuard h("HOME", home);
    EnvGuard x("XDG_CONFIG_HOME", home + "/.config");

    QString error;
    // With no user-dirs file the desktop is home/Desktop, which does not exist yet. The call has
    // to fail with a message and must not create the folder.
    EXPECT_FALSE(CreateDesktopShortcut(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home + "/Desktop"));   // never made here

    QDir().mkpath(home + "/Desktop");
    ASSERT_TRUE(CreateDesktopShortcut(&error)) << error.toStdString();
    const QString program = QCoreApplication::applicationFilePath();
    const QString file = home + "/Desktop/" + QFileInfo(program).fileName() + ".desktop";
    const QStringList lines = QString::fromUtf8(testenv::readFile(file)).split('\n');
    // Wherever the program lies: a folder name with a blank in it is quoted.
    EXPECT_EQ(execProgram(lines), program) << file.toStdString();
    EXPECT_TRUE(QFileInfo(file).isExecutable());
}

// --- Clean-up ----------------------------------------------------------------------------------

QStringList entriesOf(const QString &folder)
{
    // Hidden is needed for dot files and System for broken links and pipes, which would otherwise
    // be left out of the list. Sorting by name allows comparison with literal lists. A missing
    // folder also gives an empty list, so its existence has to be checked separately.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

TEST(CleanFolder, EmptiesTheFolderAndNeverFollowsLinksOut)
{
    auto dir = testenv::scratchDir();
    const QString top = dir->filePath("tmp");
    const QString outside = dir->filePath("outside");
    // Both files are reachable from the cleaned folder through links only, so losing either would
    // show that a link had been followed.
    ASSERT_TRUE(testenv::writeFile(outside + "/keep.txt", "keep"));
    ASSERT_TRUE(testenv::writeFile(outside + "/sub/keep2.txt", "keep"));

    ASSERT_TRUE(testenv::writeFile(top + "/a.txt", "a"));
    ASSERT_TRUE(testenv::writeFile(top + "/.hidden", "h"));
    ASSERT_TRUE(testenv::writeFile(top + "/readonly.txt", "r"));
    QFile::setPermissions(top + "/readonly.txt", QFile::ReadOwner);
    ASSERT_TRUE(testenv::writeFile(top + "/deep/er/still/x.bin", "x"));
    // The next line takes away write permission on this subfolder, so without root rights its file
    // can be deleted only after the permission has been given back.
    ASSERT_TRUE(testenv::writeFile(top + "/locked/inside.txt", "l"));
    ::chmod(QFile::encodeName(top + "/locked").constData(), 0500);
    ASSERT_TRUE(QFile::link(outside, top + "/link-to-folder"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", top + "/link-to-file"));
    // A link without a target counts as not existing for ordinary file checks, so a clean-up that
    // asked for existence first would leave it behind.
    ASSERT_TRUE(QFile::link(dir->filePath("nowhere"), top + "/broken-link"));
    ASSERT_TRUE(QFile::link(outside, top + "/deep/er/link-in-sub"));
    // A pipe is neither a regular file nor a folder, and opening one for reading can block, so it
    // has to be removed by name alone.
    ASSERT_EQ(::mkfifo(QFile::encodeName(top + "/pipe").constData(), 0600), 0);

    EXPECT_TRUE(CleanFolder(top));
    EXPECT_TRUE(QFileInfo(top).isDir());
    EXPECT_EQ(entriesOf(top), QStringList());
    EXPECT_EQ(entriesOf(outside), QStringList({"keep.txt", "sub"}));
    EXPECT_EQ(entriesOf(outside + "/sub"), QStringList({"keep2.txt"}));
    EXPECT_EQ(testenv::readFile(outside + "/keep.txt"), "keep");

    // Through a link to it, with and without the trailing separator, the folder is cleared
    // and the link stays.
    ASSERT_TRUE(testenv::writeFile(top + "/again.txt", "a"));
    ASSERT_TRUE(QFile::link(top, dir->filePath("tmp-link")));
    EXPECT_TRUE(CleanFolder(dir->filePath("tmp-link") + "/"));
    EXPECT_EQ(entriesOf(top), QStringList());
    EXPECT_TRUE(QFileInfo(dir->filePath("tmp-link")).isSymLink());
}

TEST(CleanFolder, LeavesFileSystemsMountedInsideAlone)
{
    auto dir = testenv::scratchDir();
    const QString top = dir->filePath("tmp/");
    const QString mounted = top + "disk";
    ASSERT_TRUE(QDir().mkpath(mounted));
    ASSERT_TRUE(testenv::writeFile(top + "own.txt", "o"));
    // Only a privileged run can mount; elsewhere there is nothing mounted to protect.
    if (::mount("tmpfs", QFile::encodeName(mounted).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
    // Results are collected first and checked after the unmount, so a failed assertion cannot
    // leave the mount behind. The listing must be taken now too, because the file disappears with
    // the mounted file system.
    const bool written = testenv::writeFile(mounted + "/data.txt", "d");
    const bool cleaned = CleanFolder(top);
    const QStringList left = entriesOf(mounted);
    ::umount(QFile::encodeName(mounted).constData());
    ASSERT_TRUE(written);
    // Something had to stay, so the call reports false even though own.txt was deleted. The mount
    // point itself remains as the only entry.
    EXPECT_FALSE(cleaned);
    EXPECT_EQ(left, QStringList({"data.txt"}));
    EXPECT_EQ(entriesOf(top), QStringList({"disk"}));
}

TEST(CleanFolder, RefusesShortMissingAndProtectedFolders)
{
    auto dir = testenv::scratchDir();
    const QString home = dir->filePath("home/ola");
    ASSERT_TRUE(testenv::writeFile(home + "/dokument.txt", "d"));
    ASSERT_TRUE(testenv::writeFile(dir->filePath("ab/keep"), "k"));
    ASSERT_TRUE(testenv::writeFile(dir->filePath("abcde/keep"), "k"));
    ASSERT_TRUE(testenv::writeFile(dir->filePath("abcdef/gone"), "g"));
    ASSERT_TRUE(QFile::link(home, dir->filePath("to-home")));
    EnvGuard h("HOME", home);
    const QString cwd = QDir::currentPath();
    // The first three cases are relative names, which keep the path short enough to reach the
    // length limit. They resolve only from inside the scratch folder.
    ASSERT_TRUE(QDir::setCurrent(dir->path()));

    // The length is counted with the closing slash: six characters are refused, seven accepted.
    // The last case resolves to the parent of the home folder, so the comparison must work on the
    // resolved path; it also needs "abcdef" to be still there after it was emptied.
    const struct { QString folder; bool cleans; } cases[] = {
        {"ab", false},                     // "ab/" is 3 characters
        {"abcde", false},                  // "abcde/" is 6
        {"abcdef", true},                  // "abcdef/" is 7
        {dir->filePath("missing"), false},
        {home, false},                     // the home folder
        {home + "/", false},
        {dir->filePath("home"), false},    // above it
        {dir->path(), false},
        {dir->filePath("to-home"), false}, // by a link
        {dir->filePath("abcdef/../home/ola/.."), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanFolder(c.folder), c.cleans) << c.folder.toStdString();
    // Put back before the checks below, so the process is not inside the scratch folder when that
    // is removed.
    QDir::setCurrent(cwd);

    EXPECT_EQ(entriesOf(dir->filePath("ab")), QStringList({"keep"}));
    EXPECT_EQ(entriesOf(dir->filePath("abcde")), QStringList({"keep"}));
    EXPECT_EQ(entriesOf(dir->filePath("abcdef")), QStringList());
    EXPECT_EQ(entriesOf(home), QStringList({"dokument.txt"}));

    // A top-level folder is a system folder, whatever it is called; only root can make one.
    const QString topLevel = QString("/rk-clean-guard-%1").arg(::getpid());
    // Creating a folder directly below the root fails for an ordinary user, and this part is then
    // passed over silently.
    if (QDir().mkdir(topLevel)) {
        ASSERT_TRUE(testenv::writeFile(topLevel + "/keep", "k"));
        EXPECT_FALSE(CleanFolder(topLevel));
        EXPECT_EQ(entriesOf(topLevel), QStringList({"keep"}));
        QDir(topLevel).removeRecursively();
    }
}

// --- With the settings store and the log running -----------------------------------------

// The real start-up on a private APPDATA, with the log switched on.
class WithStore : public ::testing::Test
{
protected:
    void start(const QStringList &switches)
    {
        dir = testenv::scratchDir();
        // Has to be in place before SettingsStartup below, so that the start-up sees the private
        // folder.
        appdata = std::make_unique<EnvGuard>("APPDATA", dir->filePath("appdata"));
        cwd = QDir::currentPath();
        QDir().mkpath(dir->filePath("work"));
        QDir::setCurrent(dir->filePath("work"));
        // Log lines are read back as date, time and message: a locale whose times hold a
        // blank ("3:45:50 AM") would shift them.
        oldLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        // The store outlives a single test, so what an earlier one left is dropped before starting
        // up. The first item of the list below stands for the program name, and the switches
        // follow it.
        ResetSettingsStore();
        SettingsStartup(QStringList{"reklamasjon"} + switches);
        SetLogSwitch(true);
        ClearLog();
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the store is reset while APPDATA
        // still names the private folder, and the working folder is left before it is deleted. If
        // start() was never called, oldLocale holds the default locale from construction and cwd
        // is empty.
        QLocale::setDefault(oldLocale);
        ResetSettingsStore();
        if (!cwd.isEmpty())
            QDir::setCurrent(cwd);
    }
    QStringList logMessages() const
    {
        QStringList messages;
        const QString text = fromCp1252(testenv::readFile(LogFilePath()));
        for (const QString &line : text.split("\r\n", Qt::SkipEmptyParts)) {
            // Takes everything from the third blank-separated field on, so blanks inside the
            // message are kept.
            const QString message = line.section(' ', 2); // after the date and the time
            if (!message.startsWith("LOGGFIL")) // the clearing's own line
                messages << message;
        }
        return messages;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<EnvGuard> appdata;
    QString cwd;
    QLocale oldLocale;
};

TEST_F(WithStore, IpSwitchComesFirst)
{
    start({"-ip", "10.0.0.5"});
    EXPECT_EQ(QueryIpAddress(), "10.0.0.5");

    // Starts up again without the switch in the same process, which shows that the address given
    // earlier does not linger.
    ResetSettingsStore();
    SettingsStartup(QStringList{"reklamasjon"});
    const QString address = QueryIpAddress();
    if (QueryNetworkDomain().isEmpty()) {
        EXPECT_EQ(address, QString());
    } else {
        EXPECT_FALSE(address.isEmpty());
        EXPECT_FALSE(address.startsWith("127."));
    }
}

TEST_F(WithStore, TemporaryFilesOnlyWhereTheNameSaysSo)
{
    start({});
    const QString tmp = dir->filePath("appdata/Varnholt/tmp/");
    const QString temp = dir->filePath("Temp");
    const QString spool = dir->filePath("print/spool");
    EnvGuard t("TMPDIR", temp);
    EnvGuard c("CUPS_SERVERROOT", dir->filePath("cups"));
    ASSERT_TRUE(testenv::writeFile(dir->filePath("cups/cups-files.conf"), ("RequestRoot " + spool + "\n").toLocal8Bit()));
    // Puts a file in a subfolder of each of the three places, so afterwards "sub" shows that a
    // place was left alone and an empty list that it was cleared.
    auto fill = [&] {
        for (const QString &folder : {tmp, temp, spool})
            ASSERT_TRUE(testenv::writeFile(folder + "/sub/file.txt", "x"));
    };

    SetFolderPath("tmp", tmp);
    fill();
    // With false only the program's own folder is cleared, and the log holds just the one line for
    // it. With true, further down, the system's temporary folder and the print spool follow, in
    // that order.
    CleanTemporaryFiles(false);
    EXPECT_EQ(entriesOf(tmp), QStringList());
    EXPECT_EQ(entriesOf(temp), QStringList({"sub"}));
    EXPECT_EQ(entriesOf(spool), QStringList({"sub"}));
    EXPECT_EQ(logMessages(), QStringList({"Sletter midlertidige filer opprettet av Varnholt programmer"}));

    ClearLog();
    fill();
    CleanTemporaryFiles(true);
    EXPECT_EQ(entriesOf(tmp), QStringList());
    EXPECT_EQ(entriesOf(temp), QStringList());
    EXPECT_EQ(entriesOf(spool), QStringList());
    EXPECT_EQ(logMessages(), QStringList({"Sletter midlertidige filer opprettet av Varnholt programmer",
                                          "Sletter midlertidige filer i Windows", "Sletter skriverkøer"}));

    // Folders whose names do not say what they are stay as they are. The program's own one
    // must live outside the system's temporary folder for that, whose path holds "TMP".
    // The checkout itself may lie below such a folder, so take the first candidate whose
    // path says nothing of the kind.
    QString base;
    // Compared in upper case and anywhere in the path, so a folder below "Templates" is rejected
    // as well, because it contains TEMP.
    for (const QString &candidate : {QCoreApplication::applicationDirPath(), QDir::homePath()}) {
        const QString upper = candidate.toUpper();
        if (!upper.contains("TMP") && !upper.contains("TEMP") && !upper.contains("SPOOL")) {
            base = candidate;
            break;
        }
    }
    // The checks further up have already run by now; only the remaining part is skipped.
    if (base.isEmpty())
        GTEST_SKIP() << "no writable folder outside a temporary folder";
    auto elsewhere = std::make_unique<QTemporaryDir>(base + "/rk-clean-XXXXXX");
    ASSERT_TRUE(elsewhere->isValid());
    const QString rensk = elsewhere->filePath("rensk/");
    ASSERT_TRUE(testenv::writeFile(rensk + "keep.txt", "k"));
    // The scratch folder itself may lie below a folder called temp or spool, so this one
    // goes outside it too.
    const QString other = elsewhere->filePath("annet");
    ASSERT_TRUE(testenv::writeFile(other + "/keep.txt", "k"));
    ASSERT_TRUE(testenv::writeFile(dir->filePath("cups/cups-files.conf"), ("RequestRoot " + other + "\n").toLocal8Bit()));
    // Covers the guard set earlier for the same variable. Guards are destroyed in reverse order,
    // so this one restores the test's value first and the earlier one then restores the original.
    EnvGuard t2("TMPDIR", other);
    SetFolderPath("tmp", rensk);
    // Temporary folder and spool now both point to "annet" and the program's own folder is
    // "rensk". Full cleaning is requested, yet none of the names allows it, so both files must
    // remain.
    CleanTemporaryFiles(true);
    EXPECT_EQ(entriesOf(rensk), QStringList({"keep.txt"}));
    EXPECT_EQ(entriesOf(other), QStringList({"keep.txt"}));
}

// Makes `file` undeletable: immutable for root; otherwise its folder is made read-only, which
// the clean-up leaves alone for the folder it was asked to clear.
class Undeletable
{
public:
    explicit Undeletable(const QString &path) : file(path)
    {
        testenv::writeFile(file, "l");
        // Root may delete files from a read-only folder, so permissions would not hold the file
        // there and the immutable flag is used instead.
        if (::geteuid() == 0) {
            fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            int flags = 0;
            // The chain stops at the first failure: the flag is added to the existing ones only
            // after they were read. Where the file system does not support it, ready stays false
            // and the test stops at its assertion.
            immutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                        && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
            ready = immutable;
        } else {
            folder = QFileInfo(file).absolutePath();
            // Deleting a file needs write permission on its folder, not on the file, so this holds
            // everything directly in the folder. The contents of subfolders can still go.
            ready = ::chmod(QFile::encodeName(folder).constData(), 0500) == 0;
        }
    }
    ~Undeletable()
    {
        // The flag has to be cleared or the scratch folder could not be removed afterwards. The
        // descriptor opened in the constructor is kept for this.
        if (immutable) {
            int flags = 0;
            ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
        if (!folder.isEmpty())
            ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    // A copy would close the same descriptor and undo the lock a second time.
    Undeletable(const Undeletable &) = delete;
    Undeletable &operator=(const Undeletable &) = delete;

    const QString file;
    bool ready = false;

private:
    int fd = -1;
    bool immutable = false;
    // Set only when the read-only folder method is used; the destructor takes an empty value to
    // mean there are no permissions to restore.
    QString folder;
};

TEST_F(WithStore, VerboseLinesAndFailuresInTheLog)
{
    start({"--debug"});
    ASSERT_TRUE(VerboseSwitch());
    const QString top = dir->filePath("clean/");
    ASSERT_TRUE(testenv::writeFile(top + "a.txt", "a"));
    ASSERT_TRUE(testenv::writeFile(top + "sub/b.txt", "b"));
    EXPECT_TRUE(CleanFolder(dir->filePath("clean")));
    // Fixes the order as well: a folder's own line, then its files, then its subfolders. Folder
    // names are logged with a closing slash even though the argument had none.
    EXPECT_EQ(logMessages(), QStringList({"Sletter mappen " + top, "Sletter " + top + "a.txt",
                                          "Sletter mappen " + top + "sub/", "Sletter " + top + "sub/b.txt"}));

    // What cannot go is logged and skipped; the rest goes, and the errors are counted.
    SetVerboseSwitch(false);
    ClearLog();
    const bool root = ::geteuid() == 0;
    // Without root rights the locked folder is top itself, so c.txt, locked.txt and "sub" all stay
    // and three errors are logged, though sub/b.txt goes. As root only locked.txt inside "sub"
    // resists; "sub" is then not empty and cannot be removed, which makes two errors.
    const QString holder = root ? top + "sub/" : top;   // where the undeletable file sits
    ASSERT_TRUE(testenv::writeFile(top + "sub/b.txt", "b"));
    ASSERT_TRUE(testenv::writeFile(holder + "c.txt", "c"));
    {
        // The block ends the lock's life as soon as the checks are done, before the fixture
        // removes the scratch folder.
        Undeletable locked(holder + "locked.txt");
        ASSERT_TRUE(locked.ready);
        EXPECT_FALSE(CleanFolder(top));
        QStringList expected = {"FEIL: kan ikke slette filen " + holder + "c.txt",
                                "FEIL: kan ikke slette filen " + locked.file};
        if (root)
            expected = QStringList({"FEIL: kan ikke slette filen " + locked.file,
                                    "FEIL: kan ikke slette mappen " + top + "sub/"});
        else
            expected.append("FEIL: kan ikke slette mappen " + top + "sub/");
        EXPECT_EQ(logMessages(), expected);
        EXPECT_EQ(LogErrorCount(), expected.size());
        EXPECT_EQ(QFileInfo::exists(top + "sub/b.txt"), false);
        // c.txt shares the folder with the locked file. The read-only folder holds it as well,
        // while the immutable flag protects just the one file, so as root it is deleted.
        EXPECT_EQ(QFileInfo::exists(holder + "c.txt"), !root);
    }
}

} // namespace
