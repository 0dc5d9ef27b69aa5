// The status summary's count in the database against the count the summary describes: a walk
// of the cursor reading each record's date as dd.mm.yyyy and its code. On both engines, for
// every code, dates at the edges of a year, a complaint without a date, the list's filter
// used or not, and a year without complaints. Also the years offered, the grid's texts and the
// export's lines.
#include "catalogue.h"
#include "field.h"
#include "statussummary.h"
#include "table.h"

#include "tablebackends.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace tablebackends;

namespace {

const TableDef &complaintDef()
{
    static const TableDef *d = FindTableDef(QStringLiteral("ReklamasjonTable"));
    return *d;
}

// The columns a code counts in, as the summary's table of columns lists them.
QList<int> columnsOf(qint64 aktiv)
{
    switch (aktiv) {
    case 1: return {0, 1, 3};
    case 3: return {0, 2, 3};
    case 5: return {0, 4};
    case 10: return {0, 5};
    default: return {0};
    }
}

class StatusSummaryCount : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        db = std::make_unique<Database>(GetParam());
        RK_CONNECT_OR_SKIP(*db, engine);
        ASSERT_TRUE(engine->ensureTable(complaintDef()));
        table = std::make_unique<Table>(complaintDef());
        table->SetEngine(engine.get());
        ASSERT_TRUE(table->Open()) << table->LastError().message.toStdString();
    }

    void add(int id, const QVariant &aktiv, const QVariant &varseldato)
    {
        ASSERT_TRUE(engine->exec(QStringLiteral("INSERT INTO reklamasjon (id, aktiv, varseldato) VALUES (?, ?, ?)"),
                                 {id, aktiv, varseldato}))
            << engine->lastError().detail.toStdString();
    }

    // Every code, the edges of the years, dates stored without a time, no date, no code.
    void fillFixture()
    {
        const auto at = [](int y, int m, int d, int h = 0, int min = 0) {
            return QVariant(QDateTime(QDate(y, m, d), QTime(h, min)));
        };
        ASSERT_TRUE(engine->begin());
        int id = 1;
        for (int code : {1, 3, 5, 10, 100, 7, 0})
            for (int m : {1, 3, 3, 7, 12})
                add(id++, code, at(2010, m, m == 12 ? 31 : 15, m == 12 ? 23 : 9, 59));
        add(id++, 1, at(2010, 1, 1));                 // the first moment of the year
        add(id++, 3, at(2011, 1, 1));                 // the first moment of the next
        add(id++, 5, at(2009, 12, 31, 23, 59));       // the last of the one before
        add(id++, 10, QVariant(QDate(2010, 6, 1)));    // a date without its time
        add(id++, 1, QVariant(QDate(2011, 1, 1)));
        add(id++, QVariant(), at(2010, 2, 2));         // a complaint without a code
        add(id++, 1, QVariant());                      // and one without a date
        add(id++, 3, QVariant());
        for (int i = 0; i < 30; ++i)
            add(id++, QList<int>{1, 3, 5, 10}[i % 4], at(2012 + i % 3, 1 + i % 12, 1 + i % 28, i % 24));
        ASSERT_TRUE(engine->commit());
        ASSERT_TRUE(table->Refresh());
    }

    // The count as the summary describes it, record by record through the cursor.
    StatusCounts walk(int year, bool listFilter)
    {
        const bool wasFiltered = table->Filtered();
        if (!listFilter) {
            EXPECT_TRUE(table->SetFiltered(false));
        }
        StatusCounts c;
        for (bool more = table->First() && !table->Eof(); more; more = table->Next() && !table->Eof()) {
            const QString date = table->FieldByName(QStringLiteral("varseldato"))->AsString();
            if (date.mid(6, 4) != QString::number(year))
                continue;
            const int month = date.mid(3, 2).toInt();
            for (int col : columnsOf(table->FieldByName(QStringLiteral("aktiv"))->AsInteger())) {
                c.cells[month - 1][col] += 1;
                c.cells[StatusCounts::SumRow][col] += 1;
            }
        }
        EXPECT_TRUE(table->SetFiltered(wasFiltered));
        return c;
    }

    std::unique_ptr<Database> db;
    std::unique_ptr<DbEngine> engine;
    std::unique_ptr<Table> table;
};

