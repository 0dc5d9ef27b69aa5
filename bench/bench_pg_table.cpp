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

constexpr int kLoadVersion = 1;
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

// The reference connection: libpq alone, with the same login.
struct Raw {
    PGconn *conn = nullptr;
    explicit Raw(const QString &database)
    {
        const QByteArray host = g_login.host.toUtf8(), port = QByteArray::number(g_login.port),
                         db = database.toUtf8(), user = g_login.user.toUtf8(), pw = g_login.password.toUtf8();
        const char *keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", nullptr};
        const char *values[] = {host.constData(), port.constData(), db.constData(), user.constData(),
                                pw.constData(), "UTF8", nullptr};
        conn = PQconnectdbParams(keys, values, 0);
        if (PQstatus(conn) != CONNECTION_OK)
            die(QStringLiteral("raw connection: ") + QString::fromUtf8(PQerrorMessage(conn)));
        PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    }
    ~Raw() { PQfinish(conn); }

    // Reads every row and every value as a reader would; gives the last row's first column
    // and the number of rows.
    qint64 rows(const QByteArray &sql, std::initializer_list<qint64> params, qint64 *lastFirst = nullptr)
    {
        std::vector<QByteArray> text;
        std::vector<const char *> values;
        for (qint64 p : params)
            text.push_back(QByteArray::number(p));
        for (const QByteArray &t : text)
            values.push_back(t.constData());
        PGresult *res = PQexecParams(conn, sql.constData(), int(values.size()), nullptr, values.data(), nullptr,
                                     nullptr, 0);
        if (PQresultStatus(res) != PGRES_TUPLES_OK)
            die(QString::fromUtf8(PQresultErrorMessage(res)));
        const int n = PQntuples(res), cols = PQnfields(res);
        size_t touched = 0;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < cols; ++c)
                touched += size_t(PQgetlength(res, r, c)) + size_t(*PQgetvalue(res, r, c));
        if (lastFirst && n > 0)
            *lastFirst = std::strtoll(PQgetvalue(res, n - 1, 0), nullptr, 10);
        PQclear(res);
        (void)touched;
        return n;
    }
    void exec(const QByteArray &sql)
    {
        PGresult *res = PQexec(conn, sql.constData());
        if (PQresultStatus(res) != PGRES_COMMAND_OK && PQresultStatus(res) != PGRES_TUPLES_OK)
            die(QString::fromUtf8(PQresultErrorMessage(res)));
        PQclear(res);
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

// One value in COPY's text form.
void copyValue(QByteArray &out, sqlite3_stmt *st, int c, FieldType type)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_NULL:
        out += "\\N";
        return;
    case SQLITE_INTEGER:
        if (type == FieldType::Boolean)
            out += sqlite3_column_int64(st, c) ? "t" : "f";
        else
            out += QByteArray::number(sqlite3_column_int64(st, c));
        return;
    case SQLITE_FLOAT:
        out += QByteArray::number(sqlite3_column_double(st, c), 'g', 17);
        return;
    default: {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
        const int n = sqlite3_column_bytes(st, c);
        for (int i = 0; i < n; ++i) {
            switch (p[i]) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += p[i]; break;
            }
        }
    }
    }
}

