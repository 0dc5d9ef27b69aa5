// Times the status summary on a database made by rk_benchgen, on SQLite and (when scripts/bench
// has started a server) on PostgreSQL: the window's count of one year, all complaints and
// under the list's filter, and the earliest year its year box starts at, each against the
// statement a good engineer would write for the same figures, on the same database with the
// indexes the program creates, in the same run:
//
//   [pg ]status summary NAME: program X ms, raw Y ms, ratio Z
//   rss: N MB
//
//   rk_bench_status FILE
//
// The program side is the real window: the count, the grid and the chart filled.
#include "benchpg.h"
#include "benchutil.h"
#include "catalogue.h"
#include "datawindows.h"
#include "pgengine.h"
#include "sqliteengine.h"
#include "statuschart.h"
#include "table.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "treklstatusform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

using bench::die;
using bench::timeMs;

QByteArray g_prefix;   // "" on SQLite, "pg " on PostgreSQL
constexpr int kYear = 2015;

void measure(const char *name, int rounds, const std::function<void()> &program, const std::function<void()> &raw)
{
    if (!bench::lineSelected(g_prefix + name))
        return;
    bench::printLine(g_prefix + name, bench::timeInTurns(rounds, program, raw));
}

// The reference: the engine's own client library and nothing of ours. rows() reads every
// value of every row and gives their integer sum as a check on the answer.
struct RawDb {
    virtual ~RawDb() = default;
    virtual qint64 sum(const QByteArray &sql) = 0;
};

struct SqliteRaw : RawDb {
    sqlite3 *db = nullptr;
    explicit SqliteRaw(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            die(QStringLiteral("raw open"));
    }
    ~SqliteRaw() override { sqlite3_close_v2(db); }
    qint64 sum(const QByteArray &sql) override
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            die(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" in ") + QString::fromUtf8(sql));
        qint64 total = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                total += sqlite3_column_int64(st, c);
        sqlite3_finalize(st);
        return total;
    }
};

struct PgRawDb : RawDb {
    bench::PgRaw pg;
    PgRawDb(const PgLogin &login, const QString &database) : pg(login, database) {}
    qint64 sum(const QByteArray &sql) override
    {
        PGresult *res = PQexec(pg.conn, sql.constData());
        if (PQresultStatus(res) != PGRES_TUPLES_OK)
            die(QString::fromUtf8(PQresultErrorMessage(res)) + QStringLiteral(" in ") + QString::fromUtf8(sql));
        qint64 total = 0;
        for (int r = 0; r < PQntuples(res); ++r)
            for (int c = 0; c < PQnfields(res); ++c)
                total += std::strtoll(PQgetvalue(res, r, c), nullptr, 10);
        PQclear(res);
        return total;
    }
};

// The same integers the raw statement reads, from the window's counts: month, code and count
// of each group, so that a wrong count shows as a difference.
qint64 sumOfGroups(const TReklStatusForm &form, const QList<int> &codes)
{
    qint64 total = 0;
    const StatusCounts &c = form.Counts();
    for (int m = 0; m < StatusCounts::Months; ++m) {
        const qint64 byCode[] = {c.cells[m][1], c.cells[m][2], c.cells[m][4], c.cells[m][5], c.Other(m)};
        const int code[] = {1, 3, 5, 10, 100};
        for (int i = 0; i < 5; ++i)
            if (byCode[i] > 0 && codes.contains(code[i]))
                total += (m + 1) + code[i] + byCode[i];
    }
    return total;
}

void run(DbEngine &engine, RawDb &raw, bool pg)
{
    const TableDef &def = *FindTableDef(QStringLiteral("ReklamasjonTable"));
    // The summary's index, built once as the list builds it on a register that predates it.
    QList<IndexDef> missing;
    engine.missingLaterIndexes(def, missing);
    if (!missing.isEmpty()) {
        const double ms = timeMs([&] {
            if (!engine.buildLaterIndexes(def))
                die(engine.lastError().message + QLatin1Char(' ') + engine.lastError().detail);
        });
        std::printf("%sstatus summary index build: %.1f s for %lld indexes\n", g_prefix.constData(), ms / 1000.0,
                    qlonglong(missing.size()));
        if (pg)
            engine.exec(QStringLiteral("VACUUM ANALYZE reklamasjon"));
    }

    TDataFiler data;
    data.SetEngineForAll(&engine);
    Table &t = *data.ReklamasjonTable;
    if (!TableOpen(t))
        die(QStringLiteral("cannot open the complaints"));
    if (!TableFilter(t, QStringLiteral("aktiv<5")))
        die(QStringLiteral("cannot filter the complaints"));
    TReklStatusForm form(nullptr, &data);
    form.show();
    QApplication::processEvents();
    form.DatoCombo->setCurrentText(QString::number(kYear));
    if (form.DatoCombo->currentText() != QString::number(kYear))
        die(QStringLiteral("the year box does not offer %1").arg(kYear));

    const QByteArray month = pg ? "EXTRACT(MONTH FROM varseldato)" : "substr(varseldato, 6, 2)";
    const QByteArray range = "varseldato >= '2015-01-01' AND varseldato < '2016-01-01'";
    for (const bool filtered : {false, true}) {
        form.FilterValg->setChecked(filtered);
        const QByteArray sql = "SELECT " + month + ", aktiv, COUNT(*) FROM reklamasjon WHERE " + range
            + (filtered ? " AND aktiv < 5" : "") + " GROUP BY 1, 2";
        qint64 rawSum = 0;
        measure(filtered ? "status summary 2015, list filter aktiv<5" : "status summary 2015, all complaints", 9,
                [&] { form.SummerStatus(); }, [&] { rawSum = raw.sum(sql); });
        const QList<int> codes = filtered ? QList<int>{1, 3} : QList<int>{1, 3, 5, 10, 100};
        if (sumOfGroups(form, codes) != rawSum)
            die(QStringLiteral("the window's counts differ from the raw statement's"));
    }
    int earliest = 0;
    qint64 rawYear = 0;
    measure("status summary earliest year", 9, [&] { EarliestComplaintYear(t, earliest); },
            [&] { rawYear = raw.sum(pg ? "SELECT EXTRACT(YEAR FROM MIN(varseldato)) FROM reklamasjon"
                                       : "SELECT substr(MIN(varseldato), 1, 4) FROM reklamasjon"); });
    if (earliest != rawYear)
        die(QStringLiteral("earliest year %1, raw %2").arg(earliest).arg(rawYear));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallDataWindows();
    if (argc != 2)
        die(QStringLiteral("usage: rk_bench_status FILE"));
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
