// The settings store's rules: typed reads and writes, the three yes/no forms, sections,
// Windows-1252 values, the user file and back, flushing without losing anything, the
// account keys and the password scrambling.
#include "cp1252.h"
#include "inifile.h"
#include "log.h"
#include "settings.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QWidget>
#include <gtest/gtest.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Gives each test a scratch directory as APPDATA, a Norwegian default locale and a freshly reset
// store, so that tests share neither files nor settings. A test that needs a settings file calls
// open() first.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = testenv::scratchDir();
        m_oldAppData = qgetenv("APPDATA");
        qputenv("APPDATA", QFile::encodeName(m_dir->path()));
        // The Norwegian locale writes a decimal comma. The float checks depend on it: 1234567.25
        // is stored as 1234567,25.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        ResetSettingsStore();
        m_etc = m_dir->filePath("Varnholt/etc/");
        m_main = m_etc + "VARNHOLT.INI";
        QDir().mkpath(m_etc);
    }
    void TearDown() override
    {
        // The store is reset while the scratch directory still exists; m_dir is destroyed with the
        // fixture, after TearDown has run.
        ResetSettingsStore();
        QLocale::setDefault(QLocale::c());
        qputenv("APPDATA", m_oldAppData);
    }

    // Loads a settings file with the given content as the store's settings file.
    void open(const QByteArray &content)
    {
        // The ASSERT macros need a void function, and a failure here ends open() but not the test
        // that called it.
        ASSERT_TRUE(testenv::writeFile(m_main, content));
        OpenSettingsFile(m_main);
        ASSERT_EQ(SettingsFilePath(), m_main);
    }

    // Owns the scratch directory that m_etc and m_main point into, so it has to live as long as
    // the test.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The value APPDATA had before the test, put back in TearDown because the environment belongs
    // to the whole process.
    QByteArray m_oldAppData;
    QString m_etc;
    QString m_main;
};

} // namespace

TEST_F(SettingsTest, TypedReadsTakeTheirDefaultsForMissingAndUnparsableValues)
{
    // The bytes are Windows-1252. The literal is split after \xe5 because a hex escape takes in
    // all hex digits that follow, so an unsplit \xe5b would be read as one escape.
    open("[STANDARD]\r\n"
         "Tekst=Bl\xe5" "b\xe6r\r\n"
         "Tall=42\r\nNeg=-7\r\nNull=0\r\nSann=true\r\nTom=\r\nRot=12abc\r\n"
         "Komma=1,5\r\nPunkt=2.25\r\n"
         "Lang=" + QByteArray(300, 'x') + "\r\n");

    // One row holds the expected result of all four typed reads of the same key.
    struct Case { const char *key; QString text; int integer; bool boolean; double real; };
    const Case cases[] = {
        {"Tekst", QStringLiteral("Blåbær"), 0, false, 0.0},
        {"tall", QStringLiteral("42"), 42, true, 42.0},
        {"NEG", QStringLiteral("-7"), -7, true, -7.0},
        {"Null", QStringLiteral("0"), 0, false, 0.0},
        {"Sann", QStringLiteral("true"), 0, false, 0.0}, // a boolean is an integer here
        {"Tom", QString(), 0, false, 0.0},
        {"Rot", QStringLiteral("12abc"), 0, false, 0.0},
        {"Komma", QStringLiteral("1,5"), 0, false, 1.5},  // the locale's notation
        {"Punkt", QStringLiteral("2.25"), 0, false, 2.25}, // and the plain one
        {"Mangler", QString(), 0, false, 0.0},
    };
    // Some rows spell the key in another case than the file does (tall for Tall, NEG for Neg), so
    // the loop also covers lookup without regard to case. A number has to parse as a whole: 12abc
    // gives 0, not 12.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ReadSetting(c.key), c.text);
        EXPECT_EQ(ReadSettingInt(c.key), c.integer);
        // True exactly where the integer column is non-zero: -7 counts as true, while 1,5 is false
        // because it does not parse as an integer.
        EXPECT_EQ(ReadSettingBool(c.key), c.boolean);
        EXPECT_DOUBLE_EQ(ReadSettingFloat(c.key), c.real);
    }
    // The file holds 300 characters and the read returns the first 255.
    EXPECT_EQ(ReadSetting("Lang"), QString(255, QLatin1Char('x')));
}

