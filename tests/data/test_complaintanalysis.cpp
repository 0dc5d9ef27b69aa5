// The classification of complaints and what the register learns from it, on both engines: the
// code lists and their refusals, costs and their totals, the Pareto of a year, the similar
// cases of the last twelve months and the list's filter on the linked fields.
#include "catalogue.h"
#include "complaintanalysis.h"
#include "failurerecorder.h"
#include "table.h"
#include "tablebackends.h"

#include <gtest/gtest.h>

namespace {

// Runs the classification of complaints against a live database, once for each backend, and the
// reading of typed amounts on its own without one. SetUp connects and creates the complaint table
// before the analysis tables, and the tests then put complaints in by plain SQL so that they
// choose number, status and date themselves. Codes must be stored before a complaint is classified
// with them, because Save refuses a code it does not know. What was stored is read back as single
// classifications, month sums, Pareto bars, similar cases and filtered table rows, all through the
// one engine of the fixture.
class Analysis : public ::testing::TestWithParam<tablebackends::Backend> {
protected:
    void SetUp() override
    {
        database = std::make_unique<tablebackends::Database>(GetParam());
        RK_CONNECT_OR_SKIP(*database, engine);
        ASSERT_TRUE(engine->ensureTable(*FindTableDef("ReklamasjonTable")));
        analysis = std::make_unique<ComplaintAnalysis>(*engine);
        ASSERT_TRUE(analysis->EnsureTables()) << analysis->LastError().toStdString();
    }

    // Goes round the table layer, so no rule of it changes the number or the status given here.
    // The assertion returns from this helper alone, so a failed insert is reported while the
    // calling test runs on.
    void complaint(qint64 id, int aktiv, const QDate &date, const QString &kunde = {}, const QString &leverandor = {},
                   const QString &parti = {})
    {
        const SqlDialect &d = engine->dialect();
        // The date is stored with the time 09:30, so limits by month and year are tried with a
        // value after midnight: 31 December 09:30 still has to fall in December.
        ASSERT_TRUE(engine->exec("INSERT INTO reklamasjon (id, aktiv, varseldato, kunde, leverandor, partinummer) "
                                 "VALUES (?, ?, ?, ?, ?, ?)",
                                 {id, aktiv, d.toDb(QDateTime(date, QTime(9, 30))), kunde, leverandor, parti}))
            << engine->lastError().message.toStdString();
    }

    // Each code gets the text "Tekst " and the code itself, which is what the Pareto test expects
    // to find on its bars.
    void codes(CodeList list, const QStringList &kodes)
    {
        for (const QString &k : kodes)
            ASSERT_TRUE(analysis->SaveCode(list, {k, "Tekst " + k, true}));
    }

    // An empty code means that the field is left unclassified. Amounts are in øre, so 1000 is
    // 10.00 kroner. The cost parts not named here stay at their defaults.
    void classify(qint64 id, const QString &kategori, const QString &arsak, Ore kreditert = 0, Ore gjenvunnet = 0)
    {
        ComplaintClassification c;
        c.kategori = kategori;
        c.arsak = arsak;
        c.kost.kreditert = kreditert;
        c.kost.gjenvunnet = gjenvunnet;
        QString why;
        ASSERT_TRUE(analysis->Save(id, c, &why)) << why.toStdString();
    }

    // Members are destroyed in reverse order: the analysis, which was built on the engine, goes
    // first, then the engine, then the database. Keep this order when adding a member.
    std::unique_ptr<tablebackends::Database> database;
    std::unique_ptr<DbEngine> engine;
    std::unique_ptr<ComplaintAnalysis> analysis;
};

} // namespace

