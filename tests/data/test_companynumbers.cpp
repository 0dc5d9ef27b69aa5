// The number and defaults of a new company, "Avbryt" in its question, the delete questions,
// and two desks storing a new company at the same moment, on both engines.
#include "catalogue.h"
#include "dbengine.h"
#include "failurerecorder.h"
#include "settings.h"
#include "tablebackends.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Plays two desks in one thread: two connections to the same database, each with its own data
// module. The tests decide the order of their steps, so a collision between desks comes out the
// same on each run.
class CompanyNumbers : public ::testing::TestWithParam<tablebackends::Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<tablebackends::Database>(GetParam());
        RK_CONNECT_OR_SKIP(*m_db, dbA);
        RK_CONNECT_OR_SKIP(*m_db, dbB);
        ResetSettingsStore();
        OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
        a = desk(dbA.get());
        b = desk(dbB.get());
    }
    void TearDown() override
    {
        // The data modules go before the engines, which they were handed as plain pointers.
        // Resetting an empty pointer does nothing, so this also holds when SetUp ended early.
        a.reset();
        b.reset();
        ResetSettingsStore();
    }
    std::unique_ptr<TDataFiler> desk(DbEngine *db)
    {
        auto d = std::make_unique<TDataFiler>();
        d->SetEngineForAll(db);
        // Stands in for the customer-or-supplier question. It captures the fixture and reads both
        // members when it is called, so a test can change the answer after the desk is built;
        // returning false means "Avbryt".
        d->VelgFirmaVindu = [this](bool &customer) {
            customer = chooseCustomer;
            return !cancel;
        };
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(d->FirmaTable->Open());
        EXPECT_TRUE(d->KontaktTable->Open());
        return d;
    }
    // A company stored past every rule.
    void put(qint64 nr, bool customer, bool supplier = false)
    {
        // Writes straight to the database, so no table event runs and the number is stored exactly
        // as given. A failed assertion leaves only this helper; the test itself goes on.
        const SqlDialect &d = dbA->dialect();
        ASSERT_TRUE(dbA->exec("INSERT INTO " + d.quote("Lever") + " (" + d.quote("Nr") + ", " + d.quote("Navn") + ", "
                                  + d.quote("Kunde") + ", " + d.quote("Leverandor") + ") VALUES (?, ?, ?, ?)",
                              {nr, QStringLiteral("Firma %1").arg(nr), d.toDb(customer), d.toDb(supplier)}));
    }
    qint64 newCompany(TDataFiler &on, bool customer)
    {
        // The choice must be set before Append, which asks the question and assigns the number.
        // The number returned is read before the post, so it is the one proposed, not one changed
        // while storing.
        chooseCustomer = customer;
        EXPECT_TRUE(on.FirmaTable->Append());
        const qint64 nr = on.FirmaTableNr->AsInteger();
        EXPECT_TRUE(TablePost(*on.FirmaTable));
        return nr;
    }
    std::multiset<qint64> numbers()
    {
        // A multiset keeps equal numbers apart, so a duplicate in the table stays visible to the
        // caller.
        std::multiset<qint64> out;
        const SqlDialect &d = dbA->dialect();
        dbA->query("SELECT " + d.quote("Nr") + " FROM " + d.quote("Lever"), {}, [&](const QVariantList &row) {
            out.insert(row[0].toLongLong());
            return true;
        });
        return out;
    }

    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> dbA, dbB;
    std::unique_ptr<TDataFiler> a, b;
    bool chooseCustomer = true;
    bool cancel = false;
    FailureRecorder recorder;
};

} // namespace

TEST_P(CompanyNumbers, NumberingByKind)
{
    for (const char *lagreNyPost : {"Ja", "Nei"}) {
        SCOPED_TRACE(lagreNyPost);
        WriteSetting("LagreNyPost", lagreNyPost);
        // Both rounds expect the same numbers, so the second must start from an empty table, and
        // the refresh makes the open table see that it is empty.
        ASSERT_TRUE(dbA->exec("DELETE FROM " + dbA->dialect().quote("Lever")));
        ASSERT_TRUE(a->FirmaTable->Refresh());
        // The steps build on each other's rows, so their order matters. With 12001 to 12003 and
        // supplier 20005 stored, the next customer is 12004 and the next supplier 20006. Customer
        // 25000 then lifts the next supplier to 25001. In the last step 25001 and 25002 are held
        // by companies that are not customers, so the new customer gets 25003.
        struct Step {
            const char *what;
            std::function<void()> before;
            bool customer;
            qint64 expected;
        } steps[] = {
            {"first customer", [] {}, true, 12001},
            {"first supplier beside it", [] {}, false, 20001},
            {"customers do not count suppliers", [this] { put(12002, true); put(12003, true); put(20005, false, true); },
             true, 12004},
            {"suppliers count every company", [] {}, false, 20006},
            {"a customer above the suppliers", [this] { put(25000, true); }, false, 25001},
            {"a customer number held by a company that is no customer any more",
             [this] { put(25002, false); }, true, 25003},
        };
        for (const Step &s : steps) {
            SCOPED_TRACE(s.what);
            s.before();
            EXPECT_EQ(newCompany(*a, s.customer), s.expected);
        }
    }
}

