// Times the complaint list in the main window on a database made by rk_benchgen against the
// raw SQLite statements that give the same answer, in the same run, and prints the ratio:
//
//   NAME: program X ms, raw Y ms, ratio Z
//   index size: N MB (memo text M MB)
//   rss: N MB
//
//   rk_bench_list FILE
//
// The window runs on the offscreen platform. The first run builds the text search's index
// and the number search's indexes in the file (once, minutes at a million complaints).
#include "datawindows.h"
#include "benchutil.h"
#include "catalogue.h"
#include "complaintsearch.h"
#include "dataflags.h"
#include "settings.h"
#include "dbengine.h"
#include "dbgrid.h"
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
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::die;
using bench::peakRssMb;
using bench::timeMs;

QString g_path;

// Runs raw and program alternately and compares the medians. The window is painted between
// the rounds, not within them: painting is timed on its own.
void measure(const char *name, int rounds, const std::function<void()> &program, const std::function<void()> &raw,
             const std::function<void()> &between = {})
{
    std::vector<double> p, r;
    for (int i = 0; i < rounds; ++i) {
        if (between)
            between();
        r.push_back(timeMs(raw));
        if (between)
            between();
        p.push_back(timeMs(program));
    }
    std::sort(p.begin(), p.end());
    std::sort(r.begin(), r.end());
    const double bp = p[p.size() / 2], br = r[r.size() / 2];
    std::printf("%s: program %.3f ms, raw %.3f ms, ratio %.2f\n", name, bp, br, br > 0 ? bp / br : 0.0);
    std::fflush(stdout);
}

// The reference connection: the sqlite3 C API and nothing of ours but the collations the
// indexes are built with.
struct Raw {
    sqlite3 *db = nullptr;
    Raw()
    {
        if (sqlite3_open_v2(QFile::encodeName(g_path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            die(QStringLiteral("raw open"));
        SqliteEngine::registerCollations(db);
    }
    ~Raw() { sqlite3_close_v2(db); }

    // Steps through the rows, reading every column; the number of rows and the first
    // column of the last one.
    qint64 rows(const QByteArray &sql, const QVariantList &params = {}, qint64 *last = nullptr)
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
};

QByteArray allColumns()
{
    const TableDef *def = FindTableDef(QStringLiteral("ReklamasjonTable"));
    QStringList cols{QStringLiteral("rk_rowid"), QStringLiteral("rk_version")};
    for (const FieldDef &f : def->fields)
        if (!f.calculated)
            cols << QLatin1Char('"') + f.name + QLatin1Char('"');
    return cols.join(QStringLiteral(", ")).toUtf8();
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
    SqliteEngine engine;
    std::unique_ptr<TDataFiler> data;
    std::unique_ptr<TReklamasjonform> form;
    ListWindow()
    {
        if (!engine.open(g_path, false))
            die(engine.lastError().message);
        data = std::make_unique<TDataFiler>();
        data->SetEngineForAll(&engine);
        form = std::make_unique<TReklamasjonform>(nullptr, data.get());
        form->resize(750, 477);
        form->show();
        settle();
        if (!data->ReklamasjonTable->Active())
            die(QStringLiteral("the list did not open its table"));
    }
    Table &table() { return *data->ReklamasjonTable; }
};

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
    const QByteArray cols = allColumns();

    // One-off preparation: the substring index and the number search's indexes.
    {
        SqliteEngine e;
        if (!e.open(g_path, false))
            die(e.lastError().message);
        if (ComplaintTextIndexState(e) != TextIndexState::Ready) {
            QString why;
            const double ms = timeMs([&] {
                if (!BuildComplaintTextIndex(e, {}, &why))
                    die(why);
            });
            std::printf("text index build: %.1f s\n", ms / 1000.0);
        }
        Table t(*FindTableDef(QStringLiteral("ReklamasjonTable")));
        t.SetEngine(&e);
        if (!t.Open())
            die(t.LastError().message);
        QString why;
        if (!EnsureNumberSearchIndexes(t, &why) || (!t.HasIndex(QStringLiteral("kunde")) && !t.AddIndex(QStringLiteral("kunde"), QStringLiteral("kunde"))))
            die(why + t.LastError().message);
        QVariant text;
        QStringList lengths;
        for (const QString &f : ComplaintMemoFields())
            lengths << QStringLiteral("COALESCE(SUM(LENGTH(CAST(\"%1\" AS BLOB))), 0)").arg(f);
        e.queryValue(QStringLiteral("SELECT ") + lengths.join(QStringLiteral(" + ")) + QStringLiteral(" FROM reklamasjon"), {}, text);
        std::printf("index size: %.0f MB (memo text %.0f MB)\n", double(ComplaintTextIndexBytes(e)) / 1048576.0,
                    text.toDouble() / 1048576.0);
        std::fflush(stdout);
    }

    Raw raw;
    const int screen = 30;   // rows a grid of the designed size shows, and a little more

    // The program started with "-autologon" up to the list shown and filled, in this
    // process: the settings store on a folder tree of its own whose alias "Verkstua" is the
    // benchmark's database, the data module's login decision and connection with the
    // opening of every table group, the main window with its table, its default filter
    // counted and its first screen painted.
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
            die(QStringLiteral("the list is empty: active %1, engine %2, %3")
                    .arg(data.ReklamasjonTable->Active())
                    .arg(data.ReklamasjonTable->Engine() ? data.ReklamasjonTable->Engine()->databaseName() : QStringLiteral("-"))
                    .arg(data.ReklamasjonTable->LastError().message));
        data.DataFilerDestroy();
    }, [&] {
        Raw fresh;
        fresh.rows("SELECT COUNT(*) FROM reklamasjon WHERE aktiv < 10");
        fresh.rows("SELECT " + cols + " FROM reklamasjon WHERE aktiv < 10 ORDER BY rk_rowid DESC LIMIT 1");
        fresh.rows("SELECT COUNT(*) FROM reklamasjon WHERE aktiv < 5");
        fresh.rows("SELECT " + cols + " FROM reklamasjon WHERE aktiv < 5 ORDER BY rk_rowid LIMIT " + QByteArray::number(screen));
    });