TEST(Kroner, ParsesTypedAmountsAndRefusesTheRest)
{
    // Comma and point both start the decimals and spaces are dropped, so "12,5" is 12 kroner and
    // 50 øre, 1250. An empty text is a valid zero, while a sign, an exponent, a third decimal or
    // too large a number is refused.
    const struct {
        const char *text;
        bool ok;
        Ore ore;
    } cases[] = {
        {"", true, 0},          {"0", true, 0},           {"12", true, 1200},       {"12,5", true, 1250},
        {"12.05", true, 1205},  {"1 234,50", true, 123450}, {" 7. ", true, 700},     {"12,345", false, 0},
        {"12a", false, 0},      {"abc", false, 0},         {"-5", false, 0},         {"1,2,3", false, 0},
        {"1e3", false, 0},      {"9999999999999", false, 0},
    };
    for (const auto &c : cases) {
        // Starts at a value that no accepted case yields, so a parser that left the result
        // untouched would fail even for the empty text, which has to set 0.
        Ore o = -1;
        QString why;
        EXPECT_EQ(ParseKroner(QString::fromUtf8(c.text), o, &why), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(o, c.ore) << c.text;
        else
            EXPECT_FALSE(why.isEmpty()) << c.text;
    }
    // The last two digits are the øre, padded with a zero when needed: 5 becomes 0.05. Negative
    // amounts must be shown although typing one is refused, since a net cost goes below zero when
    // more is recovered than spent.
    EXPECT_EQ(FormatKroner(123456789), "1 234 567.89");
    EXPECT_EQ(FormatKroner(5), "0.05");
    EXPECT_EQ(FormatKroner(-150), "-1.50");
}

TEST_P(Analysis, CodeListsRefuseDeletingACodeInUseAndKeepInactiveCodesOnTheirComplaints)
{
    codes(CodeList::Kategori, {"EMB", "TRA", "FEIL"});
    QString why;
    EXPECT_FALSE(analysis->SaveCode(CodeList::Kategori, {"", "tom", true}, &why));
    EXPECT_FALSE(analysis->SaveCode(CodeList::Kategori, {"ELLEVETEGN1", "for lang", true}, &why));
    // The same code in another list is another entry.
    codes(CodeList::Arsak, {"EMB"});
    QList<CodeEntry> list;
    ASSERT_TRUE(analysis->Codes(CodeList::Kategori, list));
    ASSERT_EQ(list.size(), 3);
    // The codes were stored as EMB, TRA, FEIL and come back sorted by code. The size of three also
    // shows that the two refused entries and the EMB of the other list stayed out.
    EXPECT_EQ(list[0].kode, "EMB");
    EXPECT_EQ(list[1].kode, "FEIL");

    complaint(1, 1, QDate(2024, 3, 1));
    classify(1, "EMB", "EMB");

    qint64 uses = 0;
    // Complaint 1 holds EMB both as category and as cause, yet the use count for the category list
    // is 1.
    EXPECT_EQ(analysis->DeleteCode(CodeList::Kategori, "EMB", &uses), ComplaintAnalysis::DeleteResult::InUse);
    EXPECT_EQ(uses, 1);
    EXPECT_EQ(analysis->DeleteCode(CodeList::Kategori, "TRA"), ComplaintAnalysis::DeleteResult::Deleted);
    EXPECT_EQ(analysis->DeleteCode(CodeList::Kategori, "TRA"), ComplaintAnalysis::DeleteResult::Missing);

    // Made inactive instead: the complaint keeps it, a new pick of it is refused.
    ASSERT_TRUE(analysis->SaveCode(CodeList::Kategori, {"EMB", "Emballasje", false}));
    // The last argument asks for active codes only. TRA is deleted and EMB inactive by now, which
    // leaves FEIL, and the list passed in is replaced, not added to.
    ASSERT_TRUE(analysis->Codes(CodeList::Kategori, list, true));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].kode, "FEIL");
    ComplaintClassification c;
    ASSERT_TRUE(analysis->Load(1, c));
    c.kost.timer = 45000;
    // The inactive EMB is accepted here because the complaint already had it and only a cost has
    // changed. Loading first is what carries the stored code into the save.
    EXPECT_TRUE(analysis->Save(1, c, &why)) << why.toStdString();
    complaint(2, 1, QDate(2024, 3, 2));
    ComplaintClassification other;
    other.kategori = "EMB";
    EXPECT_FALSE(analysis->Save(2, other, &why));
    EXPECT_NE(why.indexOf("EMB"), -1);
    other.kategori = "GONE";
    EXPECT_FALSE(analysis->Save(2, other, &why));
    bool found = true;
    // A complaint without a classification is no error: Load succeeds and reports it through
    // found, which starts as true so that Load has to clear it. It also shows that neither refused
    // save left anything behind.
    ASSERT_TRUE(analysis->Load(2, other, &found));
    EXPECT_FALSE(found);

    // A code deleted on another desk while this one shows it: the complaint keeps its code text.
    complaint(3, 1, QDate(2024, 3, 3));
    classify(3, "FEIL", "");
    // Done in SQL because DeleteCode would answer InUse for a code that complaint 3 still holds.
    ASSERT_TRUE(engine->exec("DELETE FROM reklkode WHERE kode = 'FEIL'"));
    ComplaintClassification kept;
    ASSERT_TRUE(analysis->Load(3, kept));
    EXPECT_EQ(kept.kategori, "FEIL");
    kept.kost.frakt = 100;
    EXPECT_TRUE(analysis->Save(3, kept, &why)) << why.toStdString();
}

