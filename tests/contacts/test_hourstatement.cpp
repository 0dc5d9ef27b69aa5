// The hour statement of one company: its lines character for character, and the
// printout of a filtered time table read back from its PDF, with and without overtime.
#include "../print/pdftools.h"
#include "dbengine.h"
#include "failurerecorder.h"
#include "hourstatement.h"
#include "printjob.h"
#include "settings.h"
#include "tablebackends.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "testenv.h"

#include <gtest/gtest.h>

// Checks the hour statement on two levels: first the text functions alone, then a whole printout.
// For the printout, HoursPrint gives each test an opened database and settings file, put() stores
// hours in TidTable, and a table filter selects those to print. print() writes a PDF and keeps its
// words in the fixture, and linesWith() and rightOf() search those words, so they answer for the
// latest print and need one to have run first. The suite runs once for each backend that
// tablebackends::all() lists.
TEST(HourStatement, LinesCharacterForCharacter)
{
    EXPECT_EQ(HoursHeading(true), "Dato             ord.     50%    100%     sum  tekst");
    EXPECT_EQ(HoursHeading(true).size(), 52);
    EXPECT_EQ(HoursHeading(false), "Dato            timer  tekst");
    EXPECT_EQ(HoursHeading(false).size(), 28);
    EXPECT_EQ(HoursDateText(QDate(2024, 3, 5)), "05.03.24");
    // h, x and y land under ord., 50% and 100%. Without overtime only their sum is shown: 7.5 + 1
    // + 0.5 gives 9.00. Numbers are right-aligned in eight characters; 123456.25 needs nine and
    // pushes the rest of the line along instead of being cut. -0.001 must come out as 0.00,
    // without a minus sign.
    struct Case {
        bool overtime;
        double h, x, y;
        const char *line;
    } cases[] = {
        {false, 7.5, 1, 0.5, "05.03.24  KH    9.00  Montering"},
        {true, 7.5, 1, 0.5, "05.03.24  KH    7.50    1.00    0.50    9.00  Montering"},
        {true, 123456.25, 0, 0, "05.03.24  KH123456.25    0.00    0.00123456.25  Montering"},
        {false, -0.001, 0, 0, "05.03.24  KH    0.00  Montering"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HoursLine("05.03.24", "KH", c.h, c.x, c.y, "Montering", c.overtime), QString::fromUtf8(c.line));
    // Eight blanks stand in for a date of the same length, so the initials keep their column on
    // lines that show no date.
    EXPECT_EQ(HoursLine(QString(8, ' '), "KH", 1, 0, 0, "x", false), "          KH    1.00  x");
    // The sum is an argument of its own, and it is the only one of the four figures shown when
    // overtime is off.
    EXPECT_EQ(HoursTotalLine(10, 2, 1.5, 13.5, true), " ---- totalt            10.00    2.00    1.50   13.50 ----");
    EXPECT_EQ(HoursTotalLine(10, 2, 1.5, 13.5, false), " ---- totalt            13.50 ----");
    // 3.25 is exact in binary, so this is a true tie: it must round up to 3.3, where rounding half
    // to even would give 3.2.
    EXPECT_EQ(FixedNumber(3.25, 5, 1), "  3.3");
    EXPECT_EQ(FixedNumber(12345.5, 5, 1), "12345.5");
}

namespace {

class HoursPrint : public ::testing::TestWithParam<tablebackends::Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<tablebackends::Database>(GetParam());
        RK_CONNECT_OR_SKIP(*m_db, m_engine);
        // The settings live outside the fixture, so they are emptied before this test's own file
        // is opened and again in TearDown().
        ResetSettingsStore();
        OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
        WriteSetting("Firma_Navn", "Myrvang Mek AS");
        dir = testenv::scratchDir();
        df = std::make_unique<TDataFiler>();
        df->SetEngineForAll(m_engine.get());
        ASSERT_TRUE(df->TidTable->Open());
    }
    // This runs even when SetUp() stopped early, when df may still be empty; reset() then does
    // nothing. df goes before the engine because its tables were given a plain pointer to it.
    void TearDown() override
    {
        df.reset();
        m_engine.reset();
        ResetSettingsStore();
    }
    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    void put(double regNr, QDate date, const char *initials, double h, double x, double y, const char *text)
    {
        Table &t = *df->TidTable;
        ASSERT_TRUE(t.Append());
        df->TidTableREG_NR->SetAsFloat(regNr);
        df->TidTableDATO->SetAsDateTime(QDateTime(date, QTime(0, 0)));
        df->TidTableINITIALER->SetAsString(initials);
        df->TidTableTIMER->SetAsFloat(h);
        df->TidTableOVERTID_50->SetAsFloat(x);
        df->TidTableOVERTID_10->SetAsFloat(y);
        df->TidTableTEKST->SetAsString(QString::fromUtf8(text));
        ASSERT_TRUE(t.Post());
    }
    QString print(bool overtime)
    {
        const QString pdf = dir->path() + (overtime ? "/med.pdf" : "/uten.pdf");
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(PrintJob::instance().SelectPdf(pdf));
        PrintHourStatement(*df, "Timer til Alfa Bygg AS", overtime);
        words = pdftools::words(pdf);
        return pdftools::text(pdf);
    }
    // The printed lines that hold the word, in order, each as its words joined by one blank.
    QStringList linesWith(const QString &word)
    {
        QMap<int, QStringList> byLine;
        for (const pdftools::Word &w : words)
            byLine[int(w.yMin * 10)] << w.text;
        QStringList out;
        for (const QStringList &l : byLine)
            if (l.contains(word))
                out << l.join(' ');
        return out;
    }
    double rightOf(const QString &text, int nth = 0)
    {
        for (const pdftools::Word &w : words)
            if (w.text == text && nth-- == 0)
                return w.xMax;
        return -1;
    }

    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
    std::unique_ptr<TDataFiler> df;
    std::unique_ptr<QTemporaryDir> dir;
    QList<pdftools::Word> words;
    FailureRecorder recorder;
};

} // namespace

