// The complaints' deadlines on both engines: the default of a new complaint from its date and
// the setting, the refusal of a deadline before the complaint's date, the list's filter of
// open complaints past their deadline, and the case handler's reminder, on a fixture with
// fixed dates.
#include "complaintdeadline.h"
#include "complainthistory.h"
#include "complaintsidetables.h"
#include "dbengine.h"
#include "settings.h"
#include "tablebackends.h"
#include "tdatafiler.h"

#include <gtest/gtest.h>

using namespace tablebackends;

namespace {

class Deadlines : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<Database>(GetParam());
        RK_CONNECT_OR_SKIP(*m_db, m_engine);
        ResetSettingsStore();
        OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
        SetCurrentUserName("KH");
        df = std::make_unique<TDataFiler>();
        df->SetEngineForAll(m_engine.get());
        ASSERT_TRUE(df->ReklamasjonTable->Open());
    }
    void TearDown() override
    {
        df.reset();
        m_engine.reset();
        ResetSettingsStore();
    }
    DbEngine &db() { return *m_engine; }
    Table &t() { return *df->ReklamasjonTable; }

    // A complaint stored past the table rules, with its deadline (none when invalid).
    void put(int id, int aktiv, const QString &handler, const QDate &reported, const QDate &deadline)
    {
        const SqlDialect &d = db().dialect();
        ASSERT_TRUE(db().exec("INSERT INTO reklamasjon (id, aktiv, saksbehandler, varseldato, kunde) VALUES (?, ?, ?, ?, ?)",
                              {id, aktiv, handler, d.toDb(QDateTime(reported, QTime(0, 0))),
                               QString("Kunde %1").arg(id)}))
            << db().lastError().message.toStdString();
        if (deadline.isValid()) {
            ASSERT_TRUE(ComplaintDeadline::Write(db(), id, deadline));
        }
    }

    std::unique_ptr<Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
    std::unique_ptr<TDataFiler> df;
};

TEST_P(Deadlines, ANewComplaintGetsItsDeadlineFromTheSetting)
{
    const QDate today = QDate::currentDate();
    for (const auto &[setting, days] : {std::pair<const char *, int>{"", 14}, {"7", 7}, {"tull", 14}, {"0", 0}}) {
        WriteSetting(FristDagerKey, setting);
        ASSERT_TRUE(t().Insert());
        ASSERT_TRUE(t().Post());
        const int id = int(df->ReklamasjonTableid->AsInteger());
        // Shown at once, stored beside the complaint, and read again with it.
        EXPECT_EQ(df->ReklamasjonTablefrist->Value().toDate(), today.addDays(days)) << setting;
        QDate stored;
        ASSERT_TRUE(ComplaintDeadline::Read(db(), id, stored));
        EXPECT_EQ(stored, today.addDays(days)) << setting;
        ASSERT_TRUE(t().Refresh());
        EXPECT_EQ(df->ReklamasjonTablefrist->Value().toDate(), today.addDays(days)) << setting;
    }
}

TEST_P(Deadlines, ADeadlineBeforeTheComplaintsDateIsRefused)
{
    const QDate reported(2026, 3, 2);
    put(5, 1, "KH", reported, QDate(2026, 3, 16));
    const struct {
        QDate deadline;
        bool taken;
    } cases[] = {
        {QDate(2026, 3, 1), false}, {QDate(2025, 12, 31), false}, {QDate(2026, 3, 2), true}, {QDate(2026, 4, 30), true},
    };
    QDate expected(2026, 3, 16);
    for (const auto &c : cases) {
        QString why;
        EXPECT_EQ(ComplaintDeadline::Set(db(), 5, c.deadline, reported, "KH", &why), c.taken) << why.toStdString();
        if (c.taken) {
            EXPECT_TRUE(why.isEmpty());
            expected = c.deadline;
        } else {
            EXPECT_TRUE(why.contains("før avviket ble meldt (02.03.2026)")) << why.toStdString();
        }
        QDate stored;
        ASSERT_TRUE(ComplaintDeadline::Read(db(), 5, stored));
        EXPECT_EQ(stored, expected);
    }
    // Each change taken is in the history, from the old deadline to the new.
    QList<HistoryEntry> h;
    ASSERT_TRUE(ComplaintHistory::Read(db(), 5, h));
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].field, "frist");
    EXPECT_EQ(h[0].oldValue, "02.03.2026");
    EXPECT_EQ(h[0].newValue, "30.04.2026");
    EXPECT_EQ(h[1].oldValue, "16.03.2026");
}

