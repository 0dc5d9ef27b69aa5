// Sorting by a column whose index does not exist yet: the index is made (the table is closed
// and opened again for it, which runs its open events) and the cursor stays on the record it
// was on, in the new order, with the standing filter; on both engines.
#include "dbengine.h"
#include "field.h"
#include "modalwatch.h"
#include "settings.h"
#include "tableops.h"
#include "tablebackends.h"
#include "tdatafiler.h"

#include <gtest/gtest.h>

namespace {

class SetIndexKeeps : public ::testing::TestWithParam<tablebackends::Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<tablebackends::Database>(GetParam());
        RK_CONNECT_OR_SKIP(*m_db, m_engine);
        ResetSettingsStore();
        OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
        m_df = std::make_unique<TDataFiler>();
        m_df->SetEngineForAll(m_engine.get());
        Table &t = rekl();
        ASSERT_TRUE(m_engine->ensureTable(t.Def()));
        // Numbered in one order, named in another; 10 is rejected, so the standing filter
        // (aktiv<10) hides it.
        const struct {
            int id, aktiv;
            const char *kunde;
        } rows[] = {{1, 1, "Østby"}, {2, 3, "Andersen"}, {3, 1, "Zeta"}, {4, 5, "Berg"},
                    {5, 1, "Ås"},    {6, 3, "Dahl"},     {10, 10, "Aaa"}};
        const SqlDialect &d = m_engine->dialect();
        for (const auto &r : rows)
            ASSERT_TRUE(m_engine->exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                                           .arg(d.quote("reklamasjon"), d.quote("id"), d.quote("aktiv"), d.quote("kunde")),
                                       {r.id, r.aktiv, QString::fromUtf8(r.kunde)}));
        ASSERT_TRUE(TableOpen(t));
        ASSERT_TRUE(t.Filtered());
    }
    void TearDown() override
    {
        m_df.reset();
        m_engine.reset();
        ResetSettingsStore();
    }

    Table &rekl() { return *m_df->ReklamasjonTable; }
    qint64 id() { return m_df->ReklamasjonTableid->AsInteger(); }
    bool goTo(qint64 want)
    {
        if (!rekl().First())
            return false;
        while (id() != want)
            if (!rekl().Next() || rekl().Eof())
                return false;
        return true;
    }

    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
    std::unique_ptr<TDataFiler> m_df;
};

} // namespace

TEST_P(SetIndexKeeps, TheFirstSortByAColumnLeavesTheCursorOnItsRecord)
{
    ModalWatch watch;
    // The table's open event moves to the last record, which is where a reopening would leave
    // every one of these.
    for (const qint64 start : {1, 3, 4, 6}) {
        ASSERT_TRUE(rekl().SetIndexName(QString()));
        SCOPED_TRACE(start);
        for (const char *column : {"kunde", "aktiv"}) {
            const QString name = QString::fromLatin1(column);
            // Each column's first click makes its index; later clicks only switch to it.
            ASSERT_TRUE(goTo(start));
            TableSetIndex(rekl(), name);
            EXPECT_TRUE(rekl().HasIndex(name));
            EXPECT_EQ(rekl().IndexName(), name);
            EXPECT_EQ(id(), start) << column;
            EXPECT_TRUE(rekl().Filtered());
            EXPECT_EQ(rekl().RecordCount(), 6);
        }
    }
    // And the new order is in force from that record on.
    TableSetIndex(rekl(), "id");
    ASSERT_TRUE(goTo(3));
    TableSetIndex(rekl(), "varseldato");
    EXPECT_EQ(id(), 3);
    ASSERT_TRUE(goTo(2));
    TableSetIndex(rekl(), "kunde");
    QStringList after;
    for (bool more = true; more; more = rekl().Next() && !rekl().Eof())
        after << m_df->ReklamasjonTablekunde->AsString();
    EXPECT_EQ(after.join(','), QString::fromUtf8("Andersen,Berg,Dahl,Zeta,Østby,Ås"));
    EXPECT_TRUE(watch.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, SetIndexKeeps, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);
