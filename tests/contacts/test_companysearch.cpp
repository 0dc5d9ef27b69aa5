// The company register's searches on both engines, each compared with a walk over the
// records in the cursor's order as the register's own rule reads them; and the web address
// a company's field opens.
#include "companysearch.h"
#include "dbengine.h"
#include "failurerecorder.h"
#include "settings.h"
#include "tablebackends.h"
#include "tdatafiler.h"
#include "testenv.h"
#include "webaddress.h"

#include <gtest/gtest.h>

namespace {

// A null pointer stands for a field without a value, which is kept apart from the empty text "".
struct Row {
    qint64 nr;
    const char *navn, *gate, *kontakt, *bransje;
};
// The rows go in out of order, but sorting by number or by name gives the same sequence: 12001,
// 12003, 12010, 20001, 20005. The text 12003 is both a company's number and part of another's
// street address, which the search cases use.
const Row kRows[] = {
    {12001, "Alfa Bygg AS", "Storgata 1", "Kari Hansen", "Bygg"},
    {12003, "Bø Trelast", "Bøgata 3", "Ola Nordmann", "Trelast"},
    {20005, "Østlandet Stål", "Havnevegen 12003", "Åse Ødegård", "Metall"},
    {12010, "Cæsar Rør", nullptr, "per sørli", nullptr},
    {20001, "Delta Elektro", "Industriveien 4", "", "Elektro"},
};

// Runs each test once for every backend, on a database filled with kRows. The expected answers are
// checked against walk() as well as against the search.
class CompanySearch : public ::testing::TestWithParam<tablebackends::Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<tablebackends::Database>(GetParam());
        // m_engine is needed by everything below, so this comes before the tables are touched.
        RK_CONNECT_OR_SKIP(*m_db, m_engine);
        ResetSettingsStore();
        OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
        df = std::make_unique<TDataFiler>();
        df->SetEngineForAll(m_engine.get());
        Table &t = *df->FirmaTable;
        ASSERT_TRUE(t.Open());
        const SqlDialect &d = m_engine->dialect();
        for (const Row &r : kRows) {
            // Turns a null pointer into an empty QVariant, while "" stays a text.
            auto v = [](const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
            // Names are quoted by the engine's dialect and values are bound, so one statement
            // serves the different backends.
            ASSERT_TRUE(m_engine->exec("INSERT INTO " + d.quote("Lever") + " (" + d.quote("Nr") + ", " + d.quote("Navn") + ", "
                                           + d.quote("Gateadresse") + ", " + d.quote("Kontakt") + ", " + d.quote("Bransje")
                                           + ") VALUES (?, ?, ?, ?, ?)",
                                       {r.nr, v(r.navn), v(r.gate), v(r.kontakt), v(r.bransje)}));
        }
        // The rows were inserted by SQL past the open table, so it has to read again before the
        // cursor is placed.
        ASSERT_TRUE(t.Refresh());
        ASSERT_TRUE(t.First());
    }
    void TearDown() override
    {
        // df works on m_engine through a plain pointer and must be gone before the engine is.
        df.reset();
        m_engine.reset();
        ResetSettingsStore();
    }
    // The rule's own walk: from the first record or the next one, the first whose key holds
    // the upper-cased text; 0 when none.
    qint64 walk(const QString &text, bool fromStart)
    {
        Table &t = *df->FirmaTable;
        // The cursor is put back at the end, so a search called after the walk starts from the
        // same record.
        const Bookmark keep = t.GetBookmark();
        if (fromStart)
            t.First();
        else
            t.Next();
        qint64 found = 0;
        // Only the searched text is upper-cased here, so the key must come in capitals for a
        // match.
        const QString upper = text.toUpper();
        while (!t.Eof() || found == 0) {
            if (t.Eof())
                break;
            if (CompanySearchKey(df->FirmaTableNr->AsInteger(), df->FirmaTableNavn->AsString(), df->FirmaTableGateadr->AsString(),
                                 df->FirmaTableKontakt->AsString(), df->FirmaTableBransje->AsString())
                    .contains(upper)) {
                found = df->FirmaTableNr->AsInteger();
                break;
            }
            if (!t.Next() || t.Eof())
                break;
        }
        t.GotoBookmark(keep);
        return found;
    }
    qint64 current() { return df->FirmaTableNr->AsInteger(); }

    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
    std::unique_ptr<TDataFiler> df;
    FailureRecorder recorder;
};

} // namespace