TEST_F(SettingsTest, WritesKeepTheFormOfTheirKey)
{
    open("");
    WriteSettingBool("LogToFile", true);
    WriteSettingBool("VerboseLogging", false);
    WriteSettingInt("Database_Firma_Åpnes", 1);
    WriteSettingInt("Skriver_Index", -1);
    WriteSettingFloat("Marg", 1234567.25);
    WriteSettingJaNei("Bekreft_Slett", true);
    WriteSettingJaNei("LagreNyPost", false);
    // The limit of 255 characters holds for writes as well. The check below looks at the file, so
    // the cut is seen on disk and not just in a later read.
    WriteSetting("Firma_Navn", QString(300, QLatin1Char('y')));
    ASSERT_TRUE(FlushSettings());

    // The file is parsed by a separate IniFile, so the stored text is checked without passing
    // through the store's own typed readers.
    IniFile disk;
    ASSERT_TRUE(disk.load(m_main));
    struct Case { const char *key; QString stored; };
    const Case cases[] = {
        {"LogToFile", "1"}, {"VerboseLogging", "0"}, {"Database_Firma_Åpnes", "1"},
        {"Skriver_Index", "-1"}, {"Marg", "1234567,25"}, {"Bekreft_Slett", "Ja"},
        {"LagreNyPost", "Nei"}, {"Firma_Navn", QString(255, QLatin1Char('y'))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(disk.value("STANDARD", c.key), c.stored) << c.key;
    // The Å of the key is the single byte C5 on disk, though it is UTF-8 in this source, and the
    // line ends in CR LF.
    EXPECT_TRUE(testenv::readFile(m_main).contains("Database_Firma_\xc5pnes=1\r\n"));

    // The notation follows the default locale at the moment of the write: under the C locale 0.1
    // is stored with a point, where the same key had a comma before.
    QLocale::setDefault(QLocale::c());
    WriteSettingFloat("Marg", 0.1);
    EXPECT_EQ(ReadSetting("Marg"), QStringLiteral("0.1"));
    EXPECT_DOUBLE_EQ(ReadSettingFloat("Marg"), 0.1);
}

TEST_F(SettingsTest, JaNeiKeysReadByTheirOwnRule)
{
    open("[STANDARD]\r\nA=Ja\r\nB=Nei\r\nC=ja\r\nD=1\r\n");
    struct Case { const char *key; bool onlyWhenJa; bool unlessNei; };
    const Case cases[] = {
        {"A", true, true}, {"B", false, false}, {"C", false, true}, {"D", false, true}, {"Mangler", false, true},
    };
    // The second argument decides which exact word counts. With false, the read is true for Ja
    // alone; with true, it is false for Nei alone. So C=ja, D=1 and the missing key all read false
    // the first way and true the second.
    for (const Case &c : cases) {
        EXPECT_EQ(ReadSettingJaNei(c.key, false), c.onlyWhenJa) << c.key;
        EXPECT_EQ(ReadSettingJaNei(c.key, true), c.unlessNei) << c.key;
    }
}

TEST_F(SettingsTest, CurrentSectionIsProcessWideAndResetGoesToStandard)
{
    open("[STANDARD]\r\nHost=feil\r\n[Smtp]\r\nHost=smtp.example.no\r\n[Email]\r\nFra=ola@example.no\r\n");
    EXPECT_EQ(CurrentSettingsSection(), QStringLiteral("STANDARD"));
    // Section names are found without regard to case: SMTP selects [Smtp], and email below selects
    // [Email].
    SelectSettingsSection("SMTP");
    EXPECT_EQ(ReadSetting("host"), QStringLiteral("smtp.example.no"));
    SelectSettingsSection("email");
    EXPECT_EQ(ReadSetting("FRA"), QStringLiteral("ola@example.no"));
    // This lands in the current section, [Email], which is why the key must be absent once
    // STANDARD is current again.
    WriteSetting("Til", "kari@example.no");
    ResetSettingsSection();
    EXPECT_EQ(CurrentSettingsSection(), QStringLiteral("STANDARD"));
    EXPECT_EQ(ReadSetting("Host"), QStringLiteral("feil"));
    EXPECT_FALSE(SettingExists("Til"));

    // A section name is cut to 63 characters: 70 go in and 63 come back.
    SelectSettingsSection(QString(70, QLatin1Char('S')));
    EXPECT_EQ(CurrentSettingsSection(), QString(63, QLatin1Char('S')));
    ResetSettingsSection();
}

TEST_F(SettingsTest, AnotherProgramsWindows1252ValuesReadRightAndAreWrittenBackByteForByte)
{
    // Holds what a careless rewrite would damage: a comment, spaces around the equals sign, a line
    // without one, the bytes 81, 8D and 90 that Windows-1252 leaves undefined, and a blank line.
    const QByteArray suite = "; oppsett\r\n[STANDARD]\r\nFirma_Navn = Bl\xe5" "b\xe6r & S\xf8nn \x80\r\n"
                             "Ukjent linje \x81\x8d\x90\r\n\r\n[FOLDERS]\r\netc_folder=C:\\Varnholt\\etc\\\r\n";
    open(suite);
    // The spaces around the equals sign are not part of the value, yet they must still be on disk
    // after the flush.
    EXPECT_EQ(ReadSetting("Firma_Navn"), QStringLiteral("Blåbær & Sønn €"));

    // Memory only until the flush.
    WriteSetting("Firma_PostSted", QStringLiteral("Tromsø"));
    EXPECT_EQ(testenv::readFile(m_main), suite);
    ASSERT_TRUE(FlushSettings());
    QByteArray expected = suite;
    // The new key goes straight after the last key line of STANDARD, ahead of the unparsed line
    // and the blank one. Byte 80 followed by a line end occurs once in the text, so the
    // replacement hits that one place.
    expected.replace("\x80\r\n", "\x80\r\nFirma_PostSted=Troms\xf8\r\n");
    EXPECT_EQ(testenv::readFile(m_main), expected);
}

TEST_F(SettingsTest, FlushWithoutChangesLeavesOtherProgramsWritesAlone)
{
    open("[STANDARD]\r\nNet_Alias=Verkstua\r\n");
    EXPECT_EQ(ReadNetAlias(), QStringLiteral("Verkstua"));
    // Another program of the suite writes the shared file meanwhile.
    const QByteArray theirs = "[STANDARD]\r\nNet_Alias=Lager\r\n";
    ASSERT_TRUE(testenv::writeFile(m_main, theirs));
    // Nothing was written through the store, so the flush must not put its older copy, with
    // Verkstua, over the newer file.
    ASSERT_TRUE(FlushSettings());
    EXPECT_EQ(testenv::readFile(m_main), theirs);
    // A reload picks their value up.
    ASSERT_TRUE(OpenMainSettings());
    EXPECT_EQ(ReadNetAlias(), QStringLiteral("Lager"));
}

TEST_F(SettingsTest, UserFileAndBack)
{
    open("[STANDARD]\r\nBrukernavn=ola\r\n");
    SetCurrentUserName("ola");
    EXPECT_EQ(CurrentUserName(), QStringLiteral("OLA"));
    EXPECT_EQ(UserSettingsFilePath(), m_etc + "OLA.INI");

    ASSERT_TRUE(OpenUserSettings());
    EXPECT_EQ(BackingFilePath(), m_etc + "OLA.INI");
    // No flush is called for this key. Switching back with OpenMainSettings writes it, as the
    // IniFile check of OLA.INI below shows.
    WriteSetting("LastEmailAddress", "kari@example.no");
    EXPECT_EQ(ReadSetting("Brukernavn"), QString()); // the user file's own STANDARD
    ASSERT_TRUE(OpenMainSettings());

    EXPECT_EQ(BackingFilePath(), m_main);
    EXPECT_EQ(ReadSetting("LastEmailAddress"), QString());
    EXPECT_EQ(ReadSetting("Brukernavn"), QStringLiteral("ola"));
    IniFile user;
    ASSERT_TRUE(user.load(m_etc + "OLA.INI"));
    EXPECT_EQ(user.value("STANDARD", "LastEmailAddress"), QStringLiteral("kari@example.no"));
    IniFile main;
    ASSERT_TRUE(main.load(m_main));
    EXPECT_FALSE(main.contains("STANDARD", "LastEmailAddress"));
}

TEST_F(SettingsTest, UserFileStaysInTheEtcFolderWhateverTheName)
{
    open("");
    struct Case { const char *user; const char *file; };
    // Slashes and backslashes become underscores, as does a leading dot, and the name is put in
    // upper case. For ../../x that gives _ for the first dot, the second dot kept, _ for the
    // slash, two dots kept, _ and X: _._.._X.
    const Case cases[] = {
        {"ola", "OLA.INI"}, {"../../x", "_._.._X.INI"}, {"a/b\\c", "A_B_C.INI"}, {".skjult", "_SKJULT.INI"},
    };
    for (const Case &c : cases) {
        SetCurrentUserName(c.user);
        EXPECT_EQ(UserSettingsFilePath(), m_etc + c.file) << c.user;
        OpenUserSettings();
        WriteSetting("Merke", c.user);
        OpenMainSettings();
        EXPECT_TRUE(QFileInfo::exists(m_etc + c.file)) << c.user;
    }
    // Taken literally from Varnholt/etc, the name ../../x would put its file right here in the
    // scratch root, so this listing must be empty.
    EXPECT_EQ(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

TEST_F(SettingsTest, BeforeStartUpNoFileIsWrittenInTheWorkingFolder)
{
    // A window that saves its placement before the store is opened (a test, a tool) once
    // left OLA.INI and VARNHOLT.INI in whatever folder the process ran in.
    const QString work = m_dir->filePath("work");
    ASSERT_TRUE(QDir().mkpath(work));
    // The working folder belongs to the whole process, so it is remembered here and restored as
    // soon as the listing has been taken.
    const QString oldCwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    SetCurrentUserName("ola");
    {
        QWidget window;
        window.resize(300, 200);
        SaveWindowPlacement(&window, "Test");
        EXPECT_EQ(RestoreWindowPlacement(&window, "Test"), QString());
    }
    // With no settings file opened, all three calls report failure instead of falling back to a
    // file name relative to the working folder.
    EXPECT_FALSE(OpenUserSettings());
    EXPECT_FALSE(OpenMainSettings());
    EXPECT_FALSE(FlushSettings());
    const QStringList left = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QDir::setCurrent(oldCwd);
    EXPECT_EQ(left, QStringList());

    // Once the store is opened the user file lies beside the settings file again.
    open("");
    ASSERT_TRUE(OpenUserSettings());
    EXPECT_EQ(BackingFilePath(), m_etc + "OLA.INI");
    ASSERT_TRUE(OpenMainSettings());
}

TEST_F(SettingsTest, PerDatabaseFileBecomesTheSettingsFile)
{
    open("[STANDARD]\r\nNet_Alias=\r\n");
    // This change is still in memory when the per-database file is opened, so the check of m_main
    // below shows that the switch itself wrote it.
    WriteSetting("Database_SistBrukt", "Lager");
    const QString perDb = m_etc + "Lager.ini";
    ASSERT_TRUE(testenv::writeFile(perDb, "[STANDARD]\r\nNet_Alias=Lager\r\n"));
    ASSERT_TRUE(OpenSettingsFile(perDb));
    EXPECT_EQ(SettingsFilePath(), perDb);
    EXPECT_EQ(ReadNetAlias(), QStringLiteral("Lager"));
    // The file that was left was flushed.
    EXPECT_TRUE(testenv::readFile(m_main).contains("Database_SistBrukt=Lager"));
    // Leaving the user file returns to the per-database file.
    OpenUserSettings();
    OpenMainSettings();
    EXPECT_EQ(BackingFilePath(), perDb);
    EXPECT_EQ(ReadNetAlias(), QStringLiteral("Lager"));
}

TEST_F(SettingsTest, ASwitchOfFilesLogsChangesAReadOnlyFileHoldsBackOnceAFile)
{
    open("[STANDARD]\r\n");
    SetLogSwitch(true);
    LogFileName();
    // Removes lines logged so far, so that the failures collected below come from the switches in
    // the loop.
    QFile::remove(LogFilePath());
    QFile::setPermissions(m_main, QFile::ReadOwner | QFile::ReadGroup);
    WriteSetting("Firma_Navn", "Nytt AS");

    // Every window placement switches files: each switch says it failed, the log says it once.
    for (int round = 0; round < 3; ++round) {
        // Firma_Navn is still unsaved in every round, so leaving the settings file fails each
        // time, while the way back returns true.
        EXPECT_FALSE(OpenUserSettings()) << round;
        EXPECT_EQ(SettingsErrorText(), m_main + " er skrivebeskyttet");
        EXPECT_TRUE(OpenMainSettings()) << round;
    }
    EXPECT_EQ(ReadSetting("Firma_Navn"), QStringLiteral("Nytt AS"));
    QStringList failures;
    // Log lines start with a date and a time, separated by single spaces. Taking the fields from
    // index 2 drops both and leaves text that can be compared exactly.
    for (const QString &line : fromCp1252(testenv::readFile(LogFilePath())).split("\r\n"))
        if (line.contains("FEIL:"))
            failures << line.section(' ', 2);
    EXPECT_EQ(failures, QStringList({"FEIL: Kan ikke lagre innstillingene: " + m_main + " er skrivebeskyttet"}));
    // The error counter agrees with the log: three failed switches count as one error.
    EXPECT_EQ(LogErrorCount(), 1);
    QFile::setPermissions(m_main, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(SettingsTest, FailedFlushIsReportedAndLosesNothing)
{
    open("[STANDARD]\r\nLogToFile=0\r\n");
    const QByteArray before = testenv::readFile(m_main);
    QFile::setPermissions(m_main, QFile::ReadOwner | QFile::ReadGroup);
    ASSERT_TRUE(SettingsFileReadOnly());

    WriteSetting("Firma_Navn", "Nytt AS");
    EXPECT_FALSE(FlushSettings());
    EXPECT_FALSE(SettingsErrorText().isEmpty());
    // The failed flush must leave the old content complete, byte for byte.
    EXPECT_EQ(testenv::readFile(m_main), before);

    // Switching to the user file and back keeps the change that could not be written.
    OpenUserSettings();
    WriteSetting("LastEmailAddress", "a@b.no");
    OpenMainSettings();
    EXPECT_EQ(ReadSetting("Firma_Navn"), QStringLiteral("Nytt AS"));

    // Once the file may be written again, the next flush stores it.
    QFile::setPermissions(m_main, QFile::ReadOwner | QFile::WriteOwner);
    // No new WriteSetting comes before this flush. It succeeds in storing the value because the
    // failed one left the change pending.
    ASSERT_TRUE(FlushSettings());
    IniFile disk;
    ASSERT_TRUE(disk.load(m_main));
    EXPECT_EQ(disk.value("STANDARD", "Firma_Navn"), QStringLiteral("Nytt AS"));

    // A folder that has gone away fails the same way.
    ASSERT_TRUE(QDir(m_etc).removeRecursively());
    WriteSetting("Firma_Navn", "Borte AS");
    EXPECT_FALSE(FlushSettings());
    EXPECT_EQ(ReadSetting("Firma_Navn"), QStringLiteral("Borte AS"));
}

TEST_F(SettingsTest, AccountKeys)
{
    struct Case { QByteArray stored; int read; };
    const Case cases[] = {
        {"", 0}, {"1930", 1930}, {"000000001234xyz", 1234}, {"konto", 0}, {"-5", -5},
    };
    // Account numbers are read more leniently than ReadSettingInt reads: leading zeros and
    // trailing letters are accepted, so 000000001234xyz gives 1234, while 12abc gave 0 in the
    // typed reads. Text without a leading number gives 0.
    for (const Case &c : cases) {
        open("[STANDARD]\r\nKonto_Sistekontoinn=" + c.stored + "\r\n");
        EXPECT_EQ(ReadLastAccountIn(), c.read) << c.stored.constData();
    }
    open("[STANDARD]\r\n");
    // A zero is not stored, so the key stays absent instead of holding 0.
    WriteLastAccountIn(0);
    WriteLastAccountOut(0);
    EXPECT_FALSE(SettingExists("Konto_Sistekontoinn"));
    EXPECT_FALSE(SettingExists("Konto_Sistekontout"));
    WriteLastAccountIn(3000);
    WriteLastAccountOut(2400);
    EXPECT_EQ(ReadSetting("Konto_Sistekontoinn"), QStringLiteral("3000"));
    EXPECT_EQ(ReadSetting("Konto_Sistekontout"), QStringLiteral("2400"));
    EXPECT_EQ(ReadLastAccountIn(), 3000);
}

TEST_F(SettingsTest, NetAliasDefaultsToVerkstua)
{
    open("[STANDARD]\r\nNet_Alias=\r\n");
    // The key exists but is empty, and that counts as no alias.
    EXPECT_EQ(ReadNetAlias(), QStringLiteral("Verkstua"));
    WriteSetting("Net_Alias", "Lager");
    EXPECT_EQ(ReadNetAlias(), QStringLiteral("Lager"));
}

TEST_F(SettingsTest, PasswordScrambling)
{
    // Each code goes up by its position, inside a fixed frame.
    EXPECT_EQ(ScramblePassword("abc"), QStringLiteral("{bdf}"));
    // Positions count from 1, so in the line above a+1 is b, b+2 is d and c+3 is f. An empty
    // password still gets the frame.
    EXPECT_EQ(ScramblePassword(""), QStringLiteral("{}"));
    // Codes wrap at 256: 255+1 becomes 0 and 255+2 becomes 1. The expected array needs its
    // explicit length of 4 because it contains a zero byte.
    EXPECT_EQ(toCp1252(ScramblePassword(QStringLiteral("\u00ff\u00ff"))), QByteArray("{\x00\x01}", 4));
    EXPECT_NE(ScramblePassword("hemmelig").mid(1, 8), QStringLiteral("hemmelig"));

    // An empty text, one without the frame and an empty frame all come back as an empty password.
    for (const char *stored : {"", "x", "{}"})
        EXPECT_EQ(UnscramblePassword(stored), QString()) << stored;

    // Holds all 256 codes in order, so that the wrap is covered too: code 128 stands at position
    // 129, and 257 wraps to 1.
    QString everyCode;
    for (int c = 0; c < 256; ++c)
        everyCode += fromCp1252(QByteArray(1, char(c)));
    const QString plains[] = {"a", "hemmelig", QStringLiteral("Blåbær€ 12"), everyCode};
    for (const QString &p : plains)
        EXPECT_EQ(UnscramblePassword(ScramblePassword(p)), p) << qPrintable(p);

    // Through the settings file and back, as the login window stores it.
    open("");
    OpenUserSettings();
    WriteSetting("Net_Passord", ScramblePassword(QStringLiteral("Sjø 2010!")));
    OpenMainSettings();
    // Leaving the user file and opening it again makes the value pass through the disk before it
    // is unscrambled.
    OpenUserSettings();
    EXPECT_EQ(UnscramblePassword(ReadSetting("Net_Passord")), QStringLiteral("Sjø 2010!"));
    OpenMainSettings();
    // Looks for the plain ASCII start of the password, because ø is one byte on disk but two in
    // this source.
    EXPECT_FALSE(testenv::readFile(UserSettingsFilePath()).contains("Sj"));
}
