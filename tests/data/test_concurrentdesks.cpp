// Desks working on one database at the same moment, each a process of its own with its own
// connection, as on a shared server or a shared database file: opening a fresh database, and
// storing new complaints all at once.
//
// Each case starts its desks as copies of this test program, with the desk's work in the
// environment; the copy runs the same case and finds it is a desk.
#include "catalogue.h"
#include "settings.h"
#include "tablebackends.h"
#include "tdatafiler.h"
#include "testenv.h"

#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using tablebackends::Backend;

constexpr int Desks = 4;

bool isDesk()
{
    return !qEnvironmentVariableIsEmpty("RK_DESK_WORK");
}

// The desk's own connection to the database the coordinator named.
std::unique_ptr<DbEngine> deskConnection()
{
    const QString where = qEnvironmentVariable("RK_DESK_DB");
    if (qEnvironmentVariable("RK_DESK_BACKEND") == QLatin1String("sqlite")) {
        auto e = std::make_unique<SqliteEngine>();
        if (!e->open(where, false))
            return nullptr;
        return e;
    }
    auto e = std::make_unique<PgEngine>();
    if (!e->open(tablebackends::pgLogin(), where))
        return nullptr;
    return e;
}

// All desks begin at the moment the coordinator gave, so that their work overlaps.
void waitForStart()
{
    const qint64 at = qEnvironmentVariable("RK_DESK_START").toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < at)
        QThread::msleep(1);
}

// A desk's work; a failure fails the desk's process and is printed for the coordinator.
void runDesk()
{
    std::unique_ptr<DbEngine> db = deskConnection();
    ASSERT_TRUE(db) << "the desk cannot connect";
    ResetSettingsStore();
    WriteSetting("LagreNyPost", qEnvironmentVariable("RK_DESK_LAGRENYPOST"));
    TDataFiler desk;
    desk.SetEngineForAll(db.get());
    const QString work = qEnvironmentVariable("RK_DESK_WORK");
    const QString name = qEnvironmentVariable("RK_DESK_NAME");
    waitForStart();
    if (work == QLatin1String("open")) {
        // Every table of the data module, as the table groups open them on a fresh database.
        for (Table *t : desk.AllTables())
            EXPECT_TRUE(t->Open()) << t->TableName().toStdString() << ": "
                                   << t->LastError().message.toStdString() << " / "
                                   << t->LastError().detail.toStdString();
        return;
    }
    Table &t = *desk.ReklamasjonTable;
    ASSERT_TRUE(t.Open()) << t.LastError().message.toStdString();
    const int count = qEnvironmentVariableIntValue("RK_DESK_COUNT");
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(t.Append()) << t.LastError().message.toStdString();
        desk.ReklamasjonTablekunde->SetAsString(QStringLiteral("%1 %2").arg(name).arg(i));
        EXPECT_TRUE(t.Post()) << "post " << i << " refused: " << t.LastError().code << " "
                              << t.LastError().message.toStdString() << " / " << t.LastError().detail.toStdString();
        if (t.State() != TableState::Browse)
            t.Cancel();
    }
}

class ConcurrentDesks : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (isDesk())
            return;
        m_db = std::make_unique<tablebackends::Database>(GetParam());
        RK_CONNECT_OR_SKIP(*m_db, m_admin);
    }

    QString where() const
    {
        return GetParam() == Backend::SQLite ? m_db->folder() + "/test.db" : m_db->pgDatabase();
    }

    // Runs the desks to their end; each desk's output when it failed.
    void runDesks(const QString &work, const QString &lagreNyPost, int countEach)
    {
        const ::testing::TestInfo *me = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(me->test_suite_name(), me->name());
        const qint64 start = QDateTime::currentMSecsSinceEpoch() + 1500;
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int k = 0; k < Desks; ++k) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("RK_DESK_WORK", work);
            env.insert("RK_DESK_BACKEND", GetParam() == Backend::SQLite ? "sqlite" : "pg");
            env.insert("RK_DESK_DB", where());
            env.insert("RK_DESK_NAME", QStringLiteral("Desk%1").arg(k));
            env.insert("RK_DESK_COUNT", QString::number(countEach));
            env.insert("RK_DESK_LAGRENYPOST", lagreNyPost);
            env.insert("RK_DESK_START", QString::number(start));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(), {filter});
            ASSERT_TRUE(p->waitForStarted(10000));
            desks.push_back(std::move(p));
        }
        for (int k = 0; k < Desks; ++k) {
            QProcess &p = *desks[size_t(k)];
            ASSERT_TRUE(p.waitForFinished(600000));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 0) << "desk " << k << ":\n" << p.readAll().toStdString();
        }
    }

    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> m_admin;
};

} // namespace

