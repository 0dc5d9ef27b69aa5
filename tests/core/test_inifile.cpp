// The INI reader and writer: the suite's file format, byte-exact preservation, and the flush
// under real failures.
#include "cp1252.h"
#include "inifile.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A file as another program of the suite writes it: Windows-1252, CR LF, comments, odd
// spacing, a repeated section, lines that are not settings.
const QByteArray kSuiteFile =
    "; laget av Varnholt oppsett\r\n"
    "stray=before any section\r\n"
    "[STANDARD]\r\n"
    "Firma_Navn=Bl\xe5\xe6r og S\xf8nn AS\r\n"
    "  LogToFile = 1  \r\n"
    "Formel=a=b=c\r\n"
    "this line is not a setting\r\n"
    "[halv seksjon\r\n"
    "Tom=\r\n"
    "\r\n"
    "[FOLDERS]\r\n"
    "log_folder=/var/log/varnholt/\r\n"
    "\r\n"
    "[standard]\r\n"
    "Net_Alias=Verkstua\r\n"
    "firma_navn=skjult av den f\xf8rste\r\n";

} // namespace

TEST(Windows1252, MapsTheCodePageBothWays)
{
    struct Case { QString text; QByteArray bytes; };
    const Case cases[] = {
        {QStringLiteral("Blåbær Øst"), "Bl\xe5" "b\xe6r \xd8st"},
        {QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ"), "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e"},
        {QStringLiteral("‘’“”•–—˜™š›œžŸ"), "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9e\x9f"},
        {QStringLiteral("\u00a0¤ÿ"), "\xa0\xa4\xff"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(toCp1252(c.text), c.bytes) << qPrintable(c.text);
        EXPECT_EQ(fromCp1252(c.bytes), c.text) << qPrintable(c.text);
    }
    // What the code page cannot hold becomes one '?' per character.
    EXPECT_EQ(toCp1252(QStringLiteral("☃ Ω \U0001F600 \u0080")), QByteArray("? ? ? ?"));

    // Every byte string survives a decode and encode, the five unassigned values included.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);
}

TEST(IniFileFormat, ReadsTheSuiteFileByItsRules)
{
    IniFile ini;
    ini.parse(kSuiteFile);

    struct Case { const char *section; const char *key; QString expected; bool present; };
    const Case cases[] = {
        {"STANDARD", "Firma_Navn", QStringLiteral("Blåær og Sønn AS"), true},
        {"standard", "FIRMA_NAVN", QStringLiteral("Blåær og Sønn AS"), true},  // names without case
        {"STANDARD", "LogToFile", QStringLiteral("1"), true},                    // blanks around name and value
        {"STANDARD", "Formel", QStringLiteral("a=b=c"), true},                   // the first '=' splits
        {"STANDARD", "Tom", QString(), true},                                    // "[halv seksjon" opens no section
        {"STANDARD", "Net_Alias", QStringLiteral("Verkstua"), true},             // repeated section reads as one
        {"FOLDERS", "log_folder", QStringLiteral("/var/log/varnholt/"), true},
        {"STANDARD", "stray", QString(), false},                                 // before any section
        {"STANDARD", "this line is not a setting", QString(), false},
        {"halv seksjon", "Tom", QString(), false},
        {"Smtp", "Host", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.contains(c.section, c.key), c.present);
        EXPECT_EQ(ini.value(c.section, c.key, QStringLiteral("-")), c.present ? c.expected : QStringLiteral("-"));
    }
    EXPECT_EQ(ini.sections(), (QStringList{"STANDARD", "FOLDERS"}));
    EXPECT_EQ(ini.keys("Standard"), (QStringList{"Firma_Navn", "LogToFile", "Formel", "Tom", "Net_Alias"}));
}

TEST(IniFileFormat, KeepsEveryByteOfLinesItDoesNotChange)
{
    IniFile ini;
    ini.parse(kSuiteFile);
    EXPECT_EQ(ini.toBytes(), kSuiteFile);
    EXPECT_FALSE(ini.isModified());

    // Writing the value a key already has changes nothing.
    ini.setValue("STANDARD", "LogToFile", "1");
    EXPECT_FALSE(ini.isModified());
    EXPECT_EQ(ini.toBytes(), kSuiteFile);

    // Changing one value rewrites that line alone, in its key's own spelling.
    ini.setValue("standard", "LOGTOFILE", "0");
    EXPECT_TRUE(ini.isModified());
    QByteArray expected = kSuiteFile;
    expected.replace("  LogToFile = 1  \r\n", "LogToFile=0\r\n");
    EXPECT_EQ(ini.toBytes(), expected);
}

TEST(IniFileFormat, PlacesNewKeysAndSections)
{
    IniFile ini;
    ini.parse("[A]\r\nx=1\r\n\r\n; om B\r\n[B]\r\ny=2\r\n");
    ini.setValue("a", "z", "3");        // after A's last entry, before the blank line
    ini.setValue("B", "w", "4");
    ini.setValue("VINDU-Kalk", "Left", "10");
    EXPECT_EQ(ini.toBytes(), QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n; om B\r\n[B]\r\ny=2\r\nw=4\r\n"
                                        "\r\n[VINDU-Kalk]\r\nLeft=10\r\n"));

    IniFile empty;
    empty.setValue("STANDARD", "Net_Alias", "Verkstua");
    EXPECT_EQ(empty.toBytes(), QByteArray("[STANDARD]\r\nNet_Alias=Verkstua\r\n"));
}

TEST(IniFileFormat, WritesWhatTheFileCanHold)
{
    IniFile ini;
    // A line break would split the line (and could open a section); Windows-1252 has no €-less
    // fallback for other scripts.
    ini.setValue("S", "Notat", "linje1\r\n[FOLDERS]\nlinje2");
    ini.setValue("S", "Navn", QStringLiteral("Ærlig ☃ €"));
    EXPECT_EQ(ini.value("S", "Notat"), QStringLiteral("linje1??[FOLDERS]?linje2"));
    EXPECT_EQ(ini.value("S", "Navn"), QStringLiteral("Ærlig ? €"));
    EXPECT_EQ(ini.toBytes(), QByteArray("[S]\r\nNotat=linje1??[FOLDERS]?linje2\r\nNavn=\xc6rlig ? \x80\r\n"));

    IniFile again;
    again.parse(ini.toBytes());
    EXPECT_EQ(again.sections(), QStringList{"S"});
    EXPECT_EQ(again.value("s", "navn"), ini.value("S", "Navn"));
}

TEST(IniFileFormat, RemovesKeysAndSections)
{
    IniFile ini;
    ini.parse(kSuiteFile);
    EXPECT_TRUE(ini.removeKey("STANDARD", "firma_navn")); // both copies
    EXPECT_FALSE(ini.contains("STANDARD", "Firma_Navn"));
    EXPECT_FALSE(ini.removeKey("STANDARD", "finnes_ikke"));
    ini.removeSection("folders");
    EXPECT_FALSE(ini.hasSection("FOLDERS"));
    EXPECT_EQ(ini.value("STANDARD", "Net_Alias"), QStringLiteral("Verkstua"));
    EXPECT_FALSE(ini.toBytes().contains("log_folder"));
}

TEST(IniFileFormat, LineFeedOnlyFilesReadTheSame)
{
    QByteArray lf = kSuiteFile;
    lf.replace("\r\n", "\n");
    IniFile a, b;
    a.parse(kSuiteFile);
    b.parse(lf);
    for (const QString &section : a.sections())
        for (const QString &key : a.keys(section))
            EXPECT_EQ(a.value(section, key), b.value(section, key)) << qPrintable(key);
    EXPECT_EQ(b.toBytes(), kSuiteFile); // rewritten with CR LF
}

// --- Loading and saving ------------------------------------------------------------------

TEST(IniFileSave, LoadsSavesAndReloadsByteForByte)
{
    auto dir = testenv::scratchDir();
    const QString path = dir->filePath("VARNHOLT.INI");
    ASSERT_TRUE(testenv::writeFile(path, kSuiteFile));

    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    ini.setValue("Smtp", "Host", QStringLiteral("post.sørvik.no"));
    ASSERT_TRUE(ini.save());
    EXPECT_FALSE(ini.isModified());

    const QByteArray onDisk = testenv::readFile(path);
    EXPECT_TRUE(onDisk.startsWith(kSuiteFile));
    EXPECT_TRUE(onDisk.endsWith("[Smtp]\r\nHost=post.s\xf8rvik.no\r\n"));
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files), QStringList{"VARNHOLT.INI"}); // no temporary left

    IniFile reread;
    ASSERT_TRUE(reread.load(path));
    EXPECT_EQ(reread.value("SMTP", "host"), QStringLiteral("post.sørvik.no"));
}

