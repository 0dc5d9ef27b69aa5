// Times the complaint list in the main window on a database made by rk_benchgen, on SQLite
// and (when scripts/bench has started a server) on PostgreSQL, against the best raw
// statements for the same answer, in the same run, and prints the ratio:
//
//   [pg ]NAME: program X ms, raw Y ms, ratio Z
//   index size: N MB (memo text M MB)
//   rss: N MB
//
//   rk_bench_list FILE
//
// RK_BENCH_LINES (a regular expression) runs only the lines it names, RK_BENCH_ROUNDS sets
// their rounds and RK_BENCH_TRACE=1 lists the program's SQLite statements: for profiling.
//
// The raw side is written here, not taken from the program: the statement a good engineer
// would write for the answer, on a copy of the database of its own (FILE-raw.db, and
// rk_bench_<N>_raw on the server) that carries the indexes those statements want, so that
// the program's statements never profit from an index the program does not make.
//
// The window runs on the offscreen platform. The first run builds the text search's index
// and the number search's indexes in the file (once, minutes at a million complaints).
#include "benchpg.h"
#include "datawindows.h"
#include "benchutil.h"
#include "catalogue.h"
#include "complaintsearch.h"
#include "dataflags.h"
#include "settings.h"
#include "dbengine.h"
#include "dbgrid.h"
#include "dbnavigator.h"
#include "pgengine.h"
#include "sqliteengine.h"
#include "table.h"
#include "tdatafiler.h"
#include "textindex.h"
#include "treklamasjonform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::die;
using bench::peakRssMb;
using bench::timeMs;

QString g_path;
QByteArray g_prefix;   // "" on SQLite, "pg " on PostgreSQL

// Whether RK_BENCH_LINES selects the line NAME of the engine being measured.
bool selected(const QByteArray &name)
{
    return bench::lineSelected(g_prefix + name);
}

// RK_BENCH_TRACE=1 writes every statement the program runs on SQLite, with its time, to
// standard error while a line is timed: where a step's time goes.
bool g_tracing = false;
int traceStatement(unsigned, void *, void *stmt, void *ns)
{
    if (g_tracing) {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        std::fprintf(stderr, "  %8.3f ms  %s\n", double(*static_cast<sqlite3_int64 *>(ns)) / 1e6, sql ? sql : "?");
        sqlite3_free(sql);
    }
    return 0;
}

// Runs raw and program alternately and compares the medians. The window is painted between
// the rounds, not within them: painting is timed on its own.
void measure(const char *name, int rounds, const std::function<void()> &program, const std::function<void()> &raw,
             const std::function<void()> &between = {})
{
    // RK_BENCH_LINES runs only the lines it matches, for profiling one.
    if (!selected(name))
        return;
    static const bool trace = !qEnvironmentVariableIsEmpty("RK_BENCH_TRACE");
    // RK_BENCH_ROUNDS sets the rounds of every line, for a profiler to see more of one.
    if (const int n = qEnvironmentVariableIntValue("RK_BENCH_ROUNDS"); n > 0)
        rounds = n;
    std::vector<double> p, r;
    for (int i = 0; i < rounds; ++i) {
        if (between)
            between();
        r.push_back(timeMs(raw));
        if (between)
            between();
        if (trace)
            std::fprintf(stderr, "%s%s, program round %d:\n", g_prefix.constData(), name, i + 1);
        g_tracing = trace;
        p.push_back(timeMs(program));
        g_tracing = false;
    }
    bench::printLine(g_prefix + name, {bench::median(p), bench::median(r)});
}

// A reference connection.
struct RawDb {
    virtual ~RawDb() = default;
    // Steps through the rows, reading every column; the number of rows and the first column
    // of the last one.
    virtual qint64 rows(const QByteArray &sql, const QVariantList &params = {}, qint64 *last = nullptr) = 0;
    virtual void exec(const QByteArray &sql) = 0;
};

