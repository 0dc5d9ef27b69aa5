// Start-up and shutdown of the settings store: command-line switches, where the settings
// file is found, the folder tree, the log's start and closing lines, read-only and failing
// settings files at the end; and the operations that need the started store: folders by
// name, window placement and the current user.
#include "cp1252.h"
#include "inifile.h"
#include "log.h"
#include "settings.h"
#include "systemqueries.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A private base folder (APPDATA) and working folder for every test.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = testenv::scratchDir();
        m_oldAppData = qgetenv("APPDATA");
        m_oldCwd = QDir::currentPath();
        // This folder is not created here, unlike the working folder below, so that tests can
        // watch start-up make it.
        qputenv("APPDATA", QFile::encodeName(m_dir->filePath("appdata")));
        // Start-up prefers a VARNHOLT.INI in the working folder, so each test gets an empty one of
        // its own. Without it, a stray file could decide which settings are loaded.
        QDir().mkpath(m_dir->filePath("work"));
        QDir::setCurrent(m_dir->filePath("work"));
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        ResetSettingsStore();
        m_base = m_dir->filePath("appdata/Varnholt/");
    }
    void TearDown() override
    {
        // The store is reset and the working folder left while the scratch directory still exists;
        // m_dir is destroyed with the fixture, after this.
        ResetSettingsStore();
        QDir::setCurrent(m_oldCwd);
        QLocale::setDefault(QLocale::c());
        qputenv("APPDATA", m_oldAppData);
    }

    void start(const QStringList &switches = {})
    {
        // Start-up gets its arguments as a program sees them, with a program name in the first
        // place, so the switches begin at index 1.
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")} + switches);
    }

    // The base folder's settings file, written before start-up.
    void givenSettings(const QByteArray &standard)
    {
        // Adds the section header itself, so callers pass bare key lines that must end in CR LF.
        // It has to run before start(), which is when the file is looked for.
        ASSERT_TRUE(testenv::writeFile(m_base + "etc/VARNHOLT.INI", "[STANDARD]\r\n" + standard));
    }

    // Reads the log back from disk and strips the time stamps, so that tests can compare whole
    // lines. Several tests delete the log first to limit the result to later lines, and a log that
    // does not exist must come back as an empty list.
    QStringList logMessages() const
    {
        QStringList out;
        const QString text = fromCp1252(testenv::readFile(LogFilePath()));
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << line.section(QLatin1Char(' '), 2); // after date and time
        return out;
    }

    // Owns the tree that holds both the appdata and the work folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_oldAppData;
    QString m_oldCwd;
    // The base folder with its trailing slash, so that tests can append relative names directly.
    QString m_base;
};

// Returns the permission bits together with set-user-ID, set-group-ID and sticky, without the file
// type. A path that cannot be examined gives 0, which matches none of the modes expected below.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Sets the mode exactly, where creating a file leaves it to the umask. It returns nothing because
// ASSERT needs a void function.
void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

} // namespace

