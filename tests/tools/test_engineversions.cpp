// The system information's database lines name each engine in use with the version the
// engine itself reports: the SQLite library, the PostgreSQL server it is connected to.
#include "systeminfo.h"
#include "tablebackends.h"

#include <gtest/gtest.h>

namespace {

using tablebackends::Backend;

class EngineVersions : public ::testing::TestWithParam<Backend> {};

TEST_P(EngineVersions, NamesTheEngineWithItsOwnVersionOnce)
{
    tablebackends::Database db(GetParam());
    std::unique_ptr<DbEngine> first, second;
    RK_CONNECT_OR_SKIP(db, first);
    RK_CONNECT_OR_SKIP(db, second);
    QVariant version;
    const bool sqlite = GetParam() == Backend::SQLite;
    ASSERT_TRUE(first->queryValue(sqlite ? QStringLiteral("SELECT sqlite_version()") : QStringLiteral("SHOW server_version"),
                                  {}, version));
    const QString expected = (sqlite ? QStringLiteral("SQLite ") : QStringLiteral("PostgreSQL ")) + version.toString();
    EXPECT_EQ(first->versionText(), expected);
    // Two connections to the same engine are one line.
    EXPECT_EQ(DatabaseEngineTexts({first.get(), second.get()}), QStringList{expected});
    first->close();
    EXPECT_TRUE(first->versionText().isEmpty() || sqlite);
    EXPECT_EQ(DatabaseEngineTexts({first.get()}), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Backends, EngineVersions, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);

} // namespace
