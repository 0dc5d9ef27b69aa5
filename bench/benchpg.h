/*
 * Moves the generated complaints from their SQLite file into a PostgreSQL database and runs
 * reference statements there without the program's own engine. A benchmark fills a PgLogin from
 * the environment, passes it to loadComplaints, and opens PgRaw on the database name it gets back.
 * The column list from storedColumns is shared by the SELECT that reads the source and the COPY
 * that fills the target, so values are matched by position. A server that is not named is reported
 * as false, while errors in connecting, loading or querying go to die.
 */
#pragma once
// The PostgreSQL side of the benchmarks: the server from RK_PG_HOST, RK_PG_PORT, RK_PG_USER
// and RK_PG_PASSWORD (scripts/bench starts one), the generated complaints copied to it once,
// and a reference connection through libpq alone.
#include "benchutil.h"
#include "catalogue.h"
#include "pgengine.h"

#include <QFile>
#include <QVariantList>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace bench {

// Raised whenever the loaded database changes shape, so that an older load is made again.
constexpr int kPgLoadVersion = 2;

// False when no server is named.
inline bool pgLoginFromEnvironment(PgLogin &login)
{
    // An empty variable counts as an unset one, and login is left untouched.
    if (qEnvironmentVariableIsEmpty("RK_PG_HOST"))
        return false;
    login.host = qEnvironmentVariable("RK_PG_HOST");
    login.port = qEnvironmentVariableIntValue("RK_PG_PORT");
    // The port reads as 0 when it is unset or not a number, and then PostgreSQL's usual port is
    // used.
    if (login.port == 0)
        login.port = 5432;
    login.user = qEnvironmentVariable("RK_PG_USER");
    login.password = qEnvironmentVariable("RK_PG_PASSWORD");
    return true;
}

// The two record columns come first and the stored fields follow in layout order; the copy loop in
// loadComplaints relies on that offset of two. The quotes keep the case of the names, which
// PostgreSQL would otherwise fold to lower case.
inline QByteArray storedColumns(const TableDef &def)
{
    QStringList cols{QStringLiteral("rk_rowid"), QStringLiteral("rk_version")};
    for (const FieldDef &f : def.fields)
        if (!f.calculated)
            cols << QLatin1Char('"') + f.name + QLatin1Char('"');
    return cols.join(QStringLiteral(", ")).toUtf8();
}

// The reference connection: libpq alone, with the same login. Parameters go as text, '?'
// and '?N' in the statement as $n.
struct PgRaw {
    PGconn *conn = nullptr;
    PgRaw(const PgLogin &login, const QString &database)
    {
        // Named variables, because the pointers in values below must stay valid until the
        // connection call returns.
        const QByteArray host = login.host.toUtf8(), port = QByteArray::number(login.port), db = database.toUtf8(),
                         user = login.user.toUtf8(), pw = login.password.toUtf8();
        // Keys and values are matched by position, and the null at the end marks where the lists
        // stop.
        const char *keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", nullptr};
        const char *values[] = {host.constData(), port.constData(), db.constData(), user.constData(),
                                pw.constData(), "UTF8", nullptr};
        // The final 0 makes libpq take the database name literally and not as a connection string.
        conn = PQconnectdbParams(keys, values, 0);
        if (PQstatus(conn) != CONNECTION_OK)
            die(QStringLiteral("raw connection: ") + QString::fromUtf8(PQerrorMessage(conn)));
        // Drops the server's notices, which libpq would otherwise print to stderr among the
        // results.
        PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    }
    ~PgRaw() { PQfinish(conn); }

