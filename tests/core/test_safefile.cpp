// Replacing a file's content through a temporary file: the modes it leaves, a writer killed
// or stopped half-way, and the clean-up of what a killed writer left racing live writers.
#include "safefile.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

QStringList temporaryFilesIn(const QString &folder)
{
    QStringList out;
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : all)
        if (IsTemporaryFileName(name))
            out << name;
    return out;
}

// Whether a temporary file in the folder is locked by its writer.
bool heldByAnother(const QString &folder)
{
    for (const QString &name : temporaryFilesIn(folder)) {
        const int fd = ::open(QFile::encodeName(QDir(folder).filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (held)
            return true;
    }
    return false;
}

// Polls often: the moment to catch may be short.
template <typename Predicate>
bool soon(Predicate predicate)
{
    for (int i = 0; i < 50000; ++i) {
        if (predicate())
            return true;
        ::usleep(200);
    }
    return false;
}

// A child process that runs `work` until it is stopped; killed and reaped when it goes.
class Child
{
public:
    template <typename Work>
    explicit Child(Work work)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            for (;;)
                work();
        }
    }
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    void kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

} // namespace

TEST(ReplaceFileContent, WritesTheContentWithTheModeAskedFor)
{
    struct Case {
        const char *name;
        int existingMode;      // -1: no file yet
        bool keepExistingMode;
        mode_t expected;
    } cases[] = {
        {"new file", -1, true, 0600},
        {"existing file keeps its mode", 0640, true, 0640},
        {"private file loses the wider mode", 0644, false, 0600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = testenv::scratchDir();
        const QString path = dir->filePath("OLA.INI");
        if (c.existingMode >= 0) {
            ASSERT_TRUE(testenv::writeFile(path, "gammel"));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.existingMode)), 0);
        }
        ReplaceOptions options;
        options.keepExistingMode = c.keepExistingMode;
        QString why;
        ASSERT_TRUE(ReplaceFileContent(path, "ny\r\n", options, &why)) << why.toStdString();
        EXPECT_EQ(testenv::readFile(path), QByteArray("ny\r\n"));
        EXPECT_EQ(modeOf(path), c.expected);
        EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"OLA.INI"});
    }
}

TEST(ReplaceFileContent, FailureNamesTheFileAndTheCauseAndLeavesNothingBehind)
{
    auto dir = testenv::scratchDir();
    const QString path = dir->filePath("gone/OLA.INI");
    QString why;
    EXPECT_FALSE(ReplaceFileContent(path, "x", {}, &why));
    EXPECT_TRUE(why.contains(path)) << why.toStdString();
    EXPECT_TRUE(why.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << why.toStdString();
}

TEST(ReplaceFileContent, WriterKilledHalfWayLeavesTheOldFileAndALeftoverThatIsClearedOnlyOnceItsWriterIsGone)
{
    auto dir = testenv::scratchDir();
    const QString path = dir->filePath("VARNHOLT.INI");
    const QByteArray old = "[STANDARD]\r\nNet_Protokoll=TCP/IP\r\n";
    ASSERT_TRUE(testenv::writeFile(path, old));
    // Large enough that the writer spends most of its time between creating and renaming.
    const QByteArray big(48 * 1024 * 1024, 'n');

    Child writer([&] {
        ReplaceFileContent(path, big);
        ::_exit(0); // one write; the parent stops it long before it ends
    });
    ASSERT_GT(writer.pid(), 0);
    // Stopped only once it holds the lock on its file: stopped between creating and locking,
    // its file would rightly count as a leftover.
    ASSERT_TRUE(soon([&] { return heldByAnother(dir->path()); }));
    ASSERT_EQ(::kill(writer.pid(), SIGSTOP), 0);
    ASSERT_TRUE(soon([&] {
        const QByteArray status = testenv::readFile(QStringLiteral("/proc/%1/stat").arg(writer.pid()));
        return status.contains(") T ") || status.contains(") t ");
    }));
    if (temporaryFilesIn(dir->path()).isEmpty())
        GTEST_SKIP() << "the writer finished before it could be stopped";

    // A writer that still lives (here: stopped) keeps its file.
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir->path()), 0);
    EXPECT_EQ(temporaryFilesIn(dir->path()).size(), 1);

    writer.kill();
    EXPECT_EQ(testenv::readFile(path), old);
    EXPECT_EQ(temporaryFilesIn(dir->path()).size(), 1);
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir->path()), 1);
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"VARNHOLT.INI"});
    EXPECT_EQ(testenv::readFile(path), old);
}

