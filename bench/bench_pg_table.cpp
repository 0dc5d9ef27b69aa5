// Times the table cursor's operations on the complaint table on a PostgreSQL server against
// the raw libpq statements that give the same answer, in the same run, and prints the ratio:
//
//   pg NAME: program X ms, raw Y ms, ratio Z
//   pg rss: N MB
//
//   rk_bench_pg_table FILE   (a database made by rk_benchgen; its complaints are copied to
//                             the server once, into the database rk_bench_<N>)
//
// The server comes from RK_PG_HOST, RK_PG_PORT, RK_PG_USER and RK_PG_PASSWORD (scripts/bench
// starts one); without them the benchmark says so and does nothing.
#include "benchpg.h"
#include "benchutil.h"
#include "catalogue.h"
#include "pgengine.h"
#include "table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace {

using bench::peakRssMb;
using bench::timeMs;

const TableDef *g_def = nullptr;
PgLogin g_login;
QString g_database;

[[noreturn]] void die(const QString &why)
{
    std::fprintf(stderr, "bench pg: %s\n", qPrintable(why));
    std::exit(1);
}

// Runs program and raw alternately and compares the median of each (the mean, for steps whose
// cost comes in pages, so that the reads are shared out fairly).
void measure(const char *name, int rounds, const std::function<void()> &program, const std::function<void()> &raw,
             const std::function<void()> &between = {}, bool mean = false)
{
    std::vector<double> p, r;
    for (int i = 0; i < rounds; ++i) {
        if (between) between();
        r.push_back(timeMs(raw));
        if (between) between();
        p.push_back(timeMs(program));
    }
    auto summary = [mean](std::vector<double> v) {
        if (mean) {
            double sum = 0;
            for (double x : v)
                sum += x;
            return sum / double(v.size());
        }
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double bp = summary(p);
    const double br = summary(r);
    std::printf("pg %s: program %.3f ms, raw %.3f ms, ratio %.2f\n", name, bp, br, br > 0 ? bp / br : 0.0);
    std::fflush(stdout);
}

using Raw = bench::PgRaw;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        die(QStringLiteral("usage: rk_bench_pg_table FILE"));
    if (qEnvironmentVariableIsEmpty("RK_PG_HOST")) {
        std::printf("pg: skipped, no PostgreSQL server (RK_PG_HOST is not set)\n");
        return 0;
    }
    bench::pgLoginFromEnvironment(g_login);
    g_def = FindTableDef(QStringLiteral("ReklamasjonTable"));
    if (!g_def)
        die(QStringLiteral("no layout for ReklamasjonTable"));
    g_database = bench::loadComplaints(g_login, QString::fromLocal8Bit(argv[1]));
    const QByteArray cols = bench::storedColumns(*g_def);
    Raw raw(g_login, g_database);

    // Opening the complaint table (its standing filter on) and moving to its last record, each
    // time on a new connection, as a desk starting the program.
    qint64 programLast = 0, rawLast = 0;
    measure("open and last", 15, [&] {
        PgEngine e;
        if (!e.open(g_login, g_database))
            die(e.lastError().message);
        Table t(*g_def);
        t.SetEngine(&e);
        if (!t.Open() || !t.Last())
            die(t.LastError().message);
        programLast = t.FieldByName(QStringLiteral("id"))->AsInteger();
    }, [&] {
        Raw fresh(g_login, g_database);
        fresh.rows("SELECT \"id\", " + cols + " FROM reklamasjon WHERE aktiv < $1 ORDER BY rk_rowid DESC LIMIT 1", {10},
                   &rawLast);
    });
    if (programLast != rawLast)
        die(QStringLiteral("open and last: %1 against %2").arg(programLast).arg(rawLast));

    PgEngine e;
    if (!e.open(g_login, g_database))
        die(e.lastError().message);
    Table t(*g_def);
    t.SetEngine(&e);
    if (!t.Open())
        die(t.LastError().message);

    // The record count under "aktiv<5", after switching to that filter.
    qint64 programCount = 0, rawCount = 0;
    measure("count aktiv<5", 5, [&] {
        t.SetFilter(QStringLiteral("aktiv<5"));
        if (!t.SetFiltered(true))
            die(t.LastError().message);
        programCount = t.RecordCount();
    }, [&] {
        qint64 c = 0;
        raw.rows("SELECT COUNT(*) FROM reklamasjon WHERE aktiv < $1", {5}, &c);
        rawCount = c;
    }, [&] { t.SetFiltered(false); });
    if (programCount != rawCount)
        die(QStringLiteral("count: %1 against %2").arg(programCount).arg(rawCount));
    t.SetFilter(QStringLiteral("aktiv<5"));
    t.SetFiltered(true);

    // Moving 40 records on, from wherever the cursor stands.
    t.First();
    qint64 rawFrom = t.GetBookmark().rowId, rawTo = 0;
    measure("move 40 records", int(qBound(qint64(1), programCount / 100, qint64(200))), [&] {
        if (t.MoveBy(40) != 40)
            die(QStringLiteral("move: end of table"));
    }, [&] {
        raw.rows("SELECT " + cols + " FROM reklamasjon WHERE aktiv < $1 AND rk_rowid > $2 ORDER BY rk_rowid LIMIT 40",
                 {5, rawFrom}, &rawTo);
        rawFrom = rawTo;
    }, {}, true);

    // Switching to an index that exists and showing the screenful from the current record.
    qint64 startId = 0, rawEnd = 0, programEnd = 0;
    measure("switch index", 20, [&] {
        if (!t.SetIndexName(QStringLiteral("id")))
            die(t.LastError().message);
        t.MoveBy(40);
        programEnd = t.GetBookmark().rowId;
    }, [&] {
        raw.rows("SELECT " + cols + " FROM reklamasjon WHERE aktiv < $1 AND \"id\" >= $2 ORDER BY \"id\" NULLS FIRST LIMIT 41",
                 {5, startId}, &rawEnd);
    }, [&] {
        t.SetIndexName(QString());
        startId = t.FieldByName(QStringLiteral("id"))->AsInteger();
    });
    if (programEnd != rawEnd)
        die(QStringLiteral("switch index: %1 against %2").arg(programEnd).arg(rawEnd));

    // Adding an index on a column that has none (Norwegian order, as every text index).
    t.SetIndexName(QString());
    t.DeleteIndex(QStringLiteral("kunde"));
    measure("add index", 2, [&] {
        if (!t.AddIndex(QStringLiteral("kunde"), QStringLiteral("kunde")))
            die(t.LastError().message);
    }, [&] {
        raw.exec("CREATE INDEX bench_raw_kunde ON reklamasjon (\"kunde\" COLLATE rk_nb NULLS FIRST, rk_rowid)");
    }, [&] {
        raw.exec("DROP INDEX IF EXISTS bench_raw_kunde");
        t.DeleteIndex(QStringLiteral("kunde"));
    });

    std::printf("pg rss: %ld MB\n", peakRssMb());
    return 0;
}