    // "a = ? AND b = ?" becomes "a = $1 AND b = $2", and "?12" becomes "$12". A numbered mark does
    // not advance the counter for plain ones. Each question mark is replaced, even within quotes,
    // so a statement may use it only for parameters.
    static QByteArray dollars(const QByteArray &sql)
    {
        QByteArray out;
        int next = 1;
        for (int i = 0; i < sql.size(); ++i) {
            if (sql[i] != '?') {
                out += sql[i];
                continue;
            }
            out += '$';
            if (i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
                while (i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9')
                    out += sql[++i];
            } else {
                out += QByteArray::number(next++);
            }
        }
        return out;
    }

    // Reads every row and every value as a reader would; the number of rows, and the first
    // column of the last row in last.
    qint64 rows(const QByteArray &sql, const QVariantList &params = {}, qint64 *last = nullptr)
    {
        // Holds the bytes that values points to, so it has to live until the query has returned.
        std::vector<QByteArray> text;
        std::vector<const char *> values;
        // Seventeen significant digits are enough to bring a double back exactly.
        for (const QVariant &p : params)
            text.push_back(p.metaType().id() == QMetaType::Double ? QByteArray::number(p.toDouble(), 'g', 17)
                                                                  : p.toString().toUtf8());
        for (const QByteArray &t : text)
            values.push_back(t.constData());
        // No parameter types are given, so the server infers them from the statement; the last 0
        // asks for the results as text.
        PGresult *res = PQexecParams(conn, dollars(sql).constData(), int(values.size()), nullptr, values.data(),
                                     nullptr, nullptr, 0);
        if (PQresultStatus(res) != PGRES_TUPLES_OK)
            die(QString::fromUtf8(PQresultErrorMessage(res)) + QStringLiteral(" in ") + QString::fromUtf8(sql));
        const int n = PQntuples(res), cols = PQnfields(res);
        // Adding up lengths and first bytes makes the loop really read each value. A null or empty
        // one is safe to read too, since libpq returns an empty string whose first byte is the
        // terminator.
        size_t touched = 0;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < cols; ++c)
                touched += size_t(PQgetlength(res, r, c)) + size_t(*PQgetvalue(res, r, c));
        // With no rows, last keeps what the caller put there. The first column must be an integer
        // for this to mean anything.
        if (last && n > 0)
            *last = std::strtoll(PQgetvalue(res, n - 1, 0), nullptr, 10);
        PQclear(res);
        (void)touched;
        return n;
    }
    void exec(const QByteArray &sql)
    {
        PGresult *res = PQexec(conn, sql.constData());
        // Both outcomes count as success, so a statement that returns rows can be run here as
        // well.
        if (PQresultStatus(res) != PGRES_COMMAND_OK && PQresultStatus(res) != PGRES_TUPLES_OK)
            die(QString::fromUtf8(PQresultErrorMessage(res)) + QStringLiteral(" in ") + QString::fromUtf8(sql));
        PQclear(res);
    }
};