TEST(ReplaceFileContent, NextWriteOfTheFileClearsItsOwnLeftovers)
{
    auto dir = testenv::scratchDir();
    const QString path = dir->filePath("OLA.INI");
    // What a killed writer leaves: its lock died with it.
    ASSERT_TRUE(testenv::writeFile(path + ".rktmp-0a1b2c3d", "halv"));
    ASSERT_TRUE(testenv::writeFile(dir->filePath("KARI.INI.rktmp-0a1b2c3d"), "halv"));
    ASSERT_TRUE(ReplaceFileContent(path, "hel"));
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files), (QStringList{"KARI.INI.rktmp-0a1b2c3d", "OLA.INI"}));
}

TEST(ReplaceFileContent, CleanUpRacingLiveWritersNeverTakesTheirFiles)
{
    auto dir = testenv::scratchDir();
    const QString path = dir->filePath("VARNHOLT.INI");
    const QString folder = dir->path();
    Child cleaner([&] { RemoveStaleTemporaryFiles(folder); });
    ASSERT_GT(cleaner.pid(), 0);
    for (int i = 0; i < 300; ++i) {
        const QByteArray content = "[STANDARD]\r\nrunde=" + QByteArray::number(i) + "\r\n";
        QString why;
        ASSERT_TRUE(ReplaceFileContent(path, content, {}, &why)) << "write " << i << ": " << why.toStdString();
        ASSERT_EQ(testenv::readFile(path), content);
    }
}

TEST(RemoveStaleTemporaryFiles, TakesOnlyOurOwnLeftovers)
{
    auto dir = testenv::scratchDir();
    const QString folder = dir->path();
    const QString outside = dir->filePath("outside/keep.txt");
    ASSERT_TRUE(testenv::writeFile(outside, "keep"));
    ASSERT_TRUE(QDir().mkpath(folder + "/etc"));
    const QString etc = folder + "/etc/";

    const QStringList leftovers = {"VARNHOLT.INI.rktmp-abcd1234", "OLA.INI.rktmp-00000000"};
    const QStringList kept = {
        "VARNHOLT.INI",
        "VARNHOLT.INI.backup",          // the user's own copy
        "VARNHOLT.INI.aBcDeF",          // not our name
        "VARNHOLT.INI.rktmp-ABCD1234",  // not our letters
        "VARNHOLT.INI.rktmp-abcd123",   // too short
        "VARNHOLT.INI.rktmp-abcd12345", // too long
        ".rktmp-abcd1234",              // no file it belongs to
    };
    for (const QString &name : leftovers + kept)
        ASSERT_TRUE(testenv::writeFile(etc + name, "x"));
    // A link with our name is never followed, a folder with our name never emptied.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(etc + "LINK.INI.rktmp-11111111").constData()), 0);
    ASSERT_TRUE(QDir().mkpath(etc + "DIR.INI.rktmp-22222222"));
    ASSERT_TRUE(testenv::writeFile(etc + "DIR.INI.rktmp-22222222/inside", "x"));
    QStringList expected = kept;
    expected << "LINK.INI.rktmp-11111111" << "DIR.INI.rktmp-22222222";
    // Another user's file is not ours to remove.
    if (::geteuid() == 0) {
        ASSERT_TRUE(testenv::writeFile(etc + "NOBODY.INI.rktmp-33333333", "x"));
        ASSERT_EQ(::chown(QFile::encodeName(etc + "NOBODY.INI.rktmp-33333333").constData(), 65534, 65534), 0);
        expected << "NOBODY.INI.rktmp-33333333";
    }

    EXPECT_EQ(RemoveStaleTemporaryFiles(etc, "OLA.INI"), 1);
    EXPECT_FALSE(QFileInfo::exists(etc + "OLA.INI.rktmp-00000000"));
    EXPECT_TRUE(QFileInfo::exists(etc + "VARNHOLT.INI.rktmp-abcd1234"));
    EXPECT_EQ(RemoveStaleTemporaryFiles(etc), 1);

    QStringList left = QDir(etc).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    expected.sort();
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(testenv::readFile(outside), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo::exists(etc + "DIR.INI.rktmp-22222222/inside"));
}

TEST(RemoveStaleTemporaryFiles, TakesALeftoverItsOwnerMayOnlyWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the super-user to act as an ordinary user";
    auto dir = testenv::scratchDir();
    const QString etc = dir->filePath("etc");
    ASSERT_TRUE(QDir().mkpath(etc));
    ASSERT_EQ(::chown(QFile::encodeName(dir->path()).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chown(QFile::encodeName(etc).constData(), 65534, 65534), 0);
    int removed = -1;
    bool kept = true;
    ASSERT_EQ(::seteuid(65534), 0);
    {
        const QByteArray name = QFile::encodeName(etc + "/OLA.INI.rktmp-abcdefgh");
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0200);
        if (fd >= 0)
            ::close(fd);
        removed = RemoveStaleTemporaryFiles(etc);
        kept = QFileInfo::exists(etc + "/OLA.INI.rktmp-abcdefgh");
    }
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(kept);
}
