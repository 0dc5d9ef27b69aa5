// The time entries: typed times, the split of the hours by weekday, end of day and breaks,
// and the data module's rules on a real "TIMER" table of both engines.
#include "catalogue.h"
#include "dbengine.h"
#include "failurerecorder.h"
#include "settings.h"
#include "tablebackends.h"
#include "tdatafiler.h"
#include "testenv.h"
#include "timerules.h"

#include <gtest/gtest.h>

namespace {

// 2024-01-01 is a Monday.
QDate day(int dayOfWeek) { return QDate(2024, 1, 1).addDays(dayOfWeek - 1); }

// Only slot 0 of the breaks is filled: 30 minutes from 11:30. An empty end stands for a day
// without an end, which the split treats differently.
WorkingTime standardDay(const QString &end = QStringLiteral("16:00"))
{
    WorkingTime w;
    w.workEnd = end;
    w.pauseStart[0] = QStringLiteral("11:30");
    w.pauseLength[0] = 30;
    return w;
}

} // namespace

TEST(TimeEntries, TypedTimes)
{
    // `normalized` is empty for each refused text. One or two digits are whole hours ("8" gives
    // 08:00), though a bare "0" is refused; in three or four digits the last two are the minutes,
    // so "730" gives 07:30. 24:00 passes while 24:30 does not.
    struct Case {
        const char *typed;
        bool ok;
        const char *normalized;
    } cases[] = {
        {"8", true, "08:00"},     {"16", true, "16:00"},   {"730", true, "07:30"}, {"1630", true, "16:30"},
        {"8.30", true, "08:30"},  {"08:00", true, "08:00"}, {" 9 ", true, "09:00"}, {"24:00", true, "24:00"},
        {"8a", false, ""},        {"25:00", false, ""},    {"ab:cd", false, ""},   {"12:60", false, ""},
        {"24:30", false, ""},     {"0", false, ""},        {"12345", false, ""},   {"", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Declared inside the loop, so a refused text is compared with a fresh empty string and
        // not with what the case before left behind.
        QString n;
        EXPECT_EQ(NormalizeTypedTime(QString::fromUtf8(c.typed), n), c.ok);
        EXPECT_EQ(n, QString::fromUtf8(c.normalized));
    }
    QString n;
    // The third argument lets an empty text through; without it the last case above refuses one.
    EXPECT_TRUE(NormalizeTypedTime(QString(), n, true));
}

TEST(TimeEntries, HoursByWeekdayEndOfDayAndBreaks)
{
    // In each row the three results add up to the length less any break inside it. Monday 07:00 to
    // 22:00 is 15 hours, 14.5 after the break: 7.5 ordinary, 5 at 50 % and 2 at 100 %. The morning
    // that ends at 11:00 loses nothing, as the break starts at 11:30. Saturday 08:00 to 14:00
    // gives 3.5 and 2, yet 11:00 to 14:00 stays at 50 % throughout with 2.5.
    struct Case {
        const char *what;
        int dayOfWeek;
        const char *from, *to, *end;
        double ordinary, at50, at100;
    } cases[] = {
        {"Monday into the evening", 1, "07:00", "17:30", "16:00", 7.5, 2.5, 0},
        {"Monday into the night", 1, "07:00", "22:00", "16:00", 7.5, 5, 2},
        {"Tuesday night", 2, "22:00", "23:00", "16:00", 0, 0, 1},
        {"Saturday over noon", 6, "08:00", "14:00", "16:00", 0, 3.5, 2},
        {"Sunday", 7, "10:00", "14:00", "16:00", 0, 0, 3.5},
        {"a plain weekday", 3, "08:00", "16:00", "16:00", 7.5, 0, 0},
        {"a short morning without the break", 4, "08:00", "11:00", "16:00", 3, 0, 0},
        {"the evening after the end of day", 5, "17:00", "19:00", "16:00", 0, 2, 0},
        // With no end of day every weekday hour is overtime, the breaks off the 50 % hours.
        {"no end of day", 1, "08:00", "16:00", "", 0, 4.5, 3},
        {"no end of day, short", 2, "08:00", "12:00", "", 0, 3.5, 0},
        {"a short Saturday", 6, "11:00", "14:00", "16:00", 0, 2.5, 0},
        {"an entry of no length", 1, "09:00", "09:00", "16:00", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const HourSplit s = SplitHours(QString::fromUtf8(c.from), QString::fromUtf8(c.to), c.dayOfWeek,
                                       standardDay(QString::fromUtf8(c.end)));
        EXPECT_DOUBLE_EQ(s.ordinary, c.ordinary);
        EXPECT_DOUBLE_EQ(s.at50, c.at50);
        EXPECT_DOUBLE_EQ(s.at100, c.at100);
    }
    // A break after noon on a short Saturday comes off the 50 % hours once, and not again
    // off 100 % hours it has none of.
    WorkingTime w = standardDay();
    w.pauseStart[1] = QStringLiteral("12:30");
    w.pauseLength[1] = 15;
    // Three hours less 30 and 15 minutes leave 2.25, all of it at 50 %.
    const HourSplit s = SplitHours("11:00", "14:00", 6, w);
    EXPECT_DOUBLE_EQ(s.ordinary, 0);
    EXPECT_DOUBLE_EQ(s.at50, 2.25);
    EXPECT_DOUBLE_EQ(s.at100, 0);
}

namespace {

// Tests enter records through the data module's own table, where its rules apply, and count what
// was really written through the engine.
class TimeTable : public ::testing::TestWithParam<tablebackends::Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<tablebackends::Database>(GetParam());
        RK_CONNECT_OR_SKIP(*m_db, m_engine);
        ResetSettingsStore();
        // The file lies in the database's own folder, and its values are in place before the data
        // module is built, so the module finds them however early it reads them.
        OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
        WriteSetting("LagreNyPost", "Nei");
        WriteSetting("Bekreft_Slett", "Ja");
        df = std::make_unique<TDataFiler>();
        // Has to come before the tables are opened. The module gets a raw pointer; the fixture
        // keeps the ownership.
        df->SetEngineForAll(m_engine.get());
        df->Arbeid = standardDay();
        df->Arbeid.date = day(1);
        ASSERT_TRUE(df->TidTable->Open());
        ASSERT_TRUE(df->FirmaTable->Open());
    }
    void TearDown() override
    {
        // The module goes first because it still holds the pointer to the engine. This also runs
        // after a skipped SetUp, where resetting an empty pointer does nothing.
        df.reset();
        m_engine.reset();
        ResetSettingsStore();
    }
    qint64 stored()
    {
        // Asks the engine directly, so an entry still being edited in TidTable is not counted. A
        // failed query marks the test as failed but does not stop it.
        QVariant v;
        EXPECT_TRUE(m_engine->queryValue("SELECT COUNT(*) FROM " + m_engine->dialect().quote("TIMER"), {}, v));
        return v.toLongLong();
    }
    // One new entry with the given times on a day; the hours as stored.
    bool enter(int dayOfWeek, const QString &from, const QString &to, double typedHours = 0)
    {
        Table &t = *df->TidTable;
        EXPECT_TRUE(t.Append());
        df->TidTableDATO->SetAsDateTime(QDateTime(day(dayOfWeek), QTime(0, 0)));
        df->TidTableFRA->SetAsString(from);
        df->TidTableTIL->SetAsString(to);
        // Zero means that no hours are typed: the field is left alone and the post works them out.
        if (typedHours != 0)
            df->TidTableTIMER->SetAsFloat(typedHours);
        // After a refused post the entry is still in insert state, and the caller has to cancel it
        // before entering another.
        return t.Post();
    }

    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
    std::unique_ptr<TDataFiler> df;
    FailureRecorder recorder;
};

} // namespace

