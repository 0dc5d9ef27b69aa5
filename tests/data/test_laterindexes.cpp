// The complaint layout's indexes that a register made before them gets once: left out of the
// open, built one per step by buildLaterIndexes, a stop keeping what is built and the next
// call going on; the second unique index on the number goes, and the number stays unique.
#include "catalogue.h"
#include "table.h"
#include "tablebackends.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace tablebackends;

namespace {

class LaterIndexes : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        db = std::make_unique<Database>(GetParam());
        RK_CONNECT_OR_SKIP(*db, engine);
        def = *FindTableDef(QStringLiteral("ReklamasjonTable"));
        for (const IndexDef &x : def.indexes)
            later += x.buildLater ? 1 : 0;
        ASSERT_GT(later, 1);
    }

    // Unique indexes on the table besides the row identity's own key.
    qint64 uniqueIndexes()
    {
        QVariant v;
        const QString sql = GetParam() == Backend::SQLite
            ? QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'reklamasjon' "
                             "AND sql LIKE 'CREATE UNIQUE%'")
            : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE tablename = 'reklamasjon' "
                             "AND indexdef LIKE 'CREATE UNIQUE%' AND indexname NOT LIKE '%pkey'");
        EXPECT_TRUE(engine->queryValue(sql, {}, v)) << engine->lastError().detail.toStdString();
        return v.toLongLong();
    }

    // A register as the program made it before: the layout without the later indexes.
    void makeOldRegister()
    {
        TableDef old = def;
        old.indexes.clear();
        ASSERT_TRUE(engine->ensureTable(old)) << engine->lastError().detail.toStdString();
        IndexDef id = def.indexes.first();
        ASSERT_TRUE(engine->addIndex(def.tableName, old, id));
        for (int i = 1; i <= 30; ++i)
            ASSERT_TRUE(engine->exec(QStringLiteral("INSERT INTO reklamasjon (id, aktiv, kunde) VALUES (?, ?, ?)"),
                                     {i, i % 4 == 0 ? 5 : 1, QStringLiteral("Kunde %1").arg(i % 7)}));
        ASSERT_EQ(uniqueIndexes(), 2);
    }

    std::unique_ptr<Database> db;
    std::unique_ptr<DbEngine> engine;
    TableDef def;
    int later = 0;
};

TEST_P(LaterIndexes, ANewRegisterHasThemAllAndOneUniqueIndexOnTheNumber)
{
    ASSERT_TRUE(engine->ensureTable(def));
    QList<IndexDef> missing;
    ASSERT_TRUE(engine->missingLaterIndexes(def, missing));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(uniqueIndexes(), 1);
    ASSERT_TRUE(engine->exec(QStringLiteral("INSERT INTO reklamasjon (id, aktiv) VALUES (7, 1)")));
    EXPECT_FALSE(engine->exec(QStringLiteral("INSERT INTO reklamasjon (id, aktiv) VALUES (7, 1)")));
}

TEST_P(LaterIndexes, AnOldRegisterGetsThemOnceStepByStepAndAStopKeepsWhatIsBuilt)
{
    makeOldRegister();
    // Opening it does not build them: that is the progress window's step.
    ASSERT_TRUE(engine->ensureTable(def));
    QList<IndexDef> missing;
    ASSERT_TRUE(engine->missingLaterIndexes(def, missing));
    ASSERT_EQ(missing.size(), later);

    // Asked before each step and while an index is built: each step is seen once here.
    QList<int> seen;
    auto see = [&](int done) {
        if (seen.isEmpty() || seen.last() != done)
            seen << done;
    };
    EXPECT_FALSE(engine->buildLaterIndexes(def, [&](int done, int total) {
        EXPECT_EQ(total, later);
        see(done);
        return done < 2;
    }));
    EXPECT_EQ(engine->lastError().message, QStringLiteral("Avbrutt"));
    EXPECT_EQ(seen, (QList<int>{0, 1, 2}));
    ASSERT_TRUE(engine->missingLaterIndexes(def, missing));
    EXPECT_EQ(missing.size(), later - 2);
    EXPECT_EQ(uniqueIndexes(), 1);

    seen.clear();
    EXPECT_TRUE(engine->buildLaterIndexes(def, [&](int done, int total) {
        see(done);
        EXPECT_EQ(total, later - 2);
        return true;
    }));
    EXPECT_EQ(seen.size(), later - 1);
    ASSERT_TRUE(engine->missingLaterIndexes(def, missing));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(uniqueIndexes(), 1);
    // The number is still refused twice, and the table reads as before through the new indexes.
    EXPECT_FALSE(engine->exec(QStringLiteral("INSERT INTO reklamasjon (id, aktiv) VALUES (3, 1)")));
    Table t(def);
    t.SetEngine(engine.get());
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.SetFilter(QStringLiteral("aktiv<5")));
    ASSERT_TRUE(t.SetFiltered(true));
    EXPECT_EQ(t.RecordCount(), 23);
}

TEST_P(LaterIndexes, AStopReachesIntoALongStatementAndTheConnectionGoesOn)
{
    // A statement of seconds: stopped within a moment of the check saying so, failing as
    // interrupted, and the connection answers the next statement as before.
    const QString slow = GetParam() == Backend::SQLite
        ? QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
                         "SELECT COUNT(*) FROM c")
        : QStringLiteral("SELECT pg_sleep(30)");
    int asked = 0;
    engine->setInterruptCheck([&] { return ++asked >= 3; });
    QElapsedTimer clock;
    clock.start();
    QVariant v;
    EXPECT_FALSE(engine->queryValue(slow, {}, v));
    EXPECT_TRUE(engine->interrupted());
    EXPECT_GE(asked, 3);
    EXPECT_LT(clock.elapsed(), 5000);
    engine->setInterruptCheck({});
    EXPECT_FALSE(engine->interrupted());
    ASSERT_TRUE(engine->queryValue(QStringLiteral("SELECT 41 + 1"), {}, v));
    EXPECT_EQ(v.toInt(), 42);
}

TEST_P(LaterIndexes, EscWhileAnIndexIsBuiltUndoesThatStepAndTheNextStartBuildsIt)
{
    // Enough rows that building one index takes more than one look at the check.
    makeOldRegister();
    ASSERT_TRUE(engine->exec(QStringLiteral("INSERT INTO reklamasjon (id, aktiv, kunde) SELECT 1000 + g, g % 11, 'Kunde ' || g FROM ")
                             + (GetParam() == Backend::SQLite
                                    ? QStringLiteral("(WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < 200000) SELECT g FROM s)")
                                    : QStringLiteral("generate_series(1, 200000) g"))));
    ASSERT_TRUE(engine->ensureTable(def));
    int calls = 0;
    // The first look before the first step lets it start; the next, during it, stops it.
    const bool built = engine->buildLaterIndexes(def, [&](int done, int) { return done == 0 && ++calls < 2; });
    QList<IndexDef> missing;
    ASSERT_TRUE(engine->missingLaterIndexes(def, missing));
    EXPECT_FALSE(built);
    EXPECT_EQ(engine->lastError().message, QStringLiteral("Avbrutt"));
    // SQLite asks within the first index; a server that built it before the first look
    // (20 ms) stops before the second instead.
    if (GetParam() == Backend::SQLite)
        EXPECT_EQ(missing.size(), later) << "the stopped step kept its index";
    else
        EXPECT_GE(missing.size(), later - 1);
    EXPECT_TRUE(engine->buildLaterIndexes(def));
    ASSERT_TRUE(engine->missingLaterIndexes(def, missing));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(uniqueIndexes(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, LaterIndexes, testing::ValuesIn(all()), name);

} // namespace