// The sqlite3 C API and nothing of ours but the collations and the upper-casing the indexes
// are built with.
struct SqliteRaw : RawDb {
    sqlite3 *db = nullptr;
    explicit SqliteRaw(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            die(QStringLiteral("raw open"));
        SqliteEngine::registerCollations(db);
    }
    ~SqliteRaw() override { sqlite3_close_v2(db); }
    qint64 rows(const QByteArray &sql, const QVariantList &params = {}, qint64 *last = nullptr) override
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            die(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" in ") + QString::fromUtf8(sql));
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params[i];
            if (v.metaType().id() == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else if (v.metaType().id() == QMetaType::Double) {
                sqlite3_bind_double(st, i + 1, v.toDouble());
            } else {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            }
        }
        qint64 n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++n;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    (void)sqlite3_column_text(st, c);
            if (last)
                *last = sqlite3_column_int64(st, 0);
        }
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
    qint64 rows(const QByteArray &sql, const QVariantList &params = {}, qint64 *last = nullptr) override
    {
        return pg.rows(sql, params, last);
    }
    void exec(const QByteArray &sql) override { pg.exec(sql); }
};

// One engine's run: the program's connection and the reference's.
struct Side {
    bool pg = false;
    std::function<std::unique_ptr<DbEngine>()> engine;
    std::function<std::unique_ptr<RawDb>()> raw;
};

QByteArray allColumns()
{
    return bench::storedColumns(*FindTableDef(QStringLiteral("ReklamasjonTable")));
}