TEST_F(StartupTest, CommandLineSwitches)
{
    struct Case
    {
        QStringList args;
        bool verbose, install;
        QString address, user;
    };
    // Besides recognising switches, the rows fix their limits: an address is cut to 15 characters,
    // so 1234567890123456789 becomes 123456789012345, and a user name to 63. The -install switch
    // turns verbose on as well, a switch without its value is ignored, and -autologon with its
    // argument does not stop --debug from being seen after it.
    const Case cases[] = {
        {{}, false, false, "", ""},
        {{"--debug"}, true, false, "", ""},
        {{"-install"}, true, true, "", ""},
        {{"-ip", "10.0.0.5"}, false, false, "10.0.0.5", ""},
        {{"-ip", "1234567890123456789"}, false, false, "123456789012345", ""},
        {{"--user", "ola"}, false, false, "", "ola"},
        {{"--user", QString(70, 'u')}, false, false, "", QString(63, 'u')},
        {{"--user", "--debug"}, true, false, "", "--debug"}, // a value is still a switch
        {{"-ip"}, false, false, "", ""},
        {{"--DEBUG", "-Install", "--user=ola"}, false, false, "", ""}, // exact spelling only
        {{"-autologon", "srv@10.0.0.1", "--debug"}, true, false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        // Each row begins with a reset store, so that no switch from the row before remains in
        // force.
        ResetSettingsStore();
        start(c.args);
        EXPECT_EQ(VerboseSwitch(), c.verbose);
        EXPECT_EQ(InstallSwitch(), c.install);
        EXPECT_EQ(CommandLineAddress(), c.address);
        EXPECT_EQ(CommandLineUser(), c.user);
    }
}

TEST_F(StartupTest, SettingsFileInTheWorkingFolderWins)
{
    const QString work = QDir::currentPath() + "/";
    ASSERT_TRUE(testenv::writeFile(work + "VARNHOLT.INI", "[STANDARD]\r\nLogToFile=1\r\nNet_Alias=Her\r\n"));
    // Both folders now hold a settings file with different aliases, Her and Der, so the alias read
    // after start-up shows which file was loaded.
    givenSettings("Net_Alias=Der\r\n");
    ASSERT_TRUE(QDir().mkpath(m_base + "data")); // not a first start
    start();
    EXPECT_EQ(SettingsFilePath(), work + "VARNHOLT.INI");
    // The folder of the settings file becomes the etc folder, and the same path is recorded under
    // etc_folder, even though the base folder has an etc of its own.
    EXPECT_EQ(EtcFolder(), work);
    EXPECT_EQ(ReadNetAlias(), QStringLiteral("Her"));
    EXPECT_TRUE(logMessages().contains("INIFIL: " + work + "VARNHOLT.INI"));
    SelectSettingsSection("FOLDERS");
    EXPECT_EQ(ReadSetting("etc_folder"), work);
    ResetSettingsSection();
}

TEST_F(StartupTest, WithoutOneTheBaseFoldersEtcIsUsedAndCreated)
{
    // Neither the working folder nor the base folder holds a settings file at this point.
    start();
    EXPECT_EQ(SettingsFilePath(), m_base + "etc/VARNHOLT.INI");
    EXPECT_EQ(EtcFolder(), m_base + "etc/");
    EXPECT_TRUE(QFileInfo(m_base + "etc").isDir());
    SettingsShutdown();
    EXPECT_TRUE(QFileInfo::exists(m_base + "etc/VARNHOLT.INI")); // the first flush creates it
}

TEST_F(StartupTest, FirstStartMakesTheFolderTreeAndRecordsIt)
{
    start();
    const QStringList &names = FolderTreeNames();
    // A fixed count: whoever adds or removes a folder in the tree has to change it here too.
    ASSERT_EQ(names.size(), 24);
    SelectSettingsSection("FOLDERS");
    // Names in the list separate their levels with a backslash. The key keeps it, while the folder
    // on disk and the recorded value use forward slashes and the value ends in one. A name a\b is
    // thus recorded under a\b_folder with a path ending in a/b/.
    for (const QString &name : names) {
        QString onDisk = name;
        onDisk.replace('\\', '/');
        EXPECT_TRUE(QFileInfo(m_base + onDisk).isDir()) << qPrintable(name);
        EXPECT_EQ(ReadSetting(name + "_folder"), m_base + onDisk + "/");
    }
    // The single-user database folder is its owner's alone.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    // All six group and other bits must be clear. For the owner, the next line asks for write
    // permission.
    EXPECT_EQ(QFileInfo(m_base + "data/ff2").permissions() & others, QFile::Permissions());
    EXPECT_TRUE(QFileInfo(m_base + "data/ff2").permissions() & QFile::WriteOwner);
    const QString bin = QFileInfo(ProgramFilePath()).absolutePath() + "/";
    EXPECT_EQ(ReadSetting("bin_folder"), bin);
    // The bin and doc folders follow the program file instead of the base folder: a program in
    // /x/bin/ gives /x/doc/. cleanPath resolves the two dots and drops the trailing slash, which
    // is therefore added again.
    EXPECT_EQ(ReadSetting("doc_folder"), QDir::cleanPath(bin + "../doc") + "/");
    ResetSettingsSection();

    // Recorded in order in the settings file (the etc key was written first, at start-up).
    SettingsShutdown();
    IniFile disk;
    ASSERT_TRUE(disk.load(m_base + "etc/VARNHOLT.INI"));
    // The etc key leads the list because start-up wrote it first. It is skipped in the loop below
    // so that it is not expected a second time at its place in the tree.
    QStringList expected = {"etc_folder", "bin_folder", "doc_folder"};
    for (const QString &name : names)
        if (name != "etc")
            expected << name + "_folder";
    EXPECT_EQ(disk.keys("FOLDERS"), expected);
}

TEST_F(StartupTest, FolderTreeIsMadeInOrderWithMkdirsafesLines)
{
    // Log on before the tree is made, to see each step.
    givenSettings("LogToFile=1\r\n");
    // An existing data folder marks a later start, so start-up leaves the tree alone and the call
    // to CreateFolderTree further down is what makes it.
    ASSERT_TRUE(QDir().mkpath(m_base + "data"));
    start();
    // Everything under the base is removed after start-up, and the log folder alone is put back so
    // that logging can go on. That makes log the one name in the tree that already exists when
    // CreateFolderTree runs.
    ASSERT_TRUE(QDir(m_base).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(m_base + "log"));
    ClearLog();
    CreateFolderTree();

    // ClearLog leaves this line as the first of the new log. After it comes one line per folder in
    // list order: a creation line for each folder, except for log, where the attempt to make an
    // existing folder is logged as an error.
    QStringList expected = {"LOGGFIL TØMT (TextFile.ClearLog)."};
    for (const QString &name : FolderTreeNames()) {
        QString path = m_base + name;
        path.replace('\\', '/');
        expected << (name == "log" ? QStringLiteral("FEIL: [mkdirsafe:17] kan ikke opprette mappen ") + path
                                   : QStringLiteral("Oppretter mappen ") + path);
    }
    EXPECT_EQ(logMessages(), expected);
    EXPECT_EQ(LogErrorCount(), 1);
}

TEST_F(StartupTest, SecondStartMakesNothing)
{
    start();
    SettingsShutdown();
    // The xml folder is removed but data stays. Because data exists, the second start does not
    // count as a first one and xml is not made again.
    ASSERT_TRUE(QDir(m_base + "xml").removeRecursively());
    ResetSettingsStore();
    start();
    EXPECT_FALSE(QFileInfo::exists(m_base + "xml"));
}

TEST_F(StartupTest, InstallRecordsTheTreeAgainAndKeepsVerboseLogging)
{
    const QString work = QDir::currentPath() + "/";
    ASSERT_TRUE(testenv::writeFile(work + "VARNHOLT.INI", "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=0\r\n"));
    // With data in place this is not a first start, so the recording of the tree below must come
    // from -install.
    ASSERT_TRUE(QDir().mkpath(m_base + "data"));
    // A file already in the tree has to survive the install run.
    ASSERT_TRUE(testenv::writeFile(m_base + "xml/behold.txt", "x"));
    start({"-install"});

    // The file says VerboseLogging=0, and the switch still turns verbose logging on.
    EXPECT_TRUE(VerboseSwitch());
    EXPECT_TRUE(QFileInfo::exists(m_base + "xml/behold.txt"));
    SelectSettingsSection("FOLDERS");
    EXPECT_EQ(ReadSetting("etc_folder"), m_base + "etc/"); // though the file is in the working folder
    ResetSettingsSection();
    EXPECT_EQ(SettingsFilePath(), work + "VARNHOLT.INI");

    // From here on the name start is this list of log lines and hides the fixture's method.
    const QStringList start = logMessages();
    ASSERT_GE(start.size(), 4);
    EXPECT_EQ(start.at(0), "START: " + ProgramFilePath());
    EXPECT_EQ(start.at(1), "INIFIL: " + work + "VARNHOLT.INI");
    EXPECT_EQ(start.at(2), "BRUKER: " + CurrentUserName());
    // The login line needs verbose logging, which -install has turned on. Just its beginning is
    // compared, since the rest is not fixed here.
    EXPECT_TRUE(start.at(3).startsWith("LOGIN: "));

    SettingsShutdown();
    const QStringList all = logMessages();
    // The first four lines and the last two are checked by position, which leaves open what is
    // logged between them.
    EXPECT_EQ(all.at(all.size() - 2), "Oppdaterer " + work + "VARNHOLT.INI");
    EXPECT_EQ(all.last(), QStringLiteral("AVSLUTTER PROGRAM. 0 feilmeldinger og 0 advarsler"));
}

TEST_F(StartupTest, StartLinesAndClosingSummary)
{
    // The last field says whether the closing lines are expected at shutdown. That takes both an
    // active log and verbose logging, the latter from the file or from --debug.
    struct Case { QByteArray settings; QStringList args; bool loginAndSummary; };
    const Case cases[] = {
        {"LogToFile=1\r\nVerboseLogging=1\r\n", {}, true},
        {"LogToFile=1\r\n", {}, false},
        {"LogToFile=1\r\n", {"--debug"}, true},
        {"LogToFile=0\r\nVerboseLogging=1\r\n", {}, false}, // verbose needs the log
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings.constData());
        ResetSettingsStore();
        QFile::remove(m_base + "log/reklamasjon.log");
        givenSettings(c.settings);
        start(c.args);
        // Drops the lines written by start-up, so that what remains is the warning written below
        // and whatever shutdown adds.
        QFile::remove(LogFilePath());
        const bool logging = LogSwitch();
        if (logging)
            WriteLog("ADVARSEL: en advarsel");
        SettingsShutdown();
        QStringList got = logMessages();
        // With logging off there must be no lines at all, and the row itself must say that no
        // summary is expected.
        if (!logging) {
            EXPECT_TRUE(got.isEmpty());
            EXPECT_FALSE(c.loginAndSummary);
            continue;
        }
        // The warning is written in every row that gets here. Where a summary follows, it counts
        // that line, recognised by its ADVARSEL prefix: 0 errors and 1 warning.
        QStringList expected = {"ADVARSEL: en advarsel"};
        if (c.loginAndSummary)
            expected << "Oppdaterer " + m_base + "etc/VARNHOLT.INI"
                     << "AVSLUTTER PROGRAM. 0 feilmeldinger og 1 advarsler";
        EXPECT_EQ(got, expected);
    }
}

