// Complaint numbers when two desks insert at once: each desk is its own data module on its own
// connection to the same database file, and the other desk's insert is slipped in at the
// moments where a number can be lost.
#include "catalogue.h"
#include "settings.h"
#include "tablebackends.h"
#include "tdatafiler.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using tablebackends::Backend;

class Numbering : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<tablebackends::Database>(GetParam());
        RK_CONNECT_OR_SKIP(*m_db, dbA);
        RK_CONNECT_OR_SKIP(*m_db, dbB);
        ResetSettingsStore();
        OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
        a = std::make_unique<TDataFiler>();
        b = std::make_unique<TDataFiler>();
        a->SetEngineForAll(dbA.get());
        b->SetEngineForAll(dbB.get());
        ASSERT_TRUE(a->ReklamasjonTable->Open());
        ASSERT_TRUE(b->ReklamasjonTable->Open());
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        ResetSettingsStore();
    }

    // Desk A stores a whole new complaint.
    qint64 insertOnA()
    {
        Table &t = *a->ReklamasjonTable;
        EXPECT_TRUE(t.Append());
        const qint64 id = a->ReklamasjonTableid->AsInteger();
        EXPECT_TRUE(t.Post());
        return id;
    }

    std::multiset<qint64> storedNumbers()
    {
        std::multiset<qint64> out;
        dbA->query("SELECT " + dbA->dialect().quote("id") + " FROM " + dbA->dialect().quote("reklamasjon"), {},
                  [&](const QVariantList &row) {
                      out.insert(row[0].toLongLong());
                      return true;
                  });
        return out;
    }

    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> dbA, dbB;
    std::unique_ptr<TDataFiler> a, b;
};

} // namespace

TEST_P(Numbering, OtherDeskStoresTheSameNumberFirst)
{
    // Both desks number their new complaint; A stores it first. B's post takes the next free
    // number instead.
    for (const char *lagreNyPost : {"Nei", "Ja"}) {
        SCOPED_TRACE(lagreNyPost);
        WriteSetting("LagreNyPost", lagreNyPost);
        const qint64 before = qint64(storedNumbers().size());
        Table &tb = *b->ReklamasjonTable;
        const Table::Event numbering = tb.BeforeInsert;
        qint64 taken = 0;
        tb.BeforeInsert = [&](Table &t) {
            numbering(t);
            taken = insertOnA(); // A gets in between B's numbering and B's post
        };
        ASSERT_TRUE(tb.Append());
        tb.BeforeInsert = numbering;
        EXPECT_EQ(b->NesteReklamasjonNr, taken + (QLatin1String(lagreNyPost) == "Ja" ? 1 : 0));
        b->ReklamasjonTablekunde->SetAsString("Desk B");
        ASSERT_TRUE(tb.Post()) << tb.LastError().message.toStdString();
        EXPECT_EQ(b->ReklamasjonTableid->AsInteger(), taken + 1);
        const std::multiset<qint64> ids = storedNumbers();
        EXPECT_EQ(qint64(ids.size()), before + 2);
        EXPECT_EQ(std::set<qint64>(ids.begin(), ids.end()).size(), ids.size()); // no number twice
    }
}

TEST_P(Numbering, DuplicateSlippingPastTheCheckTakesTheNextNumber)
{
    // A stores the same number after B's check and before B's insert: the unique index refuses
    // B's statement, and B's post stores the complaint under the next free number instead,
    // with the user's input.
    WriteSetting("LagreNyPost", "Nei");
    Table &tb = *b->ReklamasjonTable;
    ASSERT_TRUE(tb.Append());
    const qint64 mine = b->ReklamasjonTableid->AsInteger();
    EXPECT_EQ(mine, 1);
    const Table::Event check = tb.BeforePost;
    tb.BeforePost = [&](Table &t) {
        check(t);
        EXPECT_EQ(insertOnA(), mine);
    };
    b->ReklamasjonTablekunde->SetAsString("Desk B");
    ASSERT_TRUE(tb.Post()) << tb.LastError().message.toStdString();
    tb.BeforePost = check;
    EXPECT_EQ(tb.State(), TableState::Browse);
    EXPECT_EQ(b->ReklamasjonTableid->AsInteger(), mine + 1);
    EXPECT_EQ(b->ReklamasjonTablekunde->AsString(), "Desk B");
    EXPECT_EQ(b->NesteReklamasjonNr, mine + 1);
    EXPECT_EQ(storedNumbers(), (std::multiset<qint64>{mine, mine + 1}));
}

TEST_P(Numbering, ARealConflictIsRefusedAndKeepsTheInput)
{
    // A key violation that is not the number's own (here a unique invoice number) is refused:
    // the record stays in insert state with its input and no number is used up.
    WriteSetting("LagreNyPost", "Nei");
    ASSERT_TRUE(b->ReklamasjonTable->AddIndex("fakturaunik", "fakturanr", true));
    Table &ta = *a->ReklamasjonTable;
    ta.Close();
    ASSERT_TRUE(ta.Open());
    ASSERT_TRUE(ta.Append());
    a->ReklamasjonTablefakturanr->SetAsString("F-1");
    ASSERT_TRUE(ta.Post());

    Table &tb = *b->ReklamasjonTable;
    ASSERT_TRUE(tb.Append());
    const qint64 mine = b->ReklamasjonTableid->AsInteger();
    b->ReklamasjonTablefakturanr->SetAsString("F-1");
    b->ReklamasjonTablekunde->SetAsString("Desk B");
    EXPECT_FALSE(tb.Post());
    EXPECT_EQ(tb.LastError().code, DbErrorCode::KeyViolation);
    EXPECT_FALSE(tb.LastError().aborted);
    EXPECT_EQ(tb.State(), TableState::Insert);
    EXPECT_EQ(b->ReklamasjonTableid->AsInteger(), mine);
    EXPECT_EQ(b->ReklamasjonTablekunde->AsString(), "Desk B");
    EXPECT_EQ(storedNumbers(), (std::multiset<qint64>{1}));

    // Mended, it is stored under its own number.
    b->ReklamasjonTablefakturanr->SetAsString("F-2");
    ASSERT_TRUE(tb.Post()) << tb.LastError().message.toStdString();
    EXPECT_EQ(b->ReklamasjonTableid->AsInteger(), mine);
    EXPECT_EQ(storedNumbers(), (std::multiset<qint64>{1, 2}));
}

TEST_P(Numbering, StoredAtOnceRetriesPastARefusedNumber)
{
    // With new complaints stored at once the rule itself posts; a number refused there is
    // replaced without the user seeing anything.
    Table &tb = *b->ReklamasjonTable;
    const Table::Event check = tb.BeforePost;
    int slipped = 0;
    tb.BeforePost = [&](Table &t) {
        check(t);
        if (slipped++ == 0)
            insertOnA();
    };
    ASSERT_TRUE(tb.Append());
    tb.BeforePost = check;
    EXPECT_EQ(tb.State(), TableState::Edit);
    EXPECT_EQ(b->ReklamasjonTableid->AsInteger(), 2);
    EXPECT_EQ(storedNumbers(), (std::multiset<qint64>{1, 2}));

    // A lone desk still sees highest + 1.
    EXPECT_TRUE(tb.Post());
    EXPECT_EQ(insertOnA(), 3);
}

INSTANTIATE_TEST_SUITE_P(Backends, Numbering, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);