TEST_P(TimeTable, NewEntriesStartFromTheLastSavedOne)
{
    Table &t = *df->TidTable;
    ASSERT_TRUE(t.Append());
    EXPECT_EQ(df->TidTableFRA->AsString(), "08:00");
    EXPECT_EQ(df->TidTableTIL->AsString(), "16:00");
    EXPECT_TRUE(df->TidTableUTFORT->AsBoolean());
    EXPECT_TRUE(df->TidTableEKSTERN->AsBoolean());
    EXPECT_FALSE(df->TidTablePRIORITERT->AsBoolean());
    EXPECT_EQ(df->TidTableDATO->AsDateTime().date(), day(1));
    df->TidTableINITIALER->SetAsString("KNH");
    df->TidTablePROSJEKTNR->SetAsFloat(42);
    df->TidTableFRA->SetAsString("7");
    df->TidTableTIL->SetAsString("1530");
    df->TidTablePRIORITERT->SetAsBoolean(true);
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(df->TidTableFRA->AsString(), "07:00");
    EXPECT_EQ(df->TidTableTIL->AsString(), "15:30");
    EXPECT_EQ(df->TidTableKODE->AsString(), "!");

    // The next two with the increase-date flag are one and two days later.
    df->OkDato = true;
    for (int later : {1, 2}) {
        // Each of these entries is cancelled, yet the second is two days on, so the date count
        // moves with the append and not with a save.
        ASSERT_TRUE(t.Append());
        EXPECT_EQ(df->TidTableDATO->AsDateTime().date(), day(1).addDays(later));
        EXPECT_EQ(df->TidTableINITIALER->AsString(), "KNH");
        EXPECT_EQ(df->TidTablePROSJEKTNR->AsFloat(), 42);
        EXPECT_EQ(df->TidTableFRA->AsString(), "07:00");
        EXPECT_EQ(df->TidTableTIL->AsString(), "15:30");
        EXPECT_TRUE(df->TidTablePRIORITERT->AsBoolean());
        EXPECT_EQ(df->TidTableREG_NR->AsFloat(), 0);
        ASSERT_TRUE(t.Cancel());
    }
    df->OkDato = false;

    // While the customer hours are open, new entries belong to the current company.
    df->VelgFirmaVindu = [](bool &customer) { return customer = true; };
    ASSERT_TRUE(df->FirmaTable->Append());
    df->FirmaTableNr->SetAsInteger(12007);
    ASSERT_TRUE(df->FirmaTable->Post());
    // Set only after the company is posted, because the append below takes its number from the
    // current record of FirmaTable.
    df->KundeTimerApen = true;
    ASSERT_TRUE(t.Append());
    EXPECT_EQ(df->TidTableREG_NR->AsFloat(), 12007);
    ASSERT_TRUE(t.Cancel());
}