TEST_F(StartupTest, StartupRunsTheLogsOwnSteps)
{
    // The log is emptied at start even with logging off, and start-up writes its lines
    // after that.
    givenSettings("LogToFile=0\r\nClearLogFileOnStartup=1\r\n");
    // The log is named after the running program file, not after the name that start() passes as
    // first argument.
    const QString log = m_base + "log/" + QFileInfo(ProgramFilePath()).fileName() + ".log";
    ASSERT_TRUE(testenv::writeFile(log, "gammel\r\ngammel\r\n"));
    start();
    EXPECT_EQ(LogFilePath(), log);
    QStringList got = logMessages();
    // The old lines are gone and the emptying line is the single entry: START, INIFIL and BRUKER
    // are not written with LogToFile=0.
    EXPECT_EQ(got, QStringList{"LOGGFIL TØMT (TextFile.ClearLog)."});
    SettingsShutdown();

    ResetSettingsStore();
    givenSettings("LogToFile=1\r\nClearLogFileOnStartup=1\r\n");
    start({"--user", "kari"});
    got = logMessages();
    // With logging on, the start lines follow the emptying line in this order. The user appears in
    // upper case, and there is no login line because verbose logging is off.
    EXPECT_EQ(got, (QStringList{"LOGGFIL TØMT (TextFile.ClearLog).", "START: " + ProgramFilePath(),
                                "INIFIL: " + m_base + "etc/VARNHOLT.INI", "BRUKER: KARI"}));
}