// Each case starts at a given record and is answered twice, by the walk and by FindCompany.
// Searching for "12003" from the record after 12003 passes 12010 and 20001 and stops at 20005,
// whose street holds the number.
TEST_P(CompanySearch, FullSearchMeetsTheWalk)
{
    Table &t = *df->FirmaTable;
    struct Case {
        const char *what, *text;
        bool fromStart;
        // An expected 0 means no match, as in walk(), since no company has that number.
        qint64 startAt, expected;
    } cases[] = {
        {"a contact's text in lower case", "nordmann", true, 12001, 12003},
        {"the same in mixed case", "NordMann", true, 12001, 12003},
        {"æ, ø and å in any case", "åse ødegård", true, 12001, 20005},
        {"a contact typed in lower case found in capitals", "PER SØRLI", true, 12001, 12010},
        {"a number", "12003", true, 12001, 12003},
        {"the same number after it, in a street address", "12003", false, 12003, 20005},
        {"a trade", "elektro", true, 12001, 20001},
        {"from the next record only", "bygg", false, 12001, 0},
        {"no match", "finnes ikke", true, 12001, 0},
        {"a missing address and trade are empty texts", "rør", true, 20005, 12010},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left the cursor anywhere, so it is moved from the first record
        // to startAt each time.
        ASSERT_TRUE(t.First());
        while (current() != c.startAt && !t.Eof())
            ASSERT_TRUE(t.Next());
        ASSERT_EQ(current(), c.startAt);
        const QString text = QString::fromUtf8(c.text);
        // The walk goes first, to show that the expected number follows from the rule itself.
        EXPECT_EQ(walk(text, c.fromStart), c.expected);
        const CompanySearchOutcome got = FindCompany(t, text, c.fromStart);
        if (c.expected == 0) {
            EXPECT_EQ(got, CompanySearchOutcome::NotFound);
            EXPECT_EQ(current(), c.startAt);   // the cursor stays where it was
        } else {
            EXPECT_EQ(got, CompanySearchOutcome::Found);
            EXPECT_EQ(current(), c.expected);
        }
    }
    EXPECT_TRUE(recorder.reports.isEmpty());
}

TEST_P(CompanySearch, FullSearchKeepsToTheFilterAndQuickSearchGoesByName)
{
    Table &t = *df->FirmaTable;
    // Leaves 20001 and 20005. "nordmann" belongs to 12003 and must not be found, though the search
    // starts from the first record.
    ASSERT_TRUE(t.SetFilter("Nr>=20000"));
    ASSERT_TRUE(t.SetFiltered(true));
    ASSERT_TRUE(t.First());
    EXPECT_EQ(FindCompany(t, "nordmann", true), CompanySearchOutcome::NotFound);
    EXPECT_EQ(FindCompany(t, "ødegård", true), CompanySearchOutcome::Found);
    EXPECT_EQ(current(), 20005);
    // The quick search below is to reach 12010, which the filter would hide.
    ASSERT_TRUE(t.SetFiltered(false));

    EXPECT_EQ(FindCompanyQuick(t, "Cæ"), CompanySearchOutcome::Found);
    EXPECT_EQ(current(), 12010);
    // The name has to start with the text. A full search for "D" from the start would stop at
    // 12003, because of the D in NORDMANN.
    EXPECT_EQ(FindCompanyQuick(t, "D"), CompanySearchOutcome::Found);
    EXPECT_EQ(current(), 20001);
}

INSTANTIATE_TEST_SUITE_P(Backends, CompanySearch, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);

TEST(WebAddress, OnlyWebPagesAreOpened)
{
    struct Case {
        const char *typed, *opened;
    } cases[] = {
        {"www.firma.no", "http://www.firma.no"},
        {"  https://firma.no/om  ", "https://firma.no/om"},
        {"http://firma.no", "http://firma.no"},
        {"firma.no:8080/x", "http://firma.no:8080/x"},
        {"file:///bin/sh", ""},
        {"javascript:alert(1)", ""},
        {"ftp://firma.no", ""},
        {"rm -rf /", ""},
        {"", ""},
    };
    // The typed text is added to the message, so a failure tells which case it was.
    for (const Case &c : cases)
        EXPECT_EQ(WebAddressToOpen(QString::fromUtf8(c.typed)), QString::fromUtf8(c.opened)) << c.typed;
}