TEST(IniFileSave, AbsentFileLoadsEmptyAndIsCreatedBySave)
{
    auto dir = testenv::scratchDir();
    const QString path = dir->filePath("OLA.INI");
    IniFile ini;
    QString why;
    EXPECT_TRUE(ini.load(path, &why));
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(ini.save(&why)) << qPrintable(why);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(IniFileSave, UnreadableFileIsReportedAndNotTakenForEmpty)
{
    auto dir = testenv::scratchDir();
    // A folder where the file should be cannot be read as one.
    ASSERT_TRUE(QDir(dir->path()).mkdir("VARNHOLT.INI"));
    IniFile ini;
    QString why;
    EXPECT_FALSE(ini.load(dir->filePath("VARNHOLT.INI"), &why));
    EXPECT_FALSE(why.isEmpty());
}

namespace {

// Root may write anywhere; an unwritable folder is only real for an ordinary user. Under
// root the effective user is switched to "nobody" for the guarded span.
class AsOrdinaryUser
{
public:
    AsOrdinaryUser()
    {
        if (::geteuid() == 0)
            m_switched = ::seteuid(65534) == 0;
    }
    ~AsOrdinaryUser()
    {
        if (m_switched && ::seteuid(0) != 0)
            std::abort();
    }

private:
    bool m_switched = false;
};

struct Flushed
{
    bool ok;
    QString why;
};

Flushed changeAndSave(IniFile &ini)
{
    ini.setValue("STANDARD", "LogToFile", "0");
    QString why;
    const bool ok = ini.save(&why);
    return {ok, why};
}

} // namespace

TEST(IniFileSave, FailedFlushRaisesAndLeavesOldFileAndStoreWhole)
{
    struct Case
    {
        const char *name;
        // Prepares the folder; returns the settings file's path.
        std::function<QString(const QString &dir)> prepare;
        bool ordinaryUser;
    };
    const Case cases[] = {
        {"read-only file",
         [](const QString &d) {
             const QString p = d + "/VARNHOLT.INI";
             testenv::writeFile(p, kSuiteFile);
             QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             return p;
         },
         false},
        {"missing folder",
         [](const QString &d) {
             // Loaded while the folder was there; it is gone by the flush.
             const QString p = d + "/etc/VARNHOLT.INI";
             testenv::writeFile(p, kSuiteFile);
             return p;
         },
         false},
        {"unwritable folder",
         [](const QString &d) {
             const QString sub = d + "/etc";
             const QString p = sub + "/VARNHOLT.INI";
             testenv::writeFile(p, kSuiteFile);
             ::chmod(QFile::encodeName(d).constData(), 0755);
             ::chmod(QFile::encodeName(p).constData(), 0666);
             ::chmod(QFile::encodeName(sub).constData(), 0555);
             return p;
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = testenv::scratchDir();
        const QString path = c.prepare(dir->path());
        IniFile ini;
        ASSERT_TRUE(ini.load(path));
        if (std::string(c.name) == "missing folder") {
            ASSERT_TRUE(QDir(dir->filePath("etc")).removeRecursively());
        }

        Flushed result;
        {
            std::unique_ptr<AsOrdinaryUser> guard(c.ordinaryUser ? new AsOrdinaryUser : nullptr);
            result = changeAndSave(ini);
        }
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.why.isEmpty());
        EXPECT_TRUE(ini.isModified());
        EXPECT_EQ(ini.value("STANDARD", "LogToFile"), QStringLiteral("0"));
        if (QFileInfo::exists(path)) {
            EXPECT_EQ(testenv::readFile(path), kSuiteFile);
            EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"VARNHOLT.INI"});
        }
        ::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0755);
    }
}