TEST_F(StartupTest, TemporaryFilesAreCleanedWhenAsked)
{
    struct Case { QByteArray settings; bool cleaned; };
    const Case cases[] = {{"DeleteTemporaryFiles=1\r\n", true}, {"DeleteTemporaryFiles=0\r\n", false}};
    for (const Case &c : cases) {
        // Ends the previous row's state before its settings file is replaced, so that the new
        // start reads the new value.
        ResetSettingsStore();
        givenSettings(c.settings);
        ASSERT_TRUE(testenv::writeFile(m_base + "tmp/rest.tmp", "x"));
        start();
        EXPECT_EQ(!QFileInfo::exists(m_base + "tmp/rest.tmp"), c.cleaned) << c.settings.constData();
        // Cleaning takes the contents of the folder and not the folder itself, whichever way the
        // setting stands.
        EXPECT_TRUE(QFileInfo(m_base + "tmp").isDir());
        SettingsShutdown();
    }
}

TEST_F(StartupTest, ReadOnlySettingsFileIsNotWrittenAtShutdownAndSaysSo)
{
    givenSettings("LogToFile=1\r\nVerboseLogging=1\r\n");
    start();
    SettingsShutdown(); // the folder keys are on disk now
    const QString ini = m_base + "etc/VARNHOLT.INI";
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray before = testenv::readFile(ini);

    // The folder keys are stored already, so Firma_Navn is the change that this second run tries
    // to save.
    ResetSettingsStore();
    start();
    WriteSetting("Firma_Navn", "Tapt AS");
    // Removed right before shutdown, so that the log holds nothing but the closing lines.
    QFile::remove(LogFilePath());
    SettingsShutdown();
    EXPECT_EQ(testenv::readFile(ini), before);
    // Shutdown warns and leaves the file as it was. The warning comes before the summary, which
    // therefore counts it: 0 errors and 1 warning.
    EXPECT_EQ(logMessages(), (QStringList{"ADVARSEL: " + ini + " er skrivebeskyttet og vil ikke bli lagret.",
                                          "AVSLUTTER PROGRAM. 0 feilmeldinger og 1 advarsler"}));
}

TEST_F(StartupTest, FailedFlushAtShutdownIsLoggedAndTheProgramEnds)
{
    givenSettings("LogToFile=1\r\n");
    start();
    WriteSetting("Firma_Navn", "Borte AS");
    // With the etc folder gone the flush at shutdown has nowhere to write, and a pending change
    // makes sure that it has something to save.
    ASSERT_TRUE(QDir(m_base + "etc").removeRecursively());
    SettingsShutdown();
    EXPECT_EQ(logMessages().last(), QStringLiteral("INI-CRASH i HS_REG"));
    // Shutdown does not make the folder again in order to save.
    EXPECT_FALSE(QFileInfo::exists(m_base + "etc/VARNHOLT.INI"));
}

