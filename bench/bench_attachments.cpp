// Times what the files, the change history and the deadlines add, on a database made by
// rk_benchgen and (when scripts/bench has started a server) on PostgreSQL: opening a record
// with its attachment list and history, the list's filter "Over fristen", the reminder after
// the login and a post with its history row, each against the statement a good engineer would
// write for the same answer, with the indexes the program creates, in the same run:
//
//   [pg ]attachments|history|deadline NAME: program X ms, raw Y ms, ratio Z
//   rss: N MB
//
//   rk_bench_attachments FILE
//
// The first run fills the program's own tables of the file (and of the server's copy) once:
// a deadline for every complaint 14 days after its date, a small file for every fifth
// complaint (200 000 at a million) and five history rows for every complaint (5 000 000).
// Named so that scripts/bench runs it before the list benchmark, which then reads the
// deadline column beside every row as the program does.
#include "attachmentstore.h"
#include "benchpg.h"
#include "benchutil.h"
#include "catalogue.h"
#include "complaintdeadline.h"
#include "complainthistory.h"
#include "complaintsidetables.h"
#include "datawindows.h"
#include "pgengine.h"
#include "settings.h"
#include "sqliteengine.h"
#include "table.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "tsporingpanel.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

using bench::die;
using bench::timeMs;

QByteArray g_prefix; // "" on SQLite, "pg " on PostgreSQL

void measure(const char *name, int rounds, const std::function<void()> &program, const std::function<void()> &raw,
             const std::function<void()> &between = {})
{
    if (!bench::lineSelected(g_prefix + name))
        return;
    bench::printLine(g_prefix + name, bench::timeInTurns(rounds, program, raw, between));
}

// The reference: the engine's client library alone. rows() steps through every row and every
// value and gives the number of rows.
struct RawDb {
    virtual ~RawDb() = default;
    virtual qint64 rows(const QByteArray &sql, const QVariantList &params = {}) = 0;
    virtual void exec(const QByteArray &sql) = 0;
};

struct SqliteRaw : RawDb {
    sqlite3 *db = nullptr;
    explicit SqliteRaw(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            die(QStringLiteral("raw open"));
        sqlite3_busy_timeout(db, 5000);
        SqliteEngine::registerCollations(db);
        // As the program's connection writes: the file is in WAL mode already.
        exec("PRAGMA synchronous=NORMAL");
    }
    ~SqliteRaw() override { sqlite3_close_v2(db); }
    qint64 rows(const QByteArray &sql, const QVariantList &params = {}) override
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            die(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" in ") + QString::fromUtf8(sql));
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params[i];
            if (v.metaType().id() == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            }
        }
        qint64 n = 0;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++n;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    (void)sqlite3_column_text(st, c);
                else if (sqlite3_column_type(st, c) == SQLITE_BLOB)
                    (void)sqlite3_column_blob(st, c);
        }
        if (rc != SQLITE_DONE)
            die(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" in ") + QString::fromUtf8(sql));
        sqlite3_finalize(st);
        return n;
    }
    void exec(const QByteArray &sql) override
    {
        char *err = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK)
            die(QString::fromUtf8(err ? err : "?") + QStringLiteral(" in ") + QString::fromUtf8(sql));
    }
};

struct PgRawDb : RawDb {
    bench::PgRaw pg;
    PgRawDb(const PgLogin &login, const QString &database) : pg(login, database) {}
    qint64 rows(const QByteArray &sql, const QVariantList &params = {}) override { return pg.rows(sql, params); }
    void exec(const QByteArray &sql) override { pg.exec(sql); }
};

qint64 count(DbEngine &e, const QString &table)
{
    QVariant v;
    if (!e.queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, v))
        die(e.lastError().message + QLatin1Char(' ') + e.lastError().detail);
    return v.toLongLong();
}

