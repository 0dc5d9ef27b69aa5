// Single-user database files: made readable by their owner only from the first moment, with
// the journal files beside them; files that exist keep their mode; nothing is made when
// opening is all that was asked.
#include "sqliteengine.h"
#include "testenv.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

unsigned modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0xFFFF;
    return unsigned(st.st_mode & 07777);
}

// A desk's ordinary umask, whatever the test runner has.
struct Umask {
    mode_t old;
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
};

TEST(SqliteFiles, ANewDatabaseAndItsJournalsAreTheOwnersOnly)
{
    const Umask mask(022);
    auto dir = testenv::scratchDir();
    const QString path = dir->filePath("verkstua.ff2");
    {
        SqliteEngine e;
        ASSERT_TRUE(e.open(path, true)) << e.lastError().message.toStdString();
        EXPECT_EQ(modeOf(path), 0600u);
        ASSERT_TRUE(e.exec("CREATE TABLE t (x INTEGER)"));
        ASSERT_TRUE(e.exec("INSERT INTO t VALUES (?)", {1}));
        for (const char *suffix : {"-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            ASSERT_TRUE(QFileInfo::exists(path + suffix));
            EXPECT_EQ(modeOf(path + suffix), 0600u);
        }
    }
    // What was stored is there on the next opening.
    SqliteEngine again;
    ASSERT_TRUE(again.open(path, false));
    QVariant n;
    ASSERT_TRUE(again.queryValue("SELECT COUNT(*) FROM t", {}, n));
    EXPECT_EQ(n.toLongLong(), 1);
}

TEST(SqliteFiles, ExistingFilesKeepTheirModeAndMissingOnesAreNotMade)
{
    auto dir = testenv::scratchDir();
    const QString shared = dir->filePath("felles.ff2");
    {
        SqliteEngine e;
        ASSERT_TRUE(e.open(shared, true));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0660), 0);
    {
        SqliteEngine e;
        ASSERT_TRUE(e.open(shared, true));
        EXPECT_EQ(modeOf(shared), 0660u) << "a mode the owner chose is left alone";
    }

    const QString missing = dir->filePath("mangler.ff2");
    SqliteEngine e;
    EXPECT_FALSE(e.open(missing, false));
    EXPECT_EQ(e.lastError().code, DbErrorCode::DatabaseMissing);
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A folder that is not there: refused, and nothing left behind.
    const QString nowhere = dir->filePath("finnes/ikke/db.ff2");
    EXPECT_FALSE(e.open(nowhere, true));
    EXPECT_EQ(e.lastError().code, DbErrorCode::FileNotFound);
    EXPECT_FALSE(e.isOpen());
}

} // namespace