TEST_P(Analysis, CostsAreStoredToTheOreAndSummedByMonth)
{
    complaint(1, 1, QDate(2024, 1, 31));
    complaint(2, 3, QDate(2024, 2, 1));
    complaint(3, 5, QDate(2024, 12, 31));
    complaint(4, 5, QDate(2023, 12, 31));  // another year
    complaint(5, 1, QDate(2024, 2, 10));    // no costs at all
    ComplaintClassification c;
    // The first value is the credited amount and the last the recovered one; the three between are
    // the internal costs, 2005 + 333 + 1 = 2339. The net is 10010 + 2339 - 5000 = 7349.
    c.kost = {10010, 2005, 333, 1, 5000};
    ASSERT_TRUE(analysis->Save(1, c));
    ComplaintClassification back;
    ASSERT_TRUE(analysis->Load(1, back));
    EXPECT_EQ(back.kost, c.kost);
    EXPECT_EQ(back.kost.Intern(), 2339);
    EXPECT_EQ(back.kost.Netto(), 10010 + 2339 - 5000);

    // Saving again changes the one row.
    c.kost.gjenvunnet = 0;
    // The zero has to overwrite the stored 5000. If a second row were added instead, January would
    // show the credited 10010 twice.
    ASSERT_TRUE(analysis->Save(1, c));
    c.kost = {1, 2, 3, 4, 5};
    ASSERT_TRUE(analysis->Save(2, c));
    c.kost = {99999999, 0, 0, 0, 1};
    ASSERT_TRUE(analysis->Save(3, c));
    // The same large amount goes on a complaint of December 2023, so a sum that looked at the
    // month without the year would double December 2024.
    ASSERT_TRUE(analysis->Save(4, c));
    ComplaintClassification neg;
    neg.kost.frakt = -1;
    EXPECT_FALSE(analysis->Save(5, neg));

    std::array<ComplaintCosts, 12> months;
    ComplaintCosts total;
    ASSERT_TRUE(analysis->MonthCosts(2024, months, &total));
    EXPECT_EQ(months[0], (ComplaintCosts{10010, 2005, 333, 1, 0}));
    EXPECT_EQ(months[1], (ComplaintCosts{1, 2, 3, 4, 5}));
    EXPECT_EQ(months[11], (ComplaintCosts{99999999, 0, 0, 0, 1}));
    // Index 0 is January, so this loop covers March to November. Months without costs must come
    // back as zeros.
    for (int m = 2; m < 11; ++m)
        EXPECT_EQ(months[m], ComplaintCosts()) << m;
    EXPECT_EQ(total.kreditert, 10010 + 1 + 99999999);
    EXPECT_EQ(total.Netto(), 10010 + 2339 + (1 + 9 - 5) + 99999999 - 1);
}