TEST_F(StartupTest, FoldersByName)
{
    givenSettings("LogToFile=1\r\n");
    start();
    QFile::remove(LogFilePath());
    // A section other than FOLDERS is selected on purpose: varnholtpath works with the keys in
    // FOLDERS and has to put the caller's section back.
    SelectSettingsSection("Smtp");

    // A name without a key is made under the base folder, once, and recorded on disk.
    EXPECT_EQ(varnholtpath("sync"), m_base + "sync/");
    EXPECT_TRUE(QFileInfo(m_base + "sync").isDir());
    // The second call finds the recorded key and the existing folder, so the log checked below
    // holds one creation line and not two.
    EXPECT_EQ(varnholtpath("sync"), m_base + "sync/");
    EXPECT_EQ(logMessages(), QStringList{"hs_reg.varnholtpath(sync): Lager mappen " + m_base + "sync/"});
    EXPECT_EQ(CurrentSettingsSection(), QStringLiteral("Smtp")); // the caller's section is back
    IniFile disk;
    // The test has not called a flush, so finding the key on disk shows that varnholtpath stored
    // it itself.
    ASSERT_TRUE(disk.load(SettingsFilePath()));
    EXPECT_EQ(disk.value("FOLDERS", "sync_folder"), m_base + "sync/");

    // Nested names, recorded paths without their separator, folders outside the base.
    const QString away = m_dir->filePath("server/kunder");
    // Both this path and the one for bin are handed over without a trailing slash; varnholtpath
    // has to return them with one.
    SetFolderPath("data\\kunder", away);
    SetFolderPath("intranett", QString());
    SetFolderPath("bin", m_base + "bin");
    struct Case { const char *name; QString path; bool exists; };
    const Case cases[] = {
        {"", m_base, true},
        {"data\\leverandorer", m_base + "data/leverandorer/", true},
        {"data\\kunder", away + "/", false},       // never made outside the base
        {"intranett", m_base + "intranett/", true}, // an empty key is no path
        {"bin", m_base + "bin/", false},            // the program's folder is never made
    };
    // A path is returned for all rows, whether or not the folder exists. The last column separates
    // folders that are made on demand from those that are just reported.
    for (const Case &c : cases) {
        EXPECT_EQ(varnholtpath(c.name), c.path) << c.name;
        EXPECT_EQ(QFileInfo(c.path).isDir(), c.exists) << c.name;
    }
    SelectSettingsSection("FOLDERS");
    // The path was given without a trailing slash, and the recorded value has one.
    EXPECT_EQ(ReadSetting("data\\kunder_folder"), away + "/");
    ResetSettingsSection();
}

TEST_F(StartupTest, UnmakeableFolderIsLoggedAndItsPathReturned)
{
    givenSettings("LogToFile=1\r\n");
    start();
    QFile::remove(LogFilePath());
    // An ordinary file where a folder is needed: nothing can be created below it, whoever runs the
    // test.
    ASSERT_TRUE(testenv::writeFile(m_base + "data/fil", "ikke en mappe"));
    const QString path = varnholtpath("data\\fil\\under");
    EXPECT_EQ(path, m_base + "data/fil/under/");
    const QStringList got = logMessages();
    // The first line announces the attempt and the second reports its failure. The path comes back
    // all the same, so a caller cannot tell from the return value that the folder is missing.
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got.at(1), "FEIL: hs_reg.varnholtpath(data\\fil\\under): kan ikke opprette mappen " + path);
    // Called directly, mkdirsafe returns false and logs a line of its own. The number in brackets
    // is 20 here, where a file stands in the way, and 17 in the tree test, where the folder
    // already existed.
    EXPECT_FALSE(mkdirsafe(m_base + "data/fil/x"));
    EXPECT_EQ(logMessages().last(), "FEIL: [mkdirsafe:20] kan ikke opprette mappen " + m_base + "data/fil/x");
}

TEST_F(StartupTest, CurrentUserName)
{
    start();
    // The logon name is cut to the same 63 characters as a name given with --user. An empty one
    // falls back to BRUKER, so there is always a name to build the user file from.
    const QString logon = QueryLogonUserName().left(63);
    EXPECT_EQ(CurrentUserName(), logon.isEmpty() ? QStringLiteral("BRUKER") : logon.toUpper());
    SetCurrentUserName("Kari");
    EXPECT_EQ(CurrentUserName(), QStringLiteral("KARI"));
    // The setting keeps the name as it was typed; CurrentUserName and the file name use the
    // upper-case form.
    EXPECT_EQ(ReadSetting("Brukernavn"), QStringLiteral("Kari"));
    EXPECT_EQ(UserSettingsFilePath(), m_base + "etc/KARI.INI");

    ResetSettingsStore();
    start({"--user", "ola"});
    EXPECT_EQ(CurrentUserName(), QStringLiteral("OLA"));
    // The standard texts file lies in the etc folder and is named after the running program, with
    // .TXT added.
    EXPECT_EQ(StandardTextsFile(), m_base + "etc/" + QFileInfo(ProgramFilePath()).fileName() + ".TXT");
}