TEST_P(HoursPrint, DateRunsNumbersAndTotalsInBothLayouts)
{
    const QDate d1(2024, 3, 4), d2(2024, 3, 5);
    // Company 12001 has 7.5 + 2 + 1.25 + 12.5 = 23.25 ordinary hours, and 24.75 with the overtime.
    // The 99 hours of 20005 would show up in every total if the filter were ignored.
    put(12001, d1, "KH", 7.5, 1, 0.5, "Montering");
    put(12001, d1, "KH", 2, 0, 0, "Reise");
    put(12001, d1, "OL", 1.25, 0, 0, "Kontroll");
    put(12001, d2, "OL", 12.5, 0, 0, "Service");
    put(20005, d2, "KH", 99, 0, 0, "Annen kunde");
    ASSERT_TRUE(TableFilter(*df->TidTable, "REG_NR=12001"));

    const QString without = print(false);
    EXPECT_TRUE(without.contains("Timespesifikasjon"));
    EXPECT_TRUE(without.contains("Timer til Alfa Bygg AS"));
    EXPECT_FALSE(without.contains("Annen kunde"));
    // The date shows on the first line of its run only.
    EXPECT_EQ(linesWith("04.03.24"), QStringList{"04.03.24 KH 9.00 Montering"});
    EXPECT_EQ(linesWith("Reise"), QStringList{"KH 2.00 Reise"});
    // New initials on the same day do not bring the date back; only a new date starts a run.
    EXPECT_EQ(linesWith("Kontroll"), QStringList{"OL 1.25 Kontroll"});
    EXPECT_EQ(linesWith("05.03.24"), QStringList{"05.03.24 OL 12.50 Service"});
    EXPECT_EQ(linesWith("totalt"), QStringList{"---- totalt 24.75 ----"});
    EXPECT_EQ(linesWith("Dato"), QStringList{"Dato timer tekst"});
    // Fixed-width numbers in a monospaced font end in one column.
    EXPECT_NEAR(rightOf("9.00"), rightOf("12.50"), 0.5);
    EXPECT_NEAR(rightOf("9.00"), rightOf("2.00"), 0.5);

    print(true);
    EXPECT_EQ(linesWith("04.03.24"), QStringList{"04.03.24 KH 7.50 1.00 0.50 9.00 Montering"});
    EXPECT_EQ(linesWith("Service"), QStringList{"05.03.24 OL 12.50 0.00 0.00 12.50 Service"});
    EXPECT_EQ(linesWith("totalt"), QStringList{"---- totalt 23.25 1.00 0.50 24.75 ----"});
    EXPECT_EQ(linesWith("Dato"), QStringList{"Dato ord. 50% 100% sum tekst"});
    EXPECT_NEAR(rightOf("7.50"), rightOf("12.50"), 0.5);

    // No hours in the filter: the heading and a totals line of zeros.
    ASSERT_TRUE(TableFilter(*df->TidTable, "REG_NR=99999"));
    const QString empty = print(true);
    EXPECT_EQ(linesWith("totalt"), QStringList{"---- totalt 0.00 0.00 0.00 0.00 ----"});
    EXPECT_EQ(linesWith("Dato").size(), 1);
    // Covers all three prints above, since the recorder lives as long as the fixture.
    EXPECT_TRUE(recorder.reports.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, HoursPrint, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);