TEST_P(TimeTable, SavedEntriesGetTheirHoursUnlessTyped)
{
    ASSERT_TRUE(enter(1, "0700", "22"));
    EXPECT_DOUBLE_EQ(df->TidTableTIMER->AsFloat(), 7.5);
    EXPECT_DOUBLE_EQ(df->TidTableOVERTID_50->AsFloat(), 5);
    EXPECT_DOUBLE_EQ(df->TidTableOVERTID_10->AsFloat(), 2);
    EXPECT_DOUBLE_EQ(df->TotalTimeSum(), 14.5);

    // Fourteen Saturday hours would give overtime if they were split; because hours were typed,
    // both overtime fields stay at 0.
    ASSERT_TRUE(enter(6, "08:00", "22:00", 7.5));
    EXPECT_DOUBLE_EQ(df->TidTableTIMER->AsFloat(), 7.5);
    EXPECT_DOUBLE_EQ(df->TidTableOVERTID_50->AsFloat(), 0);
    EXPECT_DOUBLE_EQ(df->TidTableOVERTID_10->AsFloat(), 0);
    EXPECT_EQ(stored(), 2);
    EXPECT_TRUE(recorder.reports.isEmpty());
}

TEST_P(TimeTable, TimesThatAreNoTimesAreRefusedAndNothingIsStored)
{
    // `field` is a piece of the expected message: the name of the refused field, or "før" where
    // both times are valid but the start is after the end.
    struct Case {
        const char *from, *to, *field;
    } cases[] = {
        {"8a", "16:00", "Fra"}, {"08:00", "25:00", "Til"}, {"ab:cd", "16:00", "Fra"},
        {"08:00", "", "Til"},   {"16:00", "08:00", "før"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from + std::string("-") + c.to);
        recorder.reports.clear();
        EXPECT_FALSE(enter(2, QString::fromUtf8(c.from), QString::fromUtf8(c.to)));
        ASSERT_EQ(recorder.reports.size(), 1);
        EXPECT_EQ(recorder.last().kind, FailureKind::Notice);
        EXPECT_TRUE(recorder.last().lines.value(0).contains(QString::fromUtf8(c.field)))
            << recorder.last().lines.value(0).toStdString();
        // The entry is still being edited, nothing is stored and nothing remembered.
        EXPECT_EQ(df->TidTable->State(), TableState::Insert);
        EXPECT_EQ(stored(), 0);
        // Still the first default: a refused entry must not become the pattern for the next one.
        EXPECT_EQ(df->TidHusk.from, "08:00");
        // Back to browse state, so that the next case can append.
        ASSERT_TRUE(df->TidTable->Cancel());
    }
}

TEST_P(TimeTable, DeleteAsksFirst)
{
    ASSERT_TRUE(enter(1, "08:00", "16:00"));
    recorder.answers = {false};
    EXPECT_FALSE(df->TidTable->Delete());
    EXPECT_EQ(stored(), 1);
    recorder.answers = {true};
    EXPECT_TRUE(df->TidTable->Delete());
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(recorder.questions.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, TimeTable, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);