// One value in COPY's text form.
inline void copyValue(QByteArray &out, sqlite3_stmt *st, int c, FieldType type)
{
    // Goes by the type of the stored value, since SQLite can hold different types in one column;
    // the field's type matters only for telling booleans from other integers.
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_NULL:
        // COPY's mark for NULL. A backslash in the data is doubled below, so text that happens to
        // read \N cannot be taken for it, and empty text adds nothing and stays distinct from
        // NULL.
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
        // Asked for after the text, so that it counts the UTF-8 bytes p points to.
        const int n = sqlite3_column_bytes(st, c);
        // A raw tab would end the column and a raw line break the row, so both are escaped.
        // Working byte by byte is fine for UTF-8, whose multi-byte characters contain no ASCII
        // bytes.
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

// Copies the complaints of the generated file to the server as the database rk_bench_<N>,
// unless one of this size from this loader is there already, and gives its name. After
// loading the server is left as one that has run for a while: VACUUM ANALYZE has set the
// visibility map (index-only scans) and the statistics.
inline QString loadComplaints(const PgLogin &login, const QString &file)
{
    const TableDef *def = FindTableDef(QStringLiteral("ReklamasjonTable"));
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
    // The size is part of the name, so loads of different sizes stay side by side on the server.
    const QString database = QStringLiteral("rk_bench_%1").arg(rows);
    {
        PgEngine probe;
        if (probe.open(login, database)) {
            QVariant have, version;
            if (probe.queryValue(QStringLiteral("SELECT rows FROM rk_bench_meta"), {}, have)
                && probe.queryValue(QStringLiteral("SELECT version FROM rk_bench_meta"), {}, version)
                && have.toLongLong() == rows && version.toInt() == kPgLoadVersion) {
                sqlite3_close_v2(src);
                return database;
            }
            probe.close();
        }
    }
    {
        PgEngine admin;
        // PostgreSQL cannot drop or create the database a session is connected to, so this one
        // goes to another: RK_PG_DB, or postgres when that is unset.
        if (!admin.open(login, qEnvironmentVariable("RK_PG_DB", QStringLiteral("postgres"))))
            die(admin.lastError().message);
        // FORCE ends sessions still connected to the old load, which would otherwise block the
        // drop.
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(admin.dialect().quote(database)));
        if (!admin.exec(QStringLiteral("CREATE DATABASE %1").arg(admin.dialect().quote(database))))
            die(admin.lastError().detail);
    }
    PgEngine e;
    if (!e.open(login, database))
        die(e.lastError().message);
    TableDef bare = *def;
    bare.indexes.clear(); // built after the rows: much faster
    if (!e.ensureTable(bare))
        die(e.lastError().detail);

    QList<const FieldDef *> fields;
    for (const FieldDef &f : def->fields)
        if (!f.calculated)
            fields << &f;
    // rk_rowid is copied as well, so a record has the same row number in both databases.
    const QByteArray cols = storedColumns(*def);
    const QByteArray select = "SELECT " + cols + " FROM reklamasjon ORDER BY rk_rowid";
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(src, select.constData(), -1, &st, nullptr) != SQLITE_OK)
        die(QString::fromUtf8(sqlite3_errmsg(src)));
    PGconn *conn = e.handle();
    // Runs on the engine's own connection, which can take no other statement until the copy has
    // been ended and its results read.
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
            // Columns 0 and 1 are rk_rowid and rk_version, which have no FieldDef; column 2 is
            // fields[0].
            copyValue(buf, st, c, c < 2 ? FieldType::Integer : fields[c - 2]->type);
        }
        buf += '\n';
        // Sends whole rows in blocks of just over 1 MiB, which keeps memory use flat without a
        // call for each row.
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
    // Sends what is left below the block size, then ends the copy; the null pointer means it ends
    // without an error.
    if ((!buf.isEmpty() && PQputCopyData(conn, buf.constData(), int(buf.size())) != 1) || PQputCopyEnd(conn, nullptr) != 1)
        die(QString::fromUtf8(PQerrorMessage(conn)));
    // The server's verdict on the copied rows arrives here, so a value it refuses shows up now and
    // not when it was sent.
    res = PQgetResult(conn);
    if (PQresultStatus(res) != PGRES_COMMAND_OK)
        die(QString::fromUtf8(PQresultErrorMessage(res)));
    PQclear(res);
    // libpq accepts the next command only after PQgetResult has returned null.
    while ((res = PQgetResult(conn)))
        PQclear(res);
    // New rows go on after the copied ones.
    if (!e.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('reklamasjon', 'rk_rowid'), "
                               "(SELECT COALESCE(MAX(rk_rowid), 1) FROM reklamasjon))")))
        die(e.lastError().detail);
    for (const IndexDef &x : def->indexes)
        if (!e.addIndex(def->tableName, *def, x))
            die(e.lastError().detail);
    // VACUUM cannot run inside a transaction, so this takes place outside one. The meta row comes
    // last: a load that fails earlier has no matching row, and the next run drops it and starts
    // again.
    if (!e.exec(QStringLiteral("VACUUM ANALYZE reklamasjon"))
        || !e.exec(QStringLiteral("CREATE TABLE rk_bench_meta (rows BIGINT, version INTEGER)"))
        || !e.exec(QStringLiteral("INSERT INTO rk_bench_meta VALUES (?, ?)"), {rows, kPgLoadVersion}))
        die(e.lastError().detail);
    std::fprintf(stderr, "bench pg: %s holds %lld complaints\n", qPrintable(database), copied);
    return database;
}

} // namespace bench
