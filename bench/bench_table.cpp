// Times the table cursor's operations on the complaint table against the raw SQLite
// statements that give the same answer, in the same run, and prints the ratio:
//
//   NAME: program X ms, raw Y ms, ratio Z
//   rss: N MB
//
//   rk_bench_table FILE       (a database made by rk_benchgen)
#include "benchutil.h"
#include "catalogue.h"
#include "sqliteengine.h"
#include "table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

using bench::die;
using bench::peakRssMb;
using bench::timeMs;

QString g_path;
const TableDef *g_def = nullptr;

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
    std::printf("%s: program %.3f ms, raw %.3f ms, ratio %.2f\n", name, bp, br, br > 0 ? bp / br : 0.0);
    std::fflush(stdout);
}

// The reference connection: the sqlite3 C API, nothing of ours but the collation the indexes use.
struct Raw {
    sqlite3 *db = nullptr;
    Raw()
    {
        if (sqlite3_open_v2(QFile::encodeName(g_path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            die(QStringLiteral("raw open"));
        SqliteEngine::registerCollations(db);
        sqlite3_busy_timeout(db, 10000);
    }
    ~Raw() { sqlite3_close_v2(db); }

    // Steps through the rows, touching every column as a reader would; gives the last
    // row's first column and the number of rows.
    qint64 rows(const char *sql, std::initializer_list<qint64> params, qint64 *lastFirst = nullptr)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            die(QString::fromUtf8(sqlite3_errmsg(db)));
        int i = 1;
        for (qint64 p : params)
            sqlite3_bind_int64(st, i++, p);
        qint64 n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++n;
            const int cols = sqlite3_column_count(st);
            for (int c = 0; c < cols; ++c)
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    (void)sqlite3_column_text(st, c);
            if (lastFirst)
                *lastFirst = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
        return n;
    }
    void exec(const char *sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK)
            die(QString::fromUtf8(err));
    }
};

QByteArray columns()
{
    QStringList cols{QStringLiteral("rk_rowid"), QStringLiteral("rk_version")};
    for (const FieldDef &f : g_def->fields)
        if (!f.calculated)
            cols << QLatin1Char('"') + f.name + QLatin1Char('"');
    return cols.join(QStringLiteral(", ")).toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        die(QStringLiteral("usage: rk_bench_table FILE"));
    g_path = QString::fromLocal8Bit(argv[1]);
    g_def = FindTableDef(QStringLiteral("ReklamasjonTable"));
    if (!g_def)
        die(QStringLiteral("no layout for ReklamasjonTable"));
    const QByteArray cols = columns();
    Raw raw;

    // Opening the complaint table (its standing filter on) and moving to its last record.
    qint64 programLast = 0, rawLast = 0;
    measure("open and last", 15, [&] {
        SqliteEngine e;
        if (!e.open(g_path, false))
            die(e.lastError().message);
        Table t(*g_def);
        t.SetEngine(&e);
        if (!t.Open() || !t.Last())
            die(t.LastError().message);
        programLast = t.FieldByName(QStringLiteral("id"))->AsInteger();
    }, [&] {
        Raw fresh;
        fresh.rows(QByteArray("SELECT \"id\", " + cols + " FROM reklamasjon WHERE +aktiv < ? ORDER BY rk_rowid DESC LIMIT 1").constData(),
                   {10}, &rawLast);
    });
    if (programLast != rawLast)
        die(QStringLiteral("open and last: %1 against %2").arg(programLast).arg(rawLast));

    // The table the remaining steps work on, kept open as a window would.
    SqliteEngine e;
    if (!e.open(g_path, false))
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
        raw.rows("SELECT COUNT(*) FROM reklamasjon WHERE aktiv < ?", {5}, &c);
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
        const QByteArray sql = "SELECT " + cols + " FROM reklamasjon WHERE +aktiv < ? AND rk_rowid > ? ORDER BY rk_rowid LIMIT 40";
        raw.rows(sql.constData(), {5, rawFrom}, &rawTo);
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
        const QByteArray sql = "SELECT " + cols + " FROM reklamasjon WHERE aktiv < ? AND \"id\" >= ? ORDER BY \"id\", rk_rowid LIMIT 41";
        raw.rows(sql.constData(), {5, startId}, &rawEnd);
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
        raw.exec("CREATE INDEX bench_raw_kunde ON reklamasjon (\"kunde\" COLLATE rk_nb, rk_rowid)");
    }, [&] {
        raw.exec("DROP INDEX IF EXISTS bench_raw_kunde");
        t.DeleteIndex(QStringLiteral("kunde"));
    });

    std::printf("rss: %ld MB\n", peakRssMb());
    return 0;
}