TEST_F(StartupTest, WindowPlacement)
{
    start({"--user", "ola"});
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The expected positions for a window past the edge are worked out from this size, so the test
    // does not depend on one resolution.
    const QSize area = screen->geometry().size();
    const QString user = m_base + "etc/OLA.INI";

    struct Case
    {
        const char *name;
        QByteArray stored; // the window's section in the user file; empty: never saved
        QRect expected;    // with a designed size of 300 x 200
        QString extra;
    };
    // A window past the right or bottom edge is moved back until it just fits: Left=5000 with a
    // width of 320 becomes the screen width less 320. A top of -80 is raised to 0, while a left of
    // -5 is kept. A stored size of zero leaves the designed 300 x 200. The values 5000 and 4000
    // must lie beyond the test screen for that row to have a meaning.
    const Case cases[] = {
        {"never saved", "", QRect(0, 0, 300, 200), ""},
        {"saved", "Left=40\r\nTop=50\r\nHeight=240\r\nWidth=320\r\nDiverse=tape 12\r\n", QRect(40, 50, 320, 240), "tape 12"},
        {"beyond the screen", "Left=5000\r\nTop=4000\r\nHeight=240\r\nWidth=320\r\n",
         QRect(area.width() - 320, area.height() - 240, 320, 240), ""},
        {"no size", "Left=10\r\nTop=20\r\nHeight=0\r\nWidth=0\r\n", QRect(10, 20, 300, 200), ""},
        // Left by a start that put the title bar above the screen: brought back to its top.
        {"above the screen", "Left=30\r\nTop=-80\r\nHeight=240\r\nWidth=320\r\n", QRect(30, 0, 320, 240), ""},
        {"left of the screen", "Left=-5\r\nTop=20\r\nHeight=240\r\nWidth=320\r\n", QRect(-5, 20, 320, 240), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The user file is written behind the store's back, so restoring must read it from disk
        // and not from an earlier copy.
        ASSERT_TRUE(testenv::writeFile(user, c.stored.isEmpty() ? QByteArray() : "[VINDU-KalkulatorForm]\r\n" + c.stored));
        SelectSettingsSection("Email");
        QWidget w;
        w.resize(300, 200);
        EXPECT_EQ(RestoreWindowPlacement(&w, "KalkulatorForm"), c.extra);
        EXPECT_EQ(QRect(w.pos(), w.size()), c.expected);
        // Restoring reads a section of its own from the user file. Afterwards both the caller's
        // section and the settings file must be in place again, or the caller's next read would go
        // to the wrong file.
        EXPECT_EQ(CurrentSettingsSection(), QStringLiteral("Email"));
        EXPECT_EQ(BackingFilePath(), SettingsFilePath());
        ResetSettingsSection();
    }

    // Saved into the user file only; a new window comes back where the old one was.
    {
        QWidget w;
        w.resize(333, 222);
        w.move(12, 34);
        SaveWindowPlacement(&w, "ReklamasjonForm", QString());
    }
    IniFile userFile;
    // The file is read without a flush by the test, so SaveWindowPlacement has already put the
    // values on disk.
    ASSERT_TRUE(userFile.load(user));
    EXPECT_EQ(userFile.value("VINDU-ReklamasjonForm", "Width"), QStringLiteral("333"));
    // An empty extra text is stored as an empty key and not left out.
    EXPECT_TRUE(userFile.contains("VINDU-ReklamasjonForm", "Diverse"));
    SelectSettingsSection("VINDU-ReklamasjonForm");
    EXPECT_FALSE(SettingExists("Left")); // not in the settings file
    ResetSettingsSection();
    QWidget again;
    // A start size unlike the saved one shows that 333 x 222 comes from the file.
    again.resize(10, 10);
    RestoreWindowPlacement(&again, "ReklamasjonForm");
    EXPECT_EQ(QRect(again.pos(), again.size()), QRect(12, 34, 333, 222));
}

TEST_F(StartupTest, SettingsFolderAndTheUsersFileAreTheOwnersAlone)
{
    // The folder and mainFile fields are the modes expected after the run. The user file has no
    // field because it must end at 0600 in all rows.
    struct Case {
        const char *name;
        bool earlierVersion;  // etc 0755 and files 0644 before the start
        bool inWorkingFolder; // the settings file in the working folder
        mode_t folder, mainFile;
    } cases[] = {
        {"first start", false, false, 0700, 0600},
        {"folder of an earlier version", true, false, 0700, 0644},
        // A settings file placed in the working folder by hand leaves that folder alone.
        {"working folder", true, true, 0755, 0644},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetSettingsStore();
        QDir(m_base).removeRecursively();
        QFile::remove(m_dir->filePath("work/VARNHOLT.INI"));
        QFile::remove(m_dir->filePath("work/TESTER.INI"));
        const QString etc = c.inWorkingFolder ? m_dir->filePath("work/") : m_base + "etc/";
        if (c.earlierVersion) {
            ASSERT_TRUE(testenv::writeFile(etc + "VARNHOLT.INI", "[STANDARD]\r\n"));
            ASSERT_TRUE(testenv::writeFile(etc + "TESTER.INI", "[STANDARD]\r\nNet_Passord=" + toCp1252(ScramblePassword("gammelt")) + "\r\n"));
            setMode(etc, 0755);
            setMode(etc + "VARNHOLT.INI", 0644);
            setMode(etc + "TESTER.INI", 0644);
        }
        start({"--user", "tester"});
        EXPECT_EQ(EtcFolder(), etc);
        // An etc folder under the base is narrowed to 0700 even if it stood at 0755 before,
        // whereas the working folder keeps its 0755.
        EXPECT_EQ(modeOf(etc), c.folder);
        ASSERT_TRUE(OpenUserSettings());
        // Opening it is enough: a password remembered before may be in it.
        if (c.earlierVersion) {
            EXPECT_EQ(modeOf(etc + "TESTER.INI"), mode_t(0600));
        }
        WriteSetting("Net_Passord", ScramblePassword("hemmelig"));
        ASSERT_TRUE(OpenMainSettings());
        SettingsShutdown();
        // A settings file that existed keeps its 0644 when it is stored again, and a new one is
        // created with 0600. The user file is narrowed in both cases.
        EXPECT_EQ(modeOf(etc + "VARNHOLT.INI"), c.mainFile);
        EXPECT_EQ(modeOf(etc + "TESTER.INI"), mode_t(0600));

        // The scramble is the one the suite reads.
        ResetSettingsStore();
        // A reset store and a new start make the password come from disk and not from memory.
        start({"--user", "tester"});
        ASSERT_TRUE(OpenUserSettings());
        EXPECT_EQ(UnscramblePassword(ReadSetting("Net_Passord")), QStringLiteral("hemmelig"));
        OpenMainSettings();
    }
}

TEST_F(StartupTest, LeftoversOfAKilledWriterAreClearedAtStart)
{
    // The leftovers are looked for beside the settings file, so both places where that file can
    // lie are covered.
    for (const bool inWorkingFolder : {false, true}) {
        SCOPED_TRACE(inWorkingFolder ? "working folder" : "etc folder");
        ResetSettingsStore();
        QDir(m_base).removeRecursively();
        QFile::remove(m_dir->filePath("work/VARNHOLT.INI"));
        const QString etc = inWorkingFolder ? m_dir->filePath("work/") : m_base + "etc/";
        const QByteArray settings = "[STANDARD]\r\nNet_Protokoll=TCP/IP\r\n";
        ASSERT_TRUE(testenv::writeFile(etc + "VARNHOLT.INI", settings));
        // A writer killed half-way through a large store.
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        // The child process does nothing but write. It ends with _exit, so that the exit handlers
        // and buffered output of the test program are not run a second time.
        if (writer == 0) {
            IniFile big;
            big.load(etc + "VARNHOLT.INI");
            // 200 values of 200000 characters, 40 million in all, keep save() busy long enough for
            // the parent to catch its temporary file.
            for (int i = 0; i < 200; ++i)
                big.setValue("Fylle", QString::number(i), QString(200000, QLatin1Char('x')));
            big.save();
            ::_exit(0);
        }
        // Lists temporary files by the mark in their name, whichever settings file they were meant
        // to replace.
        auto leftovers = [&] { return QDir(etc).entryList({"*.rktmp-*"}, QDir::Files); };
        // Looks again every 200 microseconds, 100000 times at most, which is about 20 seconds of
        // waiting. The writer is killed as soon as a temporary file shows, then waited for, so
        // that it can no longer touch the folder when start-up runs.
        for (int i = 0; i < 100000 && leftovers().isEmpty(); ++i)
            ::usleep(200);
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        ASSERT_EQ(leftovers().size(), 1) << "the writer was not caught half-way";
        // The leftover of another user's file, written by hand as a killed writer leaves it.
        ASSERT_TRUE(testenv::writeFile(etc + "ROOT.INI.rktmp-k1ll3d01", ""));
        // A name that just begins like the settings file is not a leftover and has to stay.
        ASSERT_TRUE(testenv::writeFile(etc + "VARNHOLT.INI.backup", settings));
        start();
        QStringList left = QDir(etc).entryList(QDir::Files);
        // Both temporary files are gone, also the one belonging to another user's file, and the
        // backup is still there.
        EXPECT_EQ(left, (QStringList{"VARNHOLT.INI", "VARNHOLT.INI.backup"}));
        // The settings file kept its old content, because the killed writer had not got as far as
        // replacing it.
        EXPECT_EQ(ReadSetting("Net_Protokoll"), QStringLiteral("TCP/IP"));
        SettingsShutdown();
        QFile::remove(etc + "VARNHOLT.INI.backup");
    }
}

TEST_F(StartupTest, FullDiskKeepsTheSettingsFileAndTheChangesForTheNextTry)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small file system of its own needs the super-user";
    const QString etc = m_base + "etc";
    ASSERT_TRUE(QDir().mkpath(etc));
    const QByteArray mp = QFile::encodeName(etc);
    // A file system of 16 kilobytes is filled quickly and leaves the real disk alone. Mounting it
    // needs the privileges checked above.
    ASSERT_EQ(::mount("tmpfs", mp.constData(), "tmpfs", 0, "size=16k,mode=0700"), 0) << "cannot mount a tmpfs";
    // Unmounts when the test ends, also when an ASSERT returns early. As a local it goes before
    // the fixture, so the mount is gone when the scratch directory is removed.
    struct Unmount { QByteArray p; ~Unmount() { ::umount(p.constData()); } } unmount{mp};
    const QByteArray settings = "[STANDARD]\r\nLogToFile=1\r\nNet_Protokoll=TCP/IP\r\nNet_Servernavn=register@10.0.0.5\r\n";
    ASSERT_TRUE(testenv::writeFile(etc + "/VARNHOLT.INI", settings));
    start({"--user", "tester"});
    // Start-up has written the folder keys already.
    const QByteArray onDisk = testenv::readFile(etc + "/VARNHOLT.INI");
    ASSERT_TRUE(onDisk.startsWith(settings));
    {
        QFile filler(etc + "/filler");
        // Unbuffered, so that a full disk shows in the result of the write itself; a buffer could
        // accept the block and fail later.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'f');
        // Ends at the first short or failed write, when less than a whole block is free.
        while (filler.write(block) == block.size()) {
        }
    }

    WriteSetting("Firma_Navn", "Nytt AS");
    EXPECT_FALSE(FlushSettings());
    const QString why = SettingsErrorText();
    // The error text must name both the file and the system's own reason, here the message for
    // ENOSPC.
    EXPECT_TRUE(why.contains(etc + "/VARNHOLT.INI")) << why.toStdString();
    EXPECT_TRUE(why.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << why.toStdString();
    EXPECT_EQ(testenv::readFile(etc + "/VARNHOLT.INI"), onDisk);
    // A switch of file cannot write it either; the change waits in memory.
    OpenUserSettings();
    OpenMainSettings();
    EXPECT_EQ(ReadSetting("Firma_Navn"), QStringLiteral("Nytt AS"));
    EXPECT_EQ(testenv::readFile(etc + "/VARNHOLT.INI"), onDisk);
    // Hidden files are listed as well, so that a half-written temporary file would be noticed.
    QStringList files = QDir(etc).entryList(QDir::Files | QDir::Hidden);
    files.removeAll("TESTER.INI"); // an empty new file may still fit
    files.sort();
    EXPECT_EQ(files, (QStringList{"VARNHOLT.INI", "filler"}));
    EXPECT_TRUE(logMessages().contains("FEIL: Kan ikke lagre innstillingene: " + why)) << logMessages().join('\n').toStdString();

    // With room again, shutdown writes everything.
    ASSERT_TRUE(QFile::remove(etc + "/filler"));
    // The change was not written again after the failures. Shutdown finds it still pending and
    // stores it.
    SettingsShutdown();
    const QString after = fromCp1252(testenv::readFile(etc + "/VARNHOLT.INI"));
    // The old keys must still stand next to each other in their first order, with the new one
    // added to the file.
    EXPECT_TRUE(after.contains("Net_Protokoll=TCP/IP\r\nNet_Servernavn=register@10.0.0.5\r\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("Firma_Navn=Nytt AS\r\n")) << after.toStdString();
    // This line is what shutdown logs when its flush fails, so its absence confirms that the last
    // try went through.
    EXPECT_FALSE(logMessages().contains("INI-CRASH i HS_REG"));
}