TEST_P(ConcurrentDesks, EveryDeskOpensAFreshDatabase)
{
    if (isDesk())
        return runDesk();
    // A fresh, empty database per round: the desks race to create the same tables.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            m_admin.reset();
            m_db = std::make_unique<tablebackends::Database>(GetParam());
            RK_CONNECT_OR_SKIP(*m_db, m_admin);
        }
        if (GetParam() == Backend::PostgreSQL) {
            // The collations are the database's own too: the desks race to make them as well.
            ASSERT_TRUE(m_admin->exec("DROP COLLATION rk_nb"));
            ASSERT_TRUE(m_admin->exec("DROP COLLATION rk_nb_ci"));
        }
        runDesks("open", "Ja", 0);
        if (HasFailure())
            return;
        // Every table is there once, with the complaint table's numbering index.
        TDataFiler check;
        check.SetEngineForAll(m_admin.get());
        for (Table *t : check.AllTables())
            EXPECT_TRUE(m_admin->tableExists(t->TableName())) << t->TableName().toStdString();
        EXPECT_TRUE(check.ReklamasjonTable->Open());
        EXPECT_TRUE(check.ReklamasjonTable->HasIndex("id"));
    }
}

TEST_P(ConcurrentDesks, EveryNewComplaintIsStoredUnderANumberOfItsOwn)
{
    if (isDesk())
        return runDesk();
    // Kept in insert state until the post, and stored at once by the numbering rule.
    constexpr int EachDesk = 200;
    qint64 stored = 0;
    for (const char *lagreNyPost : {"Nei", "Ja"}) {
        SCOPED_TRACE(lagreNyPost);
        {
            // The table is made before the desks start, so that they race for numbers only.
            TDataFiler made;
            made.SetEngineForAll(m_admin.get());
            ASSERT_TRUE(made.ReklamasjonTable->Open());
        }
        runDesks("insert", lagreNyPost, EachDesk);
        stored += Desks * EachDesk;

        const SqlDialect &d = m_admin->dialect();
        std::multiset<qint64> ids;
        std::map<QString, qint64> byText;
        ASSERT_TRUE(m_admin->query("SELECT " + d.quote("id") + ", " + d.quote("kunde") + " FROM " + d.quote("reklamasjon"),
                                   {}, [&](const QVariantList &row) {
                                       ids.insert(row[0].toLongLong());
                                       byText[row[1].toString()] = row[0].toLongLong();
                                       return true;
                                   }));
        // Every post of every desk is there, each under a number no other complaint has, and
        // the numbers run without gaps from 1.
        EXPECT_EQ(qint64(ids.size()), stored);
        EXPECT_EQ(std::set<qint64>(ids.begin(), ids.end()).size(), ids.size());
        EXPECT_EQ(*ids.begin(), 1);
        EXPECT_EQ(*ids.rbegin(), stored);
        for (int k = 0; k < Desks; ++k)
            for (int i = 0; i < EachDesk; i += 37)
                EXPECT_EQ(byText.count(QStringLiteral("Desk%1 %2").arg(k).arg(i)), 1u) << k << " " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ConcurrentDesks, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);
