// Adding an index while another desk holds the table exclusively: the index cannot be made,
// and the table this desk was showing stays open as it was. Only a server engine keeps
// exclusive holds between connections, so this runs on PostgreSQL.
#include "catalogue.h"
#include "dbengine.h"
#include "log.h"
#include "failurerecorder.h"
#include "settings.h"
#include "tableops.h"
#include "tablebackends.h"
#include "tdatafiler.h"

#include <gtest/gtest.h>

namespace {

class AddIndexShared : public ::testing::TestWithParam<tablebackends::Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<tablebackends::Database>(GetParam());
        RK_CONNECT_OR_SKIP(*m_db, dbA);
        RK_CONNECT_OR_SKIP(*m_db, dbB);
        ResetSettingsStore();
        OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
        a = std::make_unique<TDataFiler>();
        a->SetEngineForAll(dbA.get());
        b = std::make_unique<TDataFiler>();
        b->SetEngineForAll(dbB.get());
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        dbA.reset();
        dbB.reset();
        ResetSettingsStore();
    }

    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> dbA, dbB;
    std::unique_ptr<TDataFiler> a, b;
};

} // namespace

TEST_P(AddIndexShared, TableStaysOpenWhenTheIndexCannotBeMade)
{
    WriteSetting("LagreNyPost", "Ja");
    Table &ta = *a->ReklamasjonTable;
    ASSERT_TRUE(TableOpen(ta));
    for (const char *kunde : {"Ås Bygg AS", "Bråten Elektro"}) {
        ASSERT_TRUE(ta.Append());
        a->ReklamasjonTablekunde->SetAsString(QString::fromUtf8(kunde));
        ASSERT_TRUE(ta.Post());
    }

    Table &tb = *b->ReklamasjonTable;
    tb.SetExclusive(true);
    ASSERT_TRUE(tb.Open()) << tb.LastError().message.toStdString();

    FailureRecorder watch;
    TableSetIndex(ta, QStringLiteral("kunde"));
    ASSERT_EQ(watch.errors.size(), 1);
    EXPECT_EQ(watch.errors[0].heading, "Kan ikke lage index: kunde (felt:kunde)");
    EXPECT_EQ(watch.errors[0].second, "reklamasjon");
    EXPECT_EQ(watch.errors[0].panel[1], "32"); // "Sharing violation"
    EXPECT_EQ(watch.errors[0].panel[2], "Sharing violation");
    // Still open, shared, with the standing filter, on its records.
    EXPECT_TRUE(ta.Active());
    EXPECT_FALSE(ta.Exclusive());
    EXPECT_TRUE(ta.Filtered());
    EXPECT_EQ(ta.RecordCount(), 2);
    EXPECT_FALSE(ta.HasIndex(QStringLiteral("kunde")));

    // Once the other desk lets go, the same click makes the index.
    tb.Close();
    TableSetIndex(ta, QStringLiteral("kunde"));
    EXPECT_EQ(watch.errors.size(), 1);
    EXPECT_EQ(ta.IndexName(), "kunde");
    EXPECT_TRUE(ta.Active());
    EXPECT_FALSE(ta.Exclusive());
}

INSTANTIATE_TEST_SUITE_P(Backends, AddIndexShared,
                         ::testing::Values(tablebackends::Backend::PostgreSQL), tablebackends::name);