    ListWindow w;
    Table &t = w.table();

    // Each status filter, from another one: the count in the status bar and the first screen.
    const char *filters[] = {nullptr, "aktiv = 1", "aktiv = 3", "aktiv < 5", "aktiv = 5", "aktiv = 10"};
    for (int entry = 0; entry < 6; ++entry) {
        const QByteArray where = filters[entry] ? QByteArray(" WHERE ") + filters[entry] : QByteArray();
        const QByteArray name = "filter " + w.form->ValgBox->itemText(entry).toUtf8();
        measure(name.constData(), 5, [&] {
            w.form->ValgBox->setCurrentIndex(entry);
            w.form->ValgBoxChange(entry);
            readVisibleRows(w.form->DBGrid);
        }, [&] {
            raw.rows("SELECT COUNT(*) FROM reklamasjon" + where);
            raw.rows("SELECT " + cols + " FROM reklamasjon" + where + " ORDER BY rk_rowid LIMIT " + QByteArray::number(screen));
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

    // A title click on a column that has its index: the same record, now among its
    // neighbours in customer order, and its place in that order.
    int kundeColumn = -1;
    for (int c = 0; c < w.form->DBGrid->model()->columnCount(); ++c)
        if (w.form->DBGrid->ColumnField(c)->FieldName() == QLatin1String("kunde"))
            kundeColumn = c;
    QVariant kunde;
    qint64 rowid = 0;
    measure("sort by title kunde", 5, [&] {
        w.form->DBGridTitleClick(kundeColumn);
        readVisibleRows(w.form->DBGrid);
    }, [&] {
        raw.rows("SELECT COUNT(*) FROM reklamasjon WHERE aktiv < 5 AND (\"kunde\" COLLATE rk_nb < ? OR (\"kunde\" COLLATE rk_nb = ? AND rk_rowid < ?))",
                 {kunde, kunde, rowid});
        raw.rows("SELECT " + cols + " FROM reklamasjon WHERE +aktiv < 5 AND \"kunde\" COLLATE rk_nb = ? AND rk_rowid >= ? ORDER BY \"kunde\" COLLATE rk_nb, rk_rowid LIMIT " + QByteArray::number(screen),
                 {kunde, rowid});
        raw.rows("SELECT " + cols + " FROM reklamasjon WHERE +aktiv < 5 AND \"kunde\" COLLATE rk_nb > ? ORDER BY \"kunde\" COLLATE rk_nb, rk_rowid LIMIT " + QByteArray::number(screen),
                 {kunde});
    }, [&] {
        t.SetIndexName(QString());
        t.First();
        t.MoveBy(1000);
        settle();
        kunde = t.FieldByName(QStringLiteral("kunde"))->Value();
        rowid = t.GetBookmark().rowId;
    });
    t.SetIndexName(QString());
    settle();

    // The text search without a match (the worst case: every record after the current one
    // tried), against the plain scan of the five memos.
    const QString missing = QStringLiteral("ingen slik tekst");
    const QByteArray like = "%" + SearchTextOf(missing).toUtf8() + "%";
    bool rawFound = true;
    measure("text search no match", 3, [&] {
        w.form->LetEdit->setText(missing);
        w.form->LetEtterPost();
        if (!t.Eof())
            die(QStringLiteral("text search found something"));
        readVisibleRows(w.form->DBGrid);
    }, [&] {
        rawFound = raw.rows("SELECT rk_rowid FROM reklamasjon WHERE aktiv < 5 AND (upper(avtale) LIKE ?1 OR upper(lverandreklamasjon) LIKE ?1 "
                            "OR upper(beskrivelse) LIKE ?1 OR upper(tiltak) LIKE ?1 OR upper(dokumentasjon) LIKE ?1) LIMIT 1",
                            {QString::fromUtf8(like)}) > 0;
        raw.rows("SELECT " + cols + " FROM reklamasjon WHERE aktiv < 5 ORDER BY rk_rowid DESC LIMIT " + QByteArray::number(screen));
    }, [&] {
        t.First();
        settle();
    });
    if (rawFound)
        die(QStringLiteral("raw scan found the missing text"));

    // A text that many complaints hold, from the start of the list.
    measure("text search common word", 5, [&] {
        w.form->LetEdit->setText(QStringLiteral("østlandet"));
        w.form->LetEtterPost();
        if (t.Eof())
            die(QStringLiteral("text search found nothing"));
        readVisibleRows(w.form->DBGrid);
    }, [&] {
        const QByteArray l = "%" + SearchTextOf(QStringLiteral("østlandet")).toUtf8() + "%";
        qint64 first = 0;
        raw.rows("SELECT rk_rowid FROM reklamasjon WHERE aktiv < 5 AND rk_rowid > ? AND (rk_upper(avtale) LIKE ?2 OR rk_upper(lverandreklamasjon) LIKE ?2 "
                 "OR rk_upper(beskrivelse) LIKE ?2 OR rk_upper(tiltak) LIKE ?2 OR rk_upper(dokumentasjon) LIKE ?2) ORDER BY rk_rowid LIMIT 1",
                 {t.GetBookmark().rowId, QString::fromUtf8(l)}, &first);
        raw.rows("SELECT " + cols + " FROM reklamasjon WHERE aktiv < 5 AND rk_rowid >= ? ORDER BY rk_rowid LIMIT " + QByteArray::number(screen), {first});
    }, [&] {
        t.First();
        settle();
    });

    // The number search for an invoice number that exists, from the start of the list.
    QVariant invoice;
    {
        Raw probe;
        // Seven tenths into the register whatever its size, so that the search has a long
        // way to go from the start of the list.
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(probe.db, "SELECT fakturanr FROM reklamasjon WHERE aktiv < 5 AND fakturanr IS NOT NULL "
                                     "AND rk_rowid > (SELECT MAX(rk_rowid) * 7 / 10 FROM reklamasjon) ORDER BY rk_rowid LIMIT 1",
                           -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            invoice = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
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
        raw.rows("SELECT rk_rowid FROM reklamasjon WHERE rk_rowid IN (SELECT rk_rowid FROM reklamasjon WHERE \"id\" = ?1 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"ordrenr\" = ?2 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"kreditnotanr\" COLLATE rk_nb = ?3 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"innkreditnr\" COLLATE rk_nb = ?3 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"refbilag\" COLLATE rk_nb = ?3 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"partinummer\" COLLATE rk_nb = ?3 "
                 "UNION ALL SELECT rk_rowid FROM reklamasjon WHERE \"fakturanr\" COLLATE rk_nb = ?3) "
                 "AND aktiv < 5 AND rk_rowid > ?4 ORDER BY rk_rowid LIMIT 1",
                 {s.toLongLong(), s.toDouble(), s, t.GetBookmark().rowId}, &first);
        raw.rows("SELECT COUNT(*) FROM reklamasjon WHERE aktiv < 5 AND rk_rowid < ?", {first});
        raw.rows("SELECT " + cols + " FROM reklamasjon WHERE aktiv < 5 AND rk_rowid >= ? ORDER BY rk_rowid LIMIT " + QByteArray::number(screen), {first});
    }, [&] {
        t.First();
        settle();
    });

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
    std::printf("rss: %ld MB\n", peakRssMb());
    return 0;
}