// Copies the complaints of the generated file to the server, unless a database of this size
// from this loader is there already.
void load(const QString &file)
{
    sqlite3 *src = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        die(QStringLiteral("cannot read ") + file);
    qint64 rows = 0;
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(src, "SELECT rows FROM rk_bench_meta", -1, &st, nullptr) != SQLITE_OK
            || sqlite3_step(st) != SQLITE_ROW)
            die(file + QStringLiteral(" is not a database made by rk_benchgen"));
        rows = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    g_database = QStringLiteral("rk_bench_%1").arg(rows);

    PgEngine probe;
    if (probe.open(g_login, g_database)) {
        QVariant have, version;
        if (probe.queryValue(QStringLiteral("SELECT rows FROM rk_bench_meta"), {}, have)
            && probe.queryValue(QStringLiteral("SELECT version FROM rk_bench_meta"), {}, version)
            && have.toLongLong() == rows && version.toInt() == kLoadVersion) {
            std::fprintf(stderr, "bench pg: %s already holds %lld complaints\n", qPrintable(g_database), rows);
            sqlite3_close_v2(src);
            return;
        }
        probe.close();
    }
    {
        PgEngine admin;
        if (!admin.open(g_login, qEnvironmentVariable("RK_PG_DB", QStringLiteral("postgres"))))
            die(admin.lastError().message);
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(admin.dialect().quote(g_database)));
        if (!admin.exec(QStringLiteral("CREATE DATABASE %1").arg(admin.dialect().quote(g_database))))
            die(admin.lastError().detail);
    }
    PgEngine e;
    if (!e.open(g_login, g_database))
        die(e.lastError().message);
    TableDef bare = *g_def;
    bare.indexes.clear(); // built after the rows: much faster
    if (!e.ensureTable(bare))
        die(e.lastError().detail);

    QList<const FieldDef *> fields;
    for (const FieldDef &f : g_def->fields)
        if (!f.calculated)
            fields << &f;
    const QByteArray cols = columns();
    const QByteArray select = "SELECT " + cols + " FROM reklamasjon ORDER BY rk_rowid";
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(src, select.constData(), -1, &st, nullptr) != SQLITE_OK)
        die(QString::fromUtf8(sqlite3_errmsg(src)));
    PGconn *conn = e.handle();
    PGresult *res = PQexec(conn, QByteArray("COPY reklamasjon (" + cols + ") FROM STDIN").constData());
    if (PQresultStatus(res) != PGRES_COPY_IN)
        die(QString::fromUtf8(PQresultErrorMessage(res)));
    PQclear(res);
    QByteArray buf;
    qint64 copied = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < fields.size() + 2; ++c) {
            if (c > 0)
                buf += '\t';
            copyValue(buf, st, c, c < 2 ? FieldType::Integer : fields[c - 2]->type);
        }
        buf += '\n';
        if (buf.size() > (1 << 20)) {
            if (PQputCopyData(conn, buf.constData(), int(buf.size())) != 1)
                die(QString::fromUtf8(PQerrorMessage(conn)));
            buf.clear();
        }
        if (++copied % 200000 == 0)
            std::fprintf(stderr, "bench pg: %lld complaints copied\n", copied);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(src);
    if ((!buf.isEmpty() && PQputCopyData(conn, buf.constData(), int(buf.size())) != 1) || PQputCopyEnd(conn, nullptr) != 1)
        die(QString::fromUtf8(PQerrorMessage(conn)));
    res = PQgetResult(conn);
    if (PQresultStatus(res) != PGRES_COMMAND_OK)
        die(QString::fromUtf8(PQresultErrorMessage(res)));
    PQclear(res);
    while ((res = PQgetResult(conn)))
        PQclear(res);
    // New rows go on after the copied ones.
    if (!e.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('reklamasjon', 'rk_rowid'), "
                               "(SELECT COALESCE(MAX(rk_rowid), 1) FROM reklamasjon))")))
        die(e.lastError().detail);
    for (const IndexDef &x : g_def->indexes)
        if (!e.addIndex(g_def->tableName, *g_def, x))
            die(e.lastError().detail);
    if (!e.exec(QStringLiteral("ANALYZE reklamasjon"))
        || !e.exec(QStringLiteral("CREATE TABLE rk_bench_meta (rows BIGINT, version INTEGER)"))
        || !e.exec(QStringLiteral("INSERT INTO rk_bench_meta VALUES (?, ?)"), {rows, kLoadVersion}))
        die(e.lastError().detail);
    std::fprintf(stderr, "bench pg: %s holds %lld complaints\n", qPrintable(g_database), copied);
}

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
    g_login.host = qEnvironmentVariable("RK_PG_HOST");
    g_login.port = qEnvironmentVariableIntValue("RK_PG_PORT");
    if (g_login.port == 0)
        g_login.port = 5432;
    g_login.user = qEnvironmentVariable("RK_PG_USER");
    g_login.password = qEnvironmentVariable("RK_PG_PASSWORD");
    g_def = FindTableDef(QStringLiteral("ReklamasjonTable"));
    if (!g_def)
        die(QStringLiteral("no layout for ReklamasjonTable"));
    load(QString::fromLocal8Bit(argv[1]));
    const QByteArray cols = columns();
    Raw raw(g_database);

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
        Raw fresh(g_database);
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