// Takes every free block of the file system that holds `folder`.
static void fillUp(const QString &folder)
{
    QFile filler(folder + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(1024, 'f');
    while (filler.write(block) == block.size()) {
    }
}

TEST(IniFileSave, FullDiskLeavesTheOldFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small file system of its own needs the super-user";
    struct Case {
        const char *name;
        int values;      // new values of 200 characters
        bool filledUp;   // the rest of the disk taken before the save
    } cases[] = {
        {"far more than the disk holds", 400, false},
        // Small enough to sit in the write buffer, so the failure only shows when it is
        // flushed at the end.
        {"a small change on a full disk", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = testenv::scratchDir();
        const QString mountPoint = dir->filePath("small");
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        const QByteArray mp = QFile::encodeName(mountPoint);
        ASSERT_EQ(::mount("tmpfs", mp.constData(), "tmpfs", 0, "size=16k"), 0) << "cannot mount a tmpfs";
        struct Unmount { QByteArray p; ~Unmount() { ::umount(p.constData()); } } unmount{mp};

        const QString path = mountPoint + "/VARNHOLT.INI";
        ASSERT_TRUE(testenv::writeFile(path, kSuiteFile));
        QStringList expectedFiles{"VARNHOLT.INI"};
        if (c.filledUp) {
            fillUp(mountPoint);
            expectedFiles.prepend("filler");
        }
        IniFile ini;
        ASSERT_TRUE(ini.load(path));
        for (int i = 0; i < c.values; ++i)
            ini.setValue("Fylle", QStringLiteral("k%1").arg(i), QString(200, QLatin1Char('x')));
        QString why;
        EXPECT_FALSE(ini.save(&why));
        EXPECT_TRUE(why.contains("VARNHOLT.INI")) << why.toStdString();
        EXPECT_EQ(testenv::readFile(path), kSuiteFile);
        EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files), expectedFiles);
        EXPECT_TRUE(ini.isModified());

        // Once there is room again the same store is written whole.
        ASSERT_TRUE(QFile::remove(mountPoint + "/filler") || !c.filledUp);
        if (c.values == 1) {
            EXPECT_TRUE(ini.save(&why)) << why.toStdString();
            EXPECT_EQ(testenv::readFile(path), ini.toBytes());
            EXPECT_FALSE(ini.isModified());
        }
    }
}

TEST(IniFileSave, FileThatCouldNotBeReadIsNeverWrittenOver)
{
    auto dir = testenv::scratchDir();
    const QString path = dir->filePath("VARNHOLT.INI");
    ASSERT_TRUE(testenv::writeFile(path, kSuiteFile));
    // Writable but not readable for an ordinary user, in a folder open to everyone.
    ::chmod(QFile::encodeName(dir->path()).constData(), 0777);
    ::chmod(QFile::encodeName(path).constData(), 0222);
    Flushed result;
    bool loaded = true;
    {
        AsOrdinaryUser guard;
        IniFile ini;
        loaded = ini.load(path);
        result = changeAndSave(ini);
    }
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(testenv::readFile(path), kSuiteFile);
}

TEST(IniFileSave, ReadOnlyFileIsRecognised)
{
    auto dir = testenv::scratchDir();
    const QString path = dir->filePath("VARNHOLT.INI");
    EXPECT_FALSE(IniFile::isReadOnlyFile(path)); // absent
    ASSERT_TRUE(testenv::writeFile(path, "[STANDARD]\r\n"));
    EXPECT_FALSE(IniFile::isReadOnlyFile(path));
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_TRUE(IniFile::isReadOnlyFile(path));
}