TEST_P(Deadlines, TheFilterAndTheReminderOnFixedDates)
{
    const QDate today(2026, 3, 10);
    const QDate r(2026, 2, 1);
    put(1, 1, "KH", r, QDate(2026, 3, 9));    // past, open
    put(2, 3, "KH", r, QDate(2026, 2, 20));   // past, under treatment
    put(3, 5, "KH", r, QDate(2026, 3, 1));    // past, finished
    put(4, 10, "KH", r, QDate(2026, 3, 1));   // past, rejected
    put(5, 1, "KH", r, QDate(2026, 3, 10));   // today: not past, but within two days
    put(6, 3, "KH", r, QDate(2026, 3, 12));   // two days ahead
    put(7, 1, "KH", r, QDate(2026, 3, 13));   // three days ahead
    put(8, 1, "AB", r, QDate(2026, 3, 1));    // past, another case handler
    put(9, 1, "KH", r, QDate());              // no deadline

    ASSERT_TRUE(t().SetFilter(ComplaintDeadline::OverdueFilter(today)));
    ASSERT_TRUE(t().SetFiltered(true)) << t().LastError().message.toStdString();
    EXPECT_EQ(t().RecordCount(), 3);
    QList<int> ids;
    for (t().First(); !t().Eof(); t().Next())
        ids << int(df->ReklamasjonTableid->AsInteger());
    EXPECT_EQ(ids, (QList<int>{1, 2, 8}));
    for (const auto &[status, deadline, overdue] :
         {std::tuple{1, QDate(2026, 3, 9), true}, {3, QDate(2026, 3, 9), true}, {5, QDate(2026, 3, 9), false},
          {1, QDate(2026, 3, 10), false}, {1, QDate(), false}})
        EXPECT_EQ(ComplaintDeadline::Overdue(status, deadline, today), overdue) << status;

    QList<DeadlineReminder> reminders;
    ASSERT_TRUE(ComplaintDeadline::Reminders(db(), "KH", today, reminders)) << db().lastError().message.toStdString();
    ids.clear();
    for (const DeadlineReminder &m : reminders)
        ids << m.complaint;
    EXPECT_EQ(ids, (QList<int>{2, 1, 5, 6})); // earliest deadline first
    ASSERT_EQ(reminders.size(), 4);
    EXPECT_EQ(reminders[0].deadline, QDate(2026, 2, 20));
    EXPECT_EQ(reminders[0].reported, r);
    EXPECT_EQ(reminders[0].customer, "Kunde 2");
    EXPECT_EQ(reminders[0].status, 3);
    ASSERT_TRUE(ComplaintDeadline::Reminders(db(), "ZZ", today, reminders));
    EXPECT_TRUE(reminders.isEmpty());
}

// The reminder finds the handler through the index led by saksbehandler and still tells the
// handler's initials apart exactly: other case, a space more, a longer name are others.
TEST_P(Deadlines, TheReminderReadsTheHandlersIndexAndMatchesExactly)
{
    const QDate today(2026, 3, 10);
    const QDate r(2026, 2, 1);
    const char *handlers[] = {"KH", "kh", "Kh", "KH ", "KHA", "K", "ØK", "øk"};
    int id = 0;
    for (const char *h : handlers) {
        put(++id, 1, QString::fromUtf8(h), r, QDate(2026, 3, 1));
        put(++id, 5, QString::fromUtf8(h), r, QDate(2026, 3, 1)); // finished: never reminded
    }
    int at = 0;
    for (const char *h : handlers) {
        QList<DeadlineReminder> reminders;
        ASSERT_TRUE(ComplaintDeadline::Reminders(db(), QString::fromUtf8(h), today, reminders))
            << db().lastError().message.toStdString();
        ASSERT_EQ(reminders.size(), 1) << h;
        EXPECT_EQ(reminders[0].complaint, 2 * at + 1) << h;
        ++at;
    }

    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL plans a table this small as a scan";
    QList<IndexDef> missing;
    ASSERT_TRUE(db().missingLaterIndexes(t().Def(), missing));
    ASSERT_TRUE(missing.isEmpty());
    QStringList plan;
    ASSERT_TRUE(db().query("EXPLAIN QUERY PLAN " + ComplaintDeadline::ReminderStatement(db().dialect()),
                           {"KH", 5, "2026-03-12"}, [&](const QVariantList &row) {
                               plan << row.value(3).toString();
                               return true;
                           }))
        << db().lastError().message.toStdString();
    EXPECT_TRUE(plan.value(0).contains("(saksbehandler=? AND aktiv<?)")) << plan.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, Deadlines, testing::ValuesIn(all()), name);

} // namespace