TEST_P(StatusSummaryCount, CountsAsTheWalkDoesForEveryYearAndFilterWithoutMovingTheCursor)
{
    fillFixture();
    struct Case {
        QString filter;   // empty: the list shows every complaint (filtering off)
        bool useFilter;
    };
    const QList<Case> cases = {
        {QString(), false}, {QString(), true},         {QStringLiteral("aktiv<5"), false},
        {QStringLiteral("aktiv<5"), true},             {QStringLiteral("aktiv=10"), true},
        {QStringLiteral("aktiv=3"), true},             {QStringLiteral("aktiv<10"), true},
    };
    for (const Case &c : cases) {
        if (c.filter.isEmpty()) {
            ASSERT_TRUE(table->SetFiltered(false));
        } else {
            ASSERT_TRUE(table->SetFilter(c.filter));
            ASSERT_TRUE(table->SetFiltered(true));
        }
        for (int year : {2009, 2010, 2011, 2012, 2013, 2014, 2020}) {
            const std::string where = c.filter.toStdString() + (c.useFilter ? " used, " : " not used, ")
                + std::to_string(year);
            ASSERT_TRUE(table->First());
            ASSERT_TRUE(table->Next());
            ASSERT_TRUE(table->Next());
            const qint64 idBefore = table->FieldByName(QStringLiteral("id"))->AsInteger();
            StatusCounts counted;
            QString why;
            ASSERT_TRUE(CountStatusYear(*table, year, c.useFilter, counted, &why)) << why.toStdString();
            // The list stays on its complaint and keeps its filter.
            EXPECT_EQ(table->FieldByName(QStringLiteral("id"))->AsInteger(), idBefore) << where;
            EXPECT_EQ(table->Filtered(), !c.filter.isEmpty()) << where;
            EXPECT_TRUE(counted == walk(year, c.useFilter)) << where;
        }
    }

    // The figures themselves for the summary's own examples, the list at "Avist".
    ASSERT_TRUE(table->SetFilter(QStringLiteral("aktiv=10")));
    ASSERT_TRUE(table->SetFiltered(true));
    StatusCounts all, rejected, none;
    ASSERT_TRUE(CountStatusYear(*table, 2010, false, all));
    ASSERT_TRUE(CountStatusYear(*table, 2010, true, rejected));
    ASSERT_TRUE(CountStatusYear(*table, 2020, false, none));
    const auto &sum = all.cells[StatusCounts::SumRow];
    // 35 of the loop, the year's first moment, the date without time, the one without code.
    EXPECT_EQ(sum[0], 38);
    EXPECT_EQ(sum[1], 6);           // code 1: five and the first moment
    EXPECT_EQ(sum[2], 5);
    EXPECT_EQ(sum[3], 11);
    EXPECT_EQ(sum[4], 5);
    EXPECT_EQ(sum[5], 6);           // code 10: five and the date without time
    EXPECT_EQ(all.cells[2][0], 14); // March: seven codes twice
    EXPECT_EQ(all.cells[1][0], 1);  // February: the complaint without a code, only there
    EXPECT_EQ(all.cells[1][1] + all.cells[1][2] + all.cells[1][4] + all.cells[1][5], 0);
    EXPECT_EQ(all.Other(StatusCounts::SumRow), 16);
    for (int r = 0; r <= StatusCounts::Months; ++r) {
        EXPECT_EQ(rejected.cells[r][0], rejected.cells[r][5]) << r;
        EXPECT_EQ(rejected.cells[r][1] + rejected.cells[r][2] + rejected.cells[r][3] + rejected.cells[r][4], 0) << r;
    }
    EXPECT_EQ(rejected.cells[StatusCounts::SumRow][5], 6);
    EXPECT_TRUE(none == StatusCounts());
}

