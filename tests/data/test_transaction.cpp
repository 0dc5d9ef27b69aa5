// The transaction guard: a unit left without a commit is rolled back, whichever way its scope
// ends; a nested unit that goes without a commit takes the whole outer unit with it; a commit
// writes. On both back ends.
#include "tablebackends.h"
#include "transaction.h"

#include <gtest/gtest.h>

namespace {

using tablebackends::Backend;

// Each test starts with an empty table rk_t on its own connection; rows() and insert() use the
// same connection as the guards.
class TransactionGuard : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<tablebackends::Database>(GetParam());
        RK_CONNECT_OR_SKIP(*m_db, m_engine);
        ASSERT_TRUE(m_engine->exec(QStringLiteral("CREATE TABLE rk_t (n INTEGER)")));
    }
    qint64 rows()
    {
        QVariant n;
        EXPECT_TRUE(m_engine->queryValue(QStringLiteral("SELECT COUNT(*) FROM rk_t"), {}, n));
        return n.toLongLong();
    }
    bool insert() { return m_engine->exec(QStringLiteral("INSERT INTO rk_t (n) VALUES (1)")); }

    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
};

TEST_P(TransactionGuard, OnlyACommittedOutermostUnitIsWritten)
{
    struct Case {
        const char *what;
        bool commitInner, commitOuter, nested;
        // Each unit inserts one row, so a nested case that is fully committed leaves 2, and a unit
        // dropped at either level leaves 0.
        qint64 rowsAfter;
    };
    const Case cases[] = {
        {"committed", true, true, false, 1},
        {"scope left without commit", false, false, false, 0},
        {"inner and outer committed", true, true, true, 2},
        {"inner left without commit", false, true, true, 0},
        {"outer left without commit", true, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Runs outside any unit, so the emptied table is itself written before the case starts.
        ASSERT_TRUE(m_engine->exec(QStringLiteral("DELETE FROM rk_t")));
        bool outerResult = false;
        {
            // The guards live in this block so that their destructors have run before the checks
            // below it.
            Transaction outer(*m_engine);
            ASSERT_TRUE(outer.begun());
            ASSERT_TRUE(insert());
            if (c.nested) {
                Transaction inner(*m_engine);
                ASSERT_TRUE(inner.begun());
                ASSERT_TRUE(insert());
                if (c.commitInner) {
                    EXPECT_TRUE(inner.commit());
                }
            }
            if (c.commitOuter)
                outerResult = outer.commit();
        }
        EXPECT_FALSE(m_engine->inTransaction());
        EXPECT_EQ(rows(), c.rowsAfter);
        // With the inner unit dropped, the outer commit must also report failure: it returns true
        // for the cases that leave 1 or 2 rows and false for the one that leaves 0.
        if (c.commitOuter) {
            EXPECT_EQ(outerResult, c.rowsAfter > 0);
        }
    }
}

TEST_P(TransactionGuard, RollbackBeforeTheEndLetsTheConnectionReadOutsideTheUnit)
{
    Transaction unit(*m_engine);
    ASSERT_TRUE(unit.begun());
    ASSERT_TRUE(insert());
    // Ends the unit while the guard is still in scope, so the count below is read outside it and
    // the later commit has to return false.
    unit.rollback();
    EXPECT_FALSE(m_engine->inTransaction());
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(unit.commit()); // nothing left to write
    EXPECT_EQ(rows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, TransactionGuard, ::testing::ValuesIn(tablebackends::all()),
                         tablebackends::name);

} // namespace