TEST_P(CompanyNumbers, NewCompanyDefaultsAndCancel)
{
    WriteSetting("LagreNyPost", "Ja");
    newCompany(*a, false);
    EXPECT_TRUE(a->FirmaTableLeverandr->AsBoolean());
    EXPECT_FALSE(a->FirmaTableKunde->AsBoolean());
    newCompany(*a, true);
    EXPECT_TRUE(a->FirmaTableKunde->AsBoolean());
    EXPECT_FALSE(a->FirmaTableLeverandr->AsBoolean());
    EXPECT_TRUE(a->FirmaTableMva->AsBoolean());
    for (Field *f : {a->FirmaTableAvtale, a->FirmaTableKreditt, a->FirmaTableFastkunde, a->FirmaTableUtstyr})
        EXPECT_FALSE(f->AsBoolean()) << f->FieldName().toStdString();

    // Takes effect at the next Append, which must fail without leaving a half-made record: the
    // table is back in browse, the two companies above remain, and nothing is reported, since
    // cancelling is a choice and not an error.
    cancel = true;
    EXPECT_FALSE(a->FirmaTable->Append());
    EXPECT_EQ(a->FirmaTable->State(), TableState::Browse);
    EXPECT_EQ(numbers().size(), 2u);
    EXPECT_TRUE(recorder.reports.isEmpty());
}

TEST_P(CompanyNumbers, TwoDesksAtTheSameMomentNeverShareANumber)
{
    WriteSetting("LagreNyPost", "Nei");
    put(12001, true);
    // Both desks number their new customer before either stores it.
    chooseCustomer = true;
    ASSERT_TRUE(a->FirmaTable->Append());
    ASSERT_TRUE(b->FirmaTable->Append());
    EXPECT_EQ(a->FirmaTableNr->AsInteger(), 12002);
    EXPECT_EQ(b->FirmaTableNr->AsInteger(), 12002);
    ASSERT_TRUE(a->FirmaTable->Post());
    ASSERT_TRUE(b->FirmaTable->Post());
    // The first desk has stored 12002 by now, so the second desk's post has to move its company on
    // to 12003.
    EXPECT_EQ(b->FirmaTableNr->AsInteger(), 12003);

    // And when the other desk stores its company between the check and the store itself.
    ASSERT_TRUE(a->FirmaTable->Append());
    ASSERT_TRUE(b->FirmaTable->Append());
    // Keeps the real check so the wrapper can run it first. The other desk then stores its company
    // after the check has passed, so the number is taken only at the store itself.
    const Table::Event check = b->FirmaTable->BeforePost;
    bool slipped = false;
    b->FirmaTable->BeforePost = [&](Table &t) {
        check(t);
        // Lets the other desk post once only. The event can run again when the store is retried
        // with a new number, and by then that desk has no pending record to post.
        if (!std::exchange(slipped, true)) {
            EXPECT_TRUE(a->FirmaTable->Post());
        }
    };
    ASSERT_TRUE(b->FirmaTable->Post());
    EXPECT_EQ(a->FirmaTableNr->AsInteger(), 12004);
    EXPECT_EQ(b->FirmaTableNr->AsInteger(), 12005);
    const std::multiset<qint64> n = numbers();
    // A set drops repeats, so equal sizes prove that no number occurs twice. The five are 12001 to
    // 12005.
    EXPECT_EQ(std::set<qint64>(n.begin(), n.end()).size(), n.size());
    EXPECT_EQ(n.size(), 5u);
    EXPECT_TRUE(recorder.reports.isEmpty());
}

TEST_P(CompanyNumbers, DeletesAsk)
{
    put(12001, true);
    // The company was stored past the open table, which must read it before First can stand on it.
    ASSERT_TRUE(a->FirmaTable->Refresh());
    ASSERT_TRUE(a->FirmaTable->First());
    ASSERT_TRUE(a->KontaktTable->Append());
    a->KontaktTableKontakt->SetAsString("Kari");
    ASSERT_TRUE(a->KontaktTable->Post());
    // The contact was given no number by the test; it takes it from the company the master table
    // stands on.
    EXPECT_EQ(a->KontaktTableNr->AsInteger(), 12001);

    WriteSetting("Bekreft_Slett", "Ja");
    // One answer for each delete in turn: the first is refused and keeps the contact, the second
    // removes it.
    recorder.answers = {false, true};
    EXPECT_FALSE(a->KontaktTable->Delete());
    EXPECT_TRUE(a->KontaktTable->Delete());
    ASSERT_EQ(recorder.questions.size(), 2);

    // The refused delete is checked in between: the question names the company's number and the
    // row is still there. The second answer is left for the delete that goes through.
    recorder.answers = {false, true};
    EXPECT_FALSE(a->FirmaTable->Delete());
    ASSERT_EQ(recorder.questions.size(), 3);
    EXPECT_EQ(recorder.questions.last().text, "vil du slette Firma 12001 ?");
    EXPECT_EQ(recorder.questions.last().kind, QuestionKind::Delete);
    EXPECT_EQ(numbers().size(), 1u);
    EXPECT_TRUE(a->FirmaTable->Delete());
    EXPECT_EQ(numbers().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Backends, CompanyNumbers, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);