TEST_P(StatusSummaryCount, TheEarliestYearIsTheRegistersWhateverTheFilter)
{
    int year = -1;
    QString why;
    ASSERT_TRUE(EarliestComplaintYear(*table, year, &why)) << why.toStdString();
    EXPECT_EQ(year, 0);
    fillFixture();
    ASSERT_TRUE(table->SetFilter(QStringLiteral("aktiv=1")));
    ASSERT_TRUE(table->SetFiltered(true));
    ASSERT_TRUE(EarliestComplaintYear(*table, year, &why)) << why.toStdString();
    EXPECT_EQ(year, 2009);   // a finished complaint, which the filter hides
}

TEST_P(StatusSummaryCount, AClosedTableCountsNothingAndSaysWhy)
{
    table->Close();
    StatusCounts c;
    c.cells[0][0] = 5;
    QString why;
    EXPECT_FALSE(CountStatusYear(*table, 2010, false, c, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(c == StatusCounts());
}

INSTANTIATE_TEST_SUITE_P(Backends, StatusSummaryCount, testing::ValuesIn(all()), name);

TEST(StatusSummaryYears, FromTheEarliestToThisYear)
{
    EXPECT_EQ(StatusSummaryYears(0, 2026), (QList<int>{2026}));
    EXPECT_EQ(StatusSummaryYears(2026, 2026), (QList<int>{2026}));
    EXPECT_EQ(StatusSummaryYears(2030, 2026), (QList<int>{2026}));
    EXPECT_EQ(StatusSummaryYears(2003, 2006), (QList<int>{2003, 2004, 2005, 2006}));
    EXPECT_EQ(StatusSummaryYears(1998, 2026).size(), 29);
}

TEST(StatusSummaryGrid, LabelsAlwaysAndCountsOnlyAboveZero)
{
    const QList<QStringList> empty = StatusSummaryGrid(StatusCounts());
    ASSERT_EQ(empty.size(), 14);
    EXPECT_EQ(empty[0], (QStringList{"", "Alle avvik", "Registrert, ikke behandlet", "Under behandling",
                                     "Registrerte og under behandling", "Ferdigstiltet avvik", "Avvist"}));
    EXPECT_EQ(empty[3], (QStringList{"Mars", "", "", "", "", "", ""}));
    EXPECT_EQ(empty[13], (QStringList{"SUM", "", "", "", "", "", ""}));
    EXPECT_EQ(empty[12][0], "Desember");

    StatusCounts c;
    c.Add(3, 1, 1);      // 15.03 with code 1
    c.Add(3, 10, 12);
    c.Add(12, 100, 1);
    c.Add(13, 1, 4);     // no such month: nothing
    const QList<QStringList> g = StatusSummaryGrid(c);
    EXPECT_EQ(g[3], (QStringList{"Mars", "13", "1", "", "1", "", "12"}));
    EXPECT_EQ(g[12], (QStringList{"Desember", "1", "", "", "", "", ""}));
    EXPECT_EQ(g[13], (QStringList{"SUM", "14", "1", "", "1", "", "12"}));
}

TEST(CsvLine, QuotesOnlyWhatNeedsIt)
{
    const struct {
        QStringList fields;
        QString line;
    } cases[] = {
        {{"", "Alle avvik", "Registrert, ikke behandlet", "Avvist"}, ",Alle avvik,\"Registrert, ikke behandlet\",Avvist"},
        {{"Mars", "13", "", "1"}, "Mars,13,,1"},
        {{"sa \"nei\"", "a\"", "\""}, "\"sa \"\"nei\"\"\",\"a\"\"\",\"\"\"\""},
        {{"to\r\nlinjer", " mellomrom "}, "\"to\r\nlinjer\", mellomrom "},
        {{""}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvLine(c.fields), c.line) << c.line.toStdString();
}

} // namespace