TEST_P(Analysis, ParetoOrdersBarsByCountOrCostWithTheCumulativeShare)
{
    codes(CodeList::Kategori, {"A", "B", "C"});
    codes(CodeList::Arsak, {"X", "Y"});
    // Five of A (small costs), two of B (one large cost), one of C, two unclassified.
    int id = 0;
    // Five complaints at 1000 øre make 5000 for A. With B at 100000 - 20000 = 80000 and C at 3000,
    // the year's net cost is 88000, spread over ten complaints.
    for (int i = 0; i < 5; ++i) {
        complaint(++id, 1, QDate(2024, 1 + i, 3));
        classify(id, "A", "X", 1000);
    }
    complaint(++id, 5, QDate(2024, 6, 1));
    classify(id, "B", "Y", 100000, 20000);
    complaint(++id, 3, QDate(2024, 7, 1));
    classify(id, "B", "Y");
    complaint(++id, 10, QDate(2024, 8, 1));
    classify(id, "C", "X", 3000);
    complaint(++id, 1, QDate(2024, 9, 1));
    complaint(++id, 1, QDate(2024, 12, 31));
    // Another year does not count.
    complaint(++id, 1, QDate(2025, 1, 1));
    classify(id, "C", "X", 900000);

    QList<ComplaintAnalysis::ParetoBar> bars;
    ASSERT_TRUE(analysis->Pareto(2024, ComplaintAnalysis::ParetoBy::Kategori, ComplaintAnalysis::ParetoMeasure::Antall,
                                 bars));
    ASSERT_EQ(bars.size(), 4);
    const QStringList order{"A", "B", "", "C"};
    const QList<qint64> counts{5, 2, 2, 1};
    // Shares of the ten complaints added up bar by bar: 5, 7, 9 and 10 of 10. B and the
    // unclassified both count two, and B comes first.
    const QList<double> cumulative{50, 70, 90, 100};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bars[i].kode, order[i]) << i;
        EXPECT_EQ(bars[i].antall, counts[i]) << i;
        EXPECT_DOUBLE_EQ(bars[i].kumulativProsent, cumulative[i]) << i;
    }
    EXPECT_EQ(bars[0].tekst, "Tekst A");
    EXPECT_EQ(bars[2].tekst, "Ikke klassifisert");
    EXPECT_EQ(bars[1].netto, 80000);

    ASSERT_TRUE(analysis->Pareto(2024, ComplaintAnalysis::ParetoBy::Kategori,
                                 ComplaintAnalysis::ParetoMeasure::Kostnad, bars));
    ASSERT_EQ(bars.size(), 4);
    EXPECT_EQ(bars[0].kode, "B");
    EXPECT_EQ(bars[1].kode, "A");
    EXPECT_EQ(bars[2].kode, "C");
    EXPECT_EQ(bars[3].kode, "");
    // Ordered by net cost, B alone is 80000 of 88000, about 90.9 percent, and with A it is 85000,
    // about 96.6. The unclassified bar adds no cost but is still listed last, at 100.
    EXPECT_NEAR(bars[0].kumulativProsent, 100.0 * 80000 / 88000, 1e-9);
    EXPECT_NEAR(bars[1].kumulativProsent, 100.0 * 85000 / 88000, 1e-9);
    EXPECT_DOUBLE_EQ(bars[3].kumulativProsent, 100);

    ASSERT_TRUE(analysis->Pareto(2024, ComplaintAnalysis::ParetoBy::Arsak, ComplaintAnalysis::ParetoMeasure::Antall,
                                 bars));
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars[0].kode, "X");
    // X has the five complaints of A and the one of C. The complaint of 2025 also has cause X and
    // would make it seven if the year were ignored.
    EXPECT_EQ(bars[0].antall, 6);

    ASSERT_TRUE(analysis->Pareto(2019, ComplaintAnalysis::ParetoBy::Arsak, ComplaintAnalysis::ParetoMeasure::Antall,
                                 bars));
    // A year without complaints succeeds and empties the list left from the call before.
    EXPECT_TRUE(bars.isEmpty());
}