// Lets the window lay out and paint what it shows now.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Reads what the grid shows now, through its model, as painting would (without painting).
void readVisibleRows(DBGrid *grid)
{
    QAbstractItemModel *m = grid->model();
    const int first = qMax(0, grid->rowAt(0));
    int last = grid->rowAt(grid->viewport()->height() - 1);
    if (last < 0)
        last = m->rowCount() - 1;
    for (int r = first; r <= last && r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            for (int role : {int(Qt::DisplayRole), int(Qt::ForegroundRole)})
                (void)m->data(m->index(r, c), role);
}

// The window on its own data module and connection, shown and filled.
struct ListWindow {
    std::unique_ptr<DbEngine> engine;
    std::unique_ptr<TDataFiler> data;
    std::unique_ptr<TReklamasjonform> form;
    explicit ListWindow(const Side &side)
    {
        engine = side.engine();
        data = std::make_unique<TDataFiler>();
        data->SetEngineForAll(engine.get());
        form = std::make_unique<TReklamasjonform>(nullptr, data.get());
        form->resize(750, 477);
        form->show();
        settle();
        if (!data->ReklamasjonTable->Active())
            die(QStringLiteral("the list did not open its table"));
    }
    ~ListWindow()
    {
        form.reset();
        data.reset();
    }
    Table &table() { return *data->ReklamasjonTable; }
};

// The program's one-off preparation on its own database: the substring index and the number
// search's indexes, and the index a title click on "kunde" makes.
void prepareProgram(const Side &side)
{
    std::unique_ptr<DbEngine> e = side.engine();
    if (ComplaintTextIndexState(*e) != TextIndexState::Ready) {
        QString why;
        const double ms = timeMs([&] {
            if (!BuildComplaintTextIndex(*e, {}, &why))
                die(why);
        });
        std::printf("%stext index build: %.1f s\n", g_prefix.constData(), ms / 1000.0);
    }
    // The list's own indexes, built once on a register that predates them: taken away and
    // built again each run, so that the time is a figure of every run.
    // Left as they are when RK_BENCH_LINES leaves the line out.
    const TableDef &def = *FindTableDef(QStringLiteral("ReklamasjonTable"));
    for (const IndexDef &x : def.indexes)
        if (x.buildLater && selected("list index build"))
            e->dropIndex(def.tableName, x.name);
    QList<IndexDef> missing;
    e->missingLaterIndexes(def, missing);
    const double buildMs = timeMs([&] {
        if (!e->buildLaterIndexes(def))
            die(e->lastError().message + QLatin1Char(' ') + e->lastError().detail);
    });
    if (selected("list index build"))
        std::printf("%slist index build: %.1f s for %lld indexes\n", g_prefix.constData(), buildMs / 1000.0,
                    qlonglong(missing.size()));
    if (side.pg)
        e->exec(QStringLiteral("VACUUM ANALYZE reklamasjon"));
    Table t(def);
    t.SetEngine(e.get());
    if (!t.Open())
        die(t.LastError().message);
    QString why;
    if (!EnsureNumberSearchIndexes(t, &why) || (!t.HasIndex(QStringLiteral("kunde")) && !t.AddIndex(QStringLiteral("kunde"), QStringLiteral("kunde"))))
        die(why + t.LastError().message);
    if (!side.pg) {
        QVariant text;
        QStringList lengths;
        for (const QString &f : ComplaintMemoFields())
            lengths << QStringLiteral("COALESCE(SUM(LENGTH(CAST(\"%1\" AS BLOB))), 0)").arg(f);
        e->queryValue(QStringLiteral("SELECT ") + lengths.join(QStringLiteral(" + ")) + QStringLiteral(" FROM reklamasjon"), {}, text);
        std::printf("index size: %.0f MB (memo text %.0f MB)\n", double(ComplaintTextIndexBytes(*e)) / 1048576.0,
                    text.toDouble() / 1048576.0);
    }
    std::fflush(stdout);
}

// The indexes the raw statements want, on the reference's own copy: the filter column (with
// the row order after it), the filter column then the customer in Norwegian order for
// counting places in that order, and the customer order itself for reading it.
void prepareRaw(RawDb &raw, bool pg)
{
    if (pg) {
        raw.exec("CREATE INDEX IF NOT EXISTS raw_aktiv ON reklamasjon (aktiv, rk_rowid)");
        raw.exec("CREATE INDEX IF NOT EXISTS raw_aktiv_kunde ON reklamasjon (aktiv, kunde COLLATE rk_nb, rk_rowid)");
        raw.exec("CREATE INDEX IF NOT EXISTS raw_kunde ON reklamasjon (kunde COLLATE rk_nb, rk_rowid)");
        raw.exec("VACUUM ANALYZE reklamasjon");
    } else {
        raw.exec("CREATE INDEX IF NOT EXISTS raw_aktiv ON reklamasjon (aktiv)");
        raw.exec("CREATE INDEX IF NOT EXISTS raw_aktiv_kunde ON reklamasjon (aktiv, kunde COLLATE rk_nb)");
        raw.exec("CREATE INDEX IF NOT EXISTS raw_kunde ON reklamasjon (kunde COLLATE rk_nb)");
    }
}

// Every trigram of an upper-cased text, for an FTS5 trigram MATCH.
QString allTrigrams(const QString &upper)
{
    const QList<uint> c = upper.toUcs4();
    QStringList grams;
    for (int i = 0; i + 3 <= c.size(); ++i)
        grams << QLatin1Char('"') + QString::fromUcs4(reinterpret_cast<const char32_t *>(c.constData() + i), 3) + QLatin1Char('"');
    grams.removeDuplicates();
    return grams.join(QStringLiteral(" AND "));
}

void runList(const Side &side)
{
    const QByteArray cols = allColumns();
    const bool pg = side.pg;
    std::unique_ptr<RawDb> rawPtr = side.raw();
    RawDb &raw = *rawPtr;
    const QByteArray screen = "30";   // rows a grid of the designed size shows, and a little more
    // SQLite has no statistics: a range on the filter column is kept off its index where the
    // row order should lead; PostgreSQL's planner weighs that itself.
    const QByteArray plus = pg ? "" : "+";
    const QByteArray nulls = pg ? " NULLS FIRST" : "";

    // The list opened and filled: on SQLite the program started with "-autologon" in this
    // process (the settings store on a folder tree of its own whose alias "Verkstua" is the
    // benchmark's database, the data module's login decision and connection with the opening
    // of every table group, the main window with its table); on PostgreSQL a new connection,
    // the data module on it and the main window shown.
    auto rawStart = [&] {
        std::unique_ptr<RawDb> fresh = side.raw();
        fresh->rows("SELECT COUNT(*) FROM reklamasjon WHERE aktiv < 5");
        fresh->rows("SELECT " + cols + " FROM reklamasjon WHERE " + plus + "aktiv < 5 ORDER BY rk_rowid LIMIT " + screen);
    };
    if (!pg) {
        // Beside the database, so that the alias can be a hard link to it.
        QTemporaryDir appdata(QFileInfo(g_path).absolutePath() + QStringLiteral("/rk_bench_appdata-XXXXXX"));
        if (!appdata.isValid())
            die(QStringLiteral("no temporary folder"));
        const QString aliasFolder = appdata.filePath(QStringLiteral("Varnholt/data/ff2"));
        QDir().mkpath(aliasFolder);
        const QString alias = aliasFolder + QStringLiteral("/Verkstua.ff2");
        if (::link(QFile::encodeName(g_path).constData(), QFile::encodeName(alias).constData()) != 0
            && !QFile::link(QFileInfo(g_path).absoluteFilePath(), alias))
            die(QStringLiteral("cannot link the database into the alias folder"));
        qputenv("APPDATA", QFile::encodeName(appdata.path()));
        SettingsStartup(QStringList{QStringLiteral("reklamasjon"), QStringLiteral("-autologon")});
        measure("program start -autologon", 5, [&] {
            // The one data module of the program, as the start-up makes it.
            DataFiler = nullptr;
            TDataFiler data;
            data.ParamStr = QStringList{QStringLiteral("reklamasjon"), QStringLiteral("-autologon")};
            data.DataFilerCreate();
            if (ProgramEnding())
                die(QStringLiteral("the start-up stopped"));
            TReklamasjonform form(nullptr, &data);
            form.resize(750, 477);
            form.show();
            settle();
            if (!data.ReklamasjonTable->Active() || data.ReklamasjonTable->RecordCount() == 0)
                die(QStringLiteral("the list is empty: %1").arg(data.ReklamasjonTable->LastError().message));
            data.DataFilerDestroy();
        }, rawStart);
    } else {
        measure("open list", 5, [&] {
            ListWindow w(side);
            if (w.table().RecordCount() == 0)
                die(QStringLiteral("the list is empty"));
        }, rawStart);
    }

    ListWindow w(side);
    Table &t = w.table();

    // Each status filter, from another one: the count in the status bar and the first screen.
    const char *filters[] = {nullptr, "aktiv = 1", "aktiv = 3", "aktiv < 5", "aktiv = 5", "aktiv = 10"};
    for (int entry = 0; entry < 6; ++entry) {
        const QByteArray f = filters[entry] ? QByteArray(filters[entry]) : QByteArray();
        const QByteArray countWhere = f.isEmpty() ? QByteArray() : " WHERE " + f;
        // An equality reads the rows in row order straight from the filter column's index; a
        // range over half the table is quicker read in row order and tested.
        const QByteArray screenWhere = f.isEmpty() ? QByteArray() : f.contains('<') ? " WHERE " + plus + f : " WHERE " + f;
        const QByteArray name = "filter " + w.form->ValgBox->itemText(entry).toUtf8();
        measure(name.constData(), 5, [&] {
            w.form->ValgBox->setCurrentIndex(entry);
            w.form->ValgBoxChange(entry);
            readVisibleRows(w.form->DBGrid);
        }, [&] {
            raw.rows("SELECT COUNT(*) FROM reklamasjon" + countWhere);
            raw.rows("SELECT " + cols + " FROM reklamasjon" + screenWhere + " ORDER BY rk_rowid LIMIT " + screen);
        }, [&, entry] {
            const int other = entry == 3 ? 0 : 3;
            w.form->ValgBox->setCurrentIndex(other);
            w.form->ValgBoxChange(other);
            settle();
        });
    }
    w.form->ValgBox->setCurrentIndex(3);
    w.form->ValgBoxChange(3);
    settle();

    // The record at the end of the list: its screen, the count known already.
    measure("last record", 9, [&] {
        w.form->DBNavigator1->BtnClick(DBNavigator::nbLast);
        readVisibleRows(w.form->DBGrid);
    }, [&] {
        raw.rows("SELECT " + cols + " FROM reklamasjon WHERE " + plus + "aktiv < 5 ORDER BY rk_rowid DESC LIMIT " + screen);
    }, [&] {
        t.First();
        settle();
    });

    // A title click on a column that has its index: the same record, now among its
    // neighbours in customer order, and its place in that order; once from a record early in
    // the row order, once from the record at the very end of the customer order.
    int kundeColumn = -1;
    for (int c = 0; c < w.form->DBGrid->model()->columnCount(); ++c)
        if (w.form->DBGrid->ColumnField(c)->FieldName() == QLatin1String("kunde"))
            kundeColumn = c;
    QVariant kunde;
    qint64 rowid = 0;
    qint64 lastInOrder = 0;
    raw.rows("SELECT rk_rowid FROM reklamasjon WHERE " + plus + "aktiv < 5 ORDER BY kunde COLLATE rk_nb DESC" + (pg ? QByteArray(" NULLS LAST") : QByteArray())
                 + ", rk_rowid DESC LIMIT 1", {}, &lastInOrder);
    auto rawSort = [&] {
        if (pg) {
            raw.rows("SELECT COUNT(*) FROM reklamasjon WHERE aktiv < 5 AND (kunde COLLATE rk_nb, rk_rowid) < (?, ?)", {kunde, rowid});
            raw.rows("SELECT " + cols + " FROM reklamasjon WHERE aktiv < 5 AND (kunde COLLATE rk_nb, rk_rowid) >= (?, ?) "
                     "ORDER BY kunde COLLATE rk_nb NULLS FIRST, rk_rowid LIMIT " + screen, {kunde, rowid});
            return;
        }
        raw.rows("SELECT COUNT(*) FROM reklamasjon WHERE aktiv < 5 AND (kunde COLLATE rk_nb < ?1 OR (kunde COLLATE rk_nb = ?1 AND rk_rowid < ?2))",
                 {kunde, rowid});
        const qint64 got = raw.rows("SELECT " + cols + " FROM reklamasjon WHERE +aktiv < 5 AND kunde COLLATE rk_nb = ? AND rk_rowid >= ? "
                                    "ORDER BY kunde COLLATE rk_nb, rk_rowid LIMIT " + screen, {kunde, rowid});
        if (got < screen.toInt())
            raw.rows("SELECT " + cols + " FROM reklamasjon WHERE +aktiv < 5 AND kunde COLLATE rk_nb > ? "
                     "ORDER BY kunde COLLATE rk_nb, rk_rowid LIMIT " + QByteArray::number(screen.toInt() - got), {kunde});
    };
    for (bool worst : {false, true}) {
        measure(worst ? "sort by title kunde, last in order" : "sort by title kunde", 5, [&] {
            w.form->DBGridTitleClick(kundeColumn);
            readVisibleRows(w.form->DBGrid);
        }, rawSort, [&] {
            t.SetIndexName(QString());
            settle();
            if (worst) {
                if (!t.GotoBookmark(Bookmark{lastInOrder}))
                    die(QStringLiteral("no record %1").arg(lastInOrder));
            } else {
                t.First();
                t.MoveBy(1000);
            }
            settle();
            kunde = t.FieldByName(QStringLiteral("kunde"))->Value();
            rowid = t.GetBookmark().rowId;
        });
    }
    t.SetIndexName(QString());
    settle();

    // The text search without a match (every record after the current one tried), against
    // the trigram index's candidates tested, and the last screen where the search ends.
    const QString missing = QStringLiteral("ingen slik tekst");
    const QString missingUpper = SearchTextOf(missing);
    const QByteArray like = "%" + missingUpper.toUtf8() + "%";
    auto memoTestOf = [](const QByteArray &table) {
        QByteArray test;
        for (const QString &f : ComplaintMemoFields())
            test += (test.isEmpty() ? "" : " OR ") + QByteArray("rk_upper(") + table + "\"" + f.toUtf8() + "\") LIKE ?1";
        return test;
    };
    const QByteArray memoTest = memoTestOf(QByteArray());
    bool rawFound = false;   // set by every raw round; stays false when the line is not run
    measure("text search no match", 5, [&] {
        w.form->LetEdit->setText(missing);
        w.form->LetEtterPost();
        if (!t.Eof())
            die(QStringLiteral("text search found something"));
        readVisibleRows(w.form->DBGrid);
    }, [&] {
        if (pg) {
            // Materialized, so that the trigram indexes answer instead of a walk in row order
            // that hopes for an early hit.
            rawFound = raw.rows("WITH hits AS MATERIALIZED (SELECT rk_rowid FROM reklamasjon WHERE aktiv < 5 AND (" + memoTest
                                    + ")) SELECT rk_rowid FROM hits ORDER BY rk_rowid LIMIT 1",
                                {QString::fromUtf8(like)}) > 0;
        } else {
            rawFound = raw.rows("SELECT r.rk_rowid FROM rk_fts_reklamasjon f JOIN reklamasjon r ON r.rk_rowid = f.rowid "
                                "WHERE rk_fts_reklamasjon MATCH ?2 AND r.aktiv < 5 AND (" + memoTestOf("r.") + ") ORDER BY f.rowid LIMIT 1",
                                {QString::fromUtf8(like), allTrigrams(missingUpper)}) > 0;
        }
        raw.rows("SELECT " + cols + " FROM reklamasjon WHERE " + plus + "aktiv < 5 ORDER BY rk_rowid DESC LIMIT " + screen);
    }, [&] {
        t.First();
        settle();
    });
    if (rawFound)
        die(QStringLiteral("raw search found the missing text"));

    // A text that many complaints hold, from the start of the list: the next record holding
    // it in row order, its place under the filter, and the screen from there.
    const QByteArray common = "%" + SearchTextOf(QStringLiteral("østlandet")).toUtf8() + "%";
    qint64 maxRowId = 0;
    raw.rows("SELECT MAX(rk_rowid) FROM reklamasjon", {}, &maxRowId);
    measure("text search common word", 5, [&] {
        w.form->LetEdit->setText(QStringLiteral("østlandet"));
        w.form->LetEtterPost();
        if (t.Eof())
            die(QStringLiteral("text search found nothing"));
        readVisibleRows(w.form->DBGrid);
    }, [&] {
        qint64 first = 0;
        raw.rows("SELECT rk_rowid FROM reklamasjon WHERE " + plus + "aktiv < 5 AND rk_rowid > ?2 AND (" + memoTest + ") ORDER BY rk_rowid LIMIT 1",
                 {QString::fromUtf8(common), t.GetBookmark().rowId}, &first);
        // A place near the start is counted over the short range of row numbers before it,
        // one further on through the filter column's index.
        raw.rows(first * 4 < maxRowId ? "SELECT COUNT(*) FROM reklamasjon WHERE " + plus + "aktiv < 5 AND rk_rowid < ?"
                                      : "SELECT COUNT(*) FROM reklamasjon WHERE aktiv < 5 AND rk_rowid < ?",
                 {first});
        raw.rows("SELECT " + cols + " FROM reklamasjon WHERE " + plus + "aktiv < 5 AND rk_rowid >= ? ORDER BY rk_rowid LIMIT " + screen, {first});
    }, [&] {
        t.First();
        settle();
    });

    // The number search for an invoice number that exists, from the start of the list: the
    // first record after the current one holding it in any of the number fields (one indexed
    // lookup each), its place under the filter, and the screen from there.
    QVariant invoice;
    {
        // Seven tenths into the register whatever its size, so that the search has a long
        // way to go from the start of the list.
        qint64 from = 0;
        raw.rows("SELECT MAX(rk_rowid) * 7 / 10 FROM reklamasjon", {}, &from);
        std::unique_ptr<RawDb> probe = side.raw();
        if (auto *s = dynamic_cast<SqliteRaw *>(probe.get())) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(s->db, "SELECT fakturanr FROM reklamasjon WHERE aktiv < 5 AND fakturanr IS NOT NULL AND rk_rowid > ? "
                                      "ORDER BY rk_rowid LIMIT 1", -1, &st, nullptr);
            sqlite3_bind_int64(st, 1, from);
            if (sqlite3_step(st) == SQLITE_ROW)
                invoice = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        } else {
            // The numbers are digits only: read back as a number, given as text again.
            qint64 n = 0;
            if (probe->rows("SELECT fakturanr::bigint FROM reklamasjon WHERE aktiv < 5 AND fakturanr IS NOT NULL AND rk_rowid > ? "
                            "ORDER BY rk_rowid LIMIT 1", {from}, &n) == 1)
                invoice = QString::number(n);
        }
    }
    if (!invoice.isValid())
        die(QStringLiteral("no invoice number to look for"));
    measure("number search", 9, [&] {
        w.form->LetEdit->setText(invoice.toString());
        w.form->SmalLetClick();
        if (t.Eof())
            die(QStringLiteral("number search found nothing"));
        readVisibleRows(w.form->DBGrid);
    }, [&] {
        const QString s = invoice.toString();
        qint64 first = 0;
        // In the Norwegian order, as the copy's indexes on these fields are.
        const QByteArray c = " COLLATE rk_nb";
        raw.rows("SELECT rk_rowid FROM reklamasjon WHERE rk_rowid IN (SELECT rk_rowid FROM reklamasjon WHERE \"id\" = ?1 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"ordrenr\" = ?2 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"kreditnotanr\"" + c + " = ?3 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"innkreditnr\"" + c + " = ?3 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"refbilag\"" + c + " = ?3 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"partinummer\"" + c + " = ?3 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"fakturanr\"" + c + " = ?3) "
                 "AND aktiv < 5 AND rk_rowid > ?4 ORDER BY rk_rowid LIMIT 1",
                 {s.toLongLong(), s.toDouble(), s, t.GetBookmark().rowId}, &first);
        raw.rows("SELECT COUNT(*) FROM reklamasjon WHERE aktiv < 5 AND rk_rowid < ?", {first});
        raw.rows("SELECT " + cols + " FROM reklamasjon WHERE " + plus + "aktiv < 5 AND rk_rowid >= ? ORDER BY rk_rowid LIMIT " + screen, {first});
    }, [&] {
        t.First();
        settle();
    });

    if (pg)
        return;
    // Painting the list once, which every step above is followed by on the screen.
    std::vector<double> paints;
    for (int i = 0; i < 9; ++i)
        paints.push_back(timeMs([&] { w.form->repaint(); }));
    std::sort(paints.begin(), paints.end());
    std::printf("list repaint: %.3f ms\n", paints[paints.size() / 2]);

    // Every complaint scrolled past in the grid, a screen at a time, from the first row to
    // the last, under "Alle reklamasjoner".
    w.form->ValgBox->setCurrentIndex(0);
    w.form->ValgBoxChange(0);
    t.First();
    settle();
    if (!qEnvironmentVariableIsEmpty("RK_BENCH_LINES"))
        return;
    QScrollBar *bar = w.form->DBGrid->verticalScrollBar();
    const double scrollMs = timeMs([&] {
        for (int v = bar->minimum(); v < bar->maximum(); v += qMax(1, bar->pageStep())) {
            bar->setValue(v);
            QApplication::processEvents();
        }
        bar->setValue(bar->maximum());
        settle();
    });
    std::printf("scroll grid first to last row: %.0f ms for %d rows\n", scrollMs, w.form->DBGrid->model()->rowCount());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallDataWindows(); // as the program does at start
    if (argc != 2)
        die(QStringLiteral("usage: rk_bench_list FILE"));
    g_path = QString::fromLocal8Bit(argv[1]);

    Side lite;
    lite.engine = [] {
        auto e = std::make_unique<SqliteEngine>();
        if (!e->open(g_path, false))
            die(e->lastError().message);
        if (!qEnvironmentVariableIsEmpty("RK_BENCH_TRACE"))
            sqlite3_trace_v2(e->handle(), SQLITE_TRACE_PROFILE, traceStatement, nullptr);
        return std::unique_ptr<DbEngine>(std::move(e));
    };
    prepareProgram(lite);
    // The reference's copy, made once after the program's preparation so that it holds the
    // same rows and the text and number indexes.
    const QString rawPath = QFileInfo(g_path).absolutePath() + QLatin1Char('/') + QFileInfo(g_path).completeBaseName()
        + QStringLiteral("-raw.db");
    if (!QFile::exists(rawPath)) {
        {
            SqliteRaw checkpoint(g_path);
            checkpoint.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        if (!QFile::copy(g_path, rawPath + QStringLiteral(".part")) || !QFile::rename(rawPath + QStringLiteral(".part"), rawPath))
            die(QStringLiteral("cannot copy the database for the reference"));
    }
    lite.raw = [rawPath] { return std::unique_ptr<RawDb>(std::make_unique<SqliteRaw>(rawPath)); };
    {
        std::unique_ptr<RawDb> r = lite.raw();
        prepareRaw(*r, false);
    }
    runList(lite);

    PgLogin login;
    if (!bench::pgLoginFromEnvironment(login)) {
        std::printf("pg: skipped, no PostgreSQL server (RK_PG_HOST is not set)\n");
    } else {
        const QString database = bench::loadComplaints(login, g_path);
        g_prefix = "pg ";
        Side pg;
        pg.pg = true;
        pg.engine = [login, database] {
            auto e = std::make_unique<PgEngine>();
            if (!e->open(login, database))
                die(e->lastError().message);
            return std::unique_ptr<DbEngine>(std::move(e));
        };
        prepareProgram(pg);
        const QString rawDb = database + QStringLiteral("_raw");
        {
            PgEngine admin;
            if (!admin.open(login, qEnvironmentVariable("RK_PG_DB", QStringLiteral("postgres"))))
                die(admin.lastError().message);
            QVariant have;
            admin.queryValue(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {rawDb}, have);
            if (have.toLongLong() == 0
                && !admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(admin.dialect().quote(rawDb), admin.dialect().quote(database))))
                die(admin.lastError().detail);
        }
        pg.raw = [login, rawDb] { return std::unique_ptr<RawDb>(std::make_unique<PgRawDb>(login, rawDb)); };
        {
            std::unique_ptr<RawDb> r = pg.raw();
            prepareRaw(*r, true);
        }
        runList(pg);
        g_prefix.clear();
    }
    std::printf("rss: %ld MB\n", peakRssMb());
    return 0;
}