void run(DbEngine &e, RawDb &raw, bool pg)
{
    if (!EnsureComplaintSideTables(e))
        die(e.lastError().message + QLatin1Char(' ') + e.lastError().detail);
    const qint64 complaints = count(e, QStringLiteral("reklamasjon"));
    // A register made before the complaint layout's newest indexes gets them as the program
    // builds them once (the reminder reads through the one led by saksbehandler).
    {
        const TableDef &def = *FindTableDef(QStringLiteral("ReklamasjonTable"));
        QList<IndexDef> missing;
        e.missingLaterIndexes(def, missing);
        if (!missing.isEmpty()) {
            const double ms = timeMs([&] {
                if (!e.buildLaterIndexes(def))
                    die(e.lastError().message + QLatin1Char(' ') + e.lastError().detail);
                if (pg)
                    e.exec(QStringLiteral("VACUUM ANALYZE reklamasjon"));
            });
            std::printf("%slater indexes built: %.1f s for %lld indexes\n", g_prefix.constData(), ms / 1000.0,
                        qlonglong(missing.size()));
        }
    }
    if (count(e, QStringLiteral("rk_historikk")) == 0) {
        const double ms = timeMs([&] {
            const QByteArray deadline = pg ? "(varseldato + interval '14 days')::date" : "date(varseldato, '+14 days')";
            const QByteArray five = pg ? "generate_series(0, 4) AS k(k)"
                                       : "(SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 "
                                         "UNION ALL SELECT 4) AS k";
            const QByteArray blob = pg ? "decode(repeat(md5(id::text), 64), 'hex')" : "randomblob(1024)";
            raw.exec("BEGIN");
            raw.exec("INSERT INTO rk_frist (id, frist) SELECT id, " + deadline + " FROM reklamasjon");
            raw.exec("INSERT INTO rk_vedlegg (id, filnavn, filtype, storrelse, sha256, lagtinnav, lagtinn, innhold) "
                     "SELECT id, 'bilde' || id || '.jpg', 'image/jpeg', 1024, "
                     "'0000000000000000000000000000000000000000000000000000000000000000', saksbehandler, varseldato, "
                     + blob + " FROM reklamasjon WHERE id % 5 = 0");
            raw.exec("INSERT INTO rk_historikk (id, hendelse, felt, gammel, ny, bruker, tidspunkt) "
                     "SELECT id, CASE WHEN k = 0 THEN 'Ny' ELSE 'Endret' END, CASE WHEN k = 0 THEN NULL WHEN k = 4 "
                     "THEN 'aktiv' ELSE 'beskrivelse' END, CASE WHEN k = 0 THEN NULL ELSE 'før ' || k END, "
                     "CASE WHEN k = 0 THEN NULL ELSE 'etter ' || k END, saksbehandler, varseldato FROM reklamasjon, "
                     + five);
            raw.exec("COMMIT");
            raw.exec(pg ? "VACUUM ANALYZE rk_frist" : "ANALYZE");
            if (pg) {
                raw.exec("VACUUM ANALYZE rk_vedlegg");
                raw.exec("VACUUM ANALYZE rk_historikk");
            }
        });
        std::printf("%sattachments, history and deadlines filled: %.1f s for %lld deadlines, %lld files, %lld history "
                    "rows\n",
                    g_prefix.constData(), ms / 1000.0, count(e, "rk_frist"), count(e, "rk_vedlegg"),
                    count(e, "rk_historikk"));
    }

    TDataFiler data;
    data.SetEngineForAll(&e);
    Table &t = *data.ReklamasjonTable;
    if (!TableOpen(t) || !TableFilter(t, QStringLiteral("aktiv<5")))
        die(QStringLiteral("cannot open the complaints"));

    // One record near the middle with a file: the panel's reads and fill on a move to it.
    const int id = int(complaints / 2) / 5 * 5;
    TSporingPanel panel;
    panel.SetData(&data);
    if (!t.SetFiltered(false) || !t.SetIndexName(QStringLiteral("id")))
        die(QStringLiteral("cannot order by number"));
    QByteArray cols;
    for (const QByteArray &c : bench::storedColumns(t.Def()).split(','))
        cols += (cols.isEmpty() ? "r." : ", r.") + c.trimmed();
    if (!t.FindKey({id}))
        die(QStringLiteral("no complaint %1").arg(id));
    // The record itself is the cursor's (the list benchmark's lines); this is what comes with it.
    measure("attachments and history of the current record", 9, [&] {
        panel.Refresh();
        if (panel.VedleggListe->topLevelItemCount() != 1 || panel.HistorikkListe->topLevelItemCount() != 5)
            die(QStringLiteral("the panel shows %1 files and %2 history rows")
                    .arg(panel.VedleggListe->topLevelItemCount())
                    .arg(panel.HistorikkListe->topLevelItemCount()));
    }, [&] {
        raw.rows("SELECT rk_rowid, filnavn, filtype, storrelse, sha256, lagtinnav, lagtinn, miniatyr FROM rk_vedlegg "
                 "WHERE id = ? ORDER BY rk_rowid", {id});
        raw.rows("SELECT rk_rowid, hendelse, felt, gammel, ny, bruker, tidspunkt FROM rk_historikk WHERE id = ? "
                 "ORDER BY rk_rowid DESC", {id});
    });
    // The same reads without the window: what the data layer adds to the raw statements.
    measure("attachments and history reads of the current record", 9, [&] {
        QList<AttachmentInfo> files;
        QList<HistoryEntry> history;
        if (!AttachmentStore(e).List(id, files) || !ComplaintHistory::Read(e, id, history) || files.size() != 1
            || history.size() != 5)
            die(QStringLiteral("the reads give %1 files and %2 history rows").arg(files.size()).arg(history.size()));
    }, [&] {
        raw.rows("SELECT rk_rowid, filnavn, filtype, storrelse, sha256, lagtinnav, lagtinn, miniatyr FROM rk_vedlegg "
                 "WHERE id = ? ORDER BY rk_rowid", {id});
        raw.rows("SELECT rk_rowid, hendelse, felt, gammel, ny, bruker, tidspunkt FROM rk_historikk WHERE id = ? "
                 "ORDER BY rk_rowid DESC", {id});
    });
    t.SetIndexName(QString());
    t.SetFiltered(true);

    // The filter "Over fristen" from "aktiv<5": the count and the first screen.
    const QDate today = QDate::currentDate();
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    qint64 shown = 0;
    measure("deadline filter Over fristen", 5, [&] {
        if (!TableFilter(t, ComplaintDeadline::OverdueFilter(today)))
            die(QStringLiteral("cannot filter"));
        shown = t.RecordCount();
        QList<QVariantList> rows;
        t.ReadRows(1, 30, rows);
    }, [&] {
        // From the open complaints (the index on aktiv) to their deadlines: nearly every
        // deadline has passed, so the other way round reads them all. SQLite keeps to that
        // order only when told (CROSS JOIN); PostgreSQL finds it itself.
        const QByteArray join = pg ? "JOIN rk_frist f ON f.id = r.id WHERE" : "CROSS JOIN rk_frist f WHERE f.id = r.id AND";
        raw.rows("SELECT COUNT(*) FROM reklamasjon r " + join + " r.aktiv < 5 AND f.frist < ?", {todayText});
        raw.rows("SELECT " + cols + ", f.frist FROM reklamasjon r " + join + " r.aktiv < 5 AND f.frist < ? "
                 "ORDER BY r.rk_rowid LIMIT 30", {todayText});
    }, [&] { TableFilter(t, QStringLiteral("aktiv<5")); });
    std::printf("%sdeadline filter Over fristen: %lld complaints\n", g_prefix.constData(), shown);

    // The reminder of the case handler with the most open complaints, on a day when a handful
    // of them fall due: the reminder window's read.
    QVariant handler, day;
    e.queryValue(QStringLiteral("SELECT saksbehandler FROM reklamasjon WHERE aktiv < 5 GROUP BY saksbehandler "
                                "ORDER BY COUNT(*) DESC LIMIT 1"), {}, handler);
    e.queryValue(QStringLiteral("SELECT MAX(frist) FROM rk_frist"), {}, day);
    const QDate due = e.dialect().fromDb(day, FieldType::Date).toDate().addDays(-30);
    QList<DeadlineReminder> reminders;
    qint64 rawRows = 0;
    measure("deadline reminder", 9, [&] {
        if (!ComplaintDeadline::Reminders(e, handler.toString(), due, reminders))
            die(e.lastError().message);
    }, [&] {
        // The best order on SQLite is from the handler's complaints to their deadlines, which
        // its planner takes only when told (CROSS JOIN); PostgreSQL finds it itself. The
        // handler in the collation of the index led by saksbehandler, so that it is used.
        rawRows = raw.rows("SELECT r.id, r.varseldato, f.frist, r.kunde, r.aktiv FROM reklamasjon r "
                           + QByteArray(pg ? "JOIN rk_frist f ON f.id = r.id WHERE" : "CROSS JOIN rk_frist f WHERE f.id = r.id AND")
                           + " f.frist <= ? AND r.aktiv < 5 AND r.saksbehandler COLLATE rk_nb = ? ORDER BY f.frist, r.id",
                           {due.addDays(ComplaintDeadline::ReminderDays).toString(QStringLiteral("yyyy-MM-dd")),
                            handler.toString()});
    });
    if (rawRows != reminders.size())
        die(QStringLiteral("the reminder lists %1, raw %2").arg(reminders.size()).arg(rawRows));
    std::printf("%sdeadline reminder: %lld complaints of %s\n", g_prefix.constData(), qlonglong(reminders.size()),
                qPrintable(handler.toString()));

    // One changed field stored with its history row in one unit of work.
    // Another complaint than the one above, whose history is counted there.
    const int posted = id + 2;
    if (!t.SetFiltered(false) || !t.SetIndexName(QStringLiteral("id")) || !t.FindKey({posted}))
        die(QStringLiteral("no complaint %1").arg(posted));
    int round = 0;
    QVariant rid;
    e.queryValue(QStringLiteral("SELECT rk_rowid FROM reklamasjon WHERE id = ?"), {posted}, rid);
    measure("history post of one change", 9, [&] {
        if (!t.Edit())
            die(t.LastError().message);
        data.ReklamasjonTablekunde->SetAsString(QStringLiteral("Kunde %1").arg(++round));
        if (!t.Post())
            die(t.LastError().message);
    }, [&] {
        raw.exec("BEGIN");
        raw.rows("UPDATE reklamasjon SET kunde = ?, rk_version = rk_version + 1 WHERE rk_rowid = ? RETURNING rk_rowid",
                 {QStringLiteral("Rå %1").arg(round), rid.toLongLong()});
        raw.rows("INSERT INTO rk_historikk (id, hendelse, felt, gammel, ny, bruker, tidspunkt) VALUES "
                 "(?, 'Endret', 'kunde', ?, ?, 'BENCH', ?) RETURNING rk_rowid",
                 {posted, QStringLiteral("Kunde %1").arg(round), QStringLiteral("Rå %1").arg(round), todayText});
        raw.exec("COMMIT");
    }, [&] { t.Refresh(); });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallDataWindows();
    if (argc != 2)
        die(QStringLiteral("usage: rk_bench_attachments FILE"));
    SetCurrentUserName(QStringLiteral("BENCH"));
    const QString path = QString::fromLocal8Bit(argv[1]);
    {
        SqliteEngine e;
        if (!e.open(path, false))
            die(e.lastError().message);
        SqliteRaw raw(path);
        run(e, raw, false);
    }
    PgLogin login;
    if (!bench::pgLoginFromEnvironment(login)) {
        std::printf("pg: skipped, no PostgreSQL server (RK_PG_HOST is not set)\n");
    } else {
        const QString database = bench::loadComplaints(login, path);
        g_prefix = "pg ";
        PgEngine e;
        if (!e.open(login, database))
            die(e.lastError().message);
        PgRawDb raw(login, database);
        run(e, raw, true);
        g_prefix.clear();
    }
    std::printf("rss: %ld MB\n", bench::peakRssMb());
    return 0;
}