TEST_P(Analysis, SimilarCasesCountOtherComplaintsOfTheLastYearOpenOnesFirst)
{
    // A fixed day keeps the test independent of the clock. The window reaches back to and includes
    // 15 June 2023, so complaint 5 counts and complaint 4, one day older, does not.
    const QDate today(2024, 6, 15);
    // Lot L1 from supplier Lev A: two open, one finished, one too old, one rejected.
    complaint(1, 1, QDate(2024, 6, 1), "Kunde 1", "Lev A", "L1");
    complaint(2, 3, QDate(2024, 5, 1), "Kunde 2", "Lev A", "L1");
    complaint(3, 5, QDate(2024, 6, 10), "Kunde 1", "Lev A", "L1");
    complaint(4, 1, QDate(2023, 6, 14), "Kunde 1", "Lev A", "L1");
    complaint(5, 10, QDate(2023, 6, 15), "Kunde 3", "Lev A", "L1");
    // The same lot text from another supplier, and another lot of the same supplier.
    complaint(6, 1, QDate(2024, 1, 1), "Kunde 3", "Lev B", "L1");
    complaint(7, 1, QDate(2024, 1, 2), "Kunde 1", "Lev A", "L2");

    using By = ComplaintAnalysis::SimilarBy;
    const struct {
        By by;
        const char *value;
        const char *lot;
        // The complaint being looked at must not count as similar to itself. No complaint here has
        // number 0 or 99, so those two leave nothing out.
        qint64 exclude;
        qint64 antall, apne;
    } cases[] = {
        {By::Parti, "L1", "", 1, 4, 2},               // 2, 3, 5, 6: the old one is out
        {By::Parti, "L1", "", 0, 5, 3},
        {By::LeverandorParti, "Lev A", "L1", 1, 3, 1}, // 2, 3, 5
        {By::LeverandorParti, "Lev A", "L1", 99, 4, 2},
        {By::Leverandor, "Lev A", "", 7, 4, 2},
        {By::Kunde, "Kunde 1", "", 1, 2, 1},          // 3, 7
        {By::Kunde, "Kunde 9", "", 1, 0, 0},
        {By::Parti, "", "", 1, 0, 0},                 // an empty lot shares nothing
        {By::LeverandorParti, "Lev A", "", 1, 0, 0},
    };
    for (const auto &c : cases) {
        ComplaintAnalysis::SimilarCount n;
        ASSERT_TRUE(analysis->Similar(c.by, c.value, c.lot, c.exclude, today, n));
        EXPECT_EQ(n.antall, c.antall) << c.value << " " << c.exclude;
        EXPECT_EQ(n.apne, c.apne) << c.value << " " << c.exclude;
    }

    QList<ComplaintAnalysis::SimilarCase> list;
    ASSERT_TRUE(analysis->SimilarList(By::Parti, "L1", "", 1, today, list));
    QList<qint64> ids;
    for (const auto &s : list)
        ids << s.id;
    // Open ones first (6 after 2 as the older), then the rest newest first.
    EXPECT_EQ(ids, (QList<qint64>{2, 6, 3, 5}));
    // The case carries the date alone, without the 09:30 stored with it.
    EXPECT_EQ(list[0].dato, QDate(2024, 5, 1));
    EXPECT_EQ(list[0].kunde, "Kunde 2");
}

TEST_P(Analysis, TheListFiltersOnTheLinkedClassification)
{
    codes(CodeList::Kategori, {"A", "B"});
    codes(CodeList::Alvor, {"H"});
    // Odd numbers are open with status 1, even ones finished with status 5.
    for (int id = 1; id <= 6; ++id)
        complaint(id, id % 2 ? 1 : 5, QDate(2024, 2, id));
    classify(1, "A", "");
    classify(2, "A", "");
    classify(3, "B", "");
    // Complaint 4 gets a classification with costs but no category, while 5 and 6 get none at all.
    // The filter has to treat both kinds as a blank category.
    ComplaintClassification onlyCost;
    onlyCost.kost.kreditert = 100;
    ASSERT_TRUE(analysis->Save(4, onlyCost));

    FailureRecorder recorder;
    Table t(*FindTableDef("ReklamasjonTable"));
    t.SetEngine(engine.get());
    ASSERT_TRUE(t.Open());
    // Differing from A and not being A are two things here: kategori<>'A' finds only complaint 3,
    // while NOT (kategori='A') also takes the blank ones, 3 to 6.
    const struct {
        const char *filter;
        qint64 count;
    } cases[] = {
        {"kategori='A'", 2},
        {"kategori='A' AND aktiv=1", 1},
        {"kategori<>'A'", 1},              // 3: a blank category is no value to differ from
        {"kategori=''", 3},                // 4, 5, 6
        {"aktiv<5 AND kategori=''", 1},    // 5; 4 and 6 are finished
        {"kreditert>0", 1},
        {"kategori='A' OR kategori='B'", 3},
        {"NOT (kategori='A')", 4},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(t.SetFilter(QString::fromUtf8(c.filter))) << c.filter;
        ASSERT_TRUE(t.SetFiltered(true)) << c.filter << t.LastError().message.toStdString();
        EXPECT_EQ(t.RecordCount(), c.count) << c.filter;
    }
    // Filtering is still on from the loop, so the new text applies at once and First lands on the
    // only match.
    ASSERT_TRUE(t.SetFilter("kategori='B'"));
    ASSERT_TRUE(t.First());
    EXPECT_EQ(t.FieldByName("id")->AsInteger(), 3);
    // A field name that does not exist is refused when the filter text is set, not later when rows
    // are read.
    EXPECT_FALSE(t.SetFilter("ukjent='B'"));
}

// Without this line the parameterised tests would have no backend to run on. The amount test is a
// plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, Analysis, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);
