// Times the table exports of the complaint table against the sqlite3 command-line program
// exporting the same rows in its own matching mode, in the same run, and prints the ratio:
//
//   export NAME: program X ms, raw Y ms, ratio Z
//   export rss: N MB
//
//   rk_bench_export FILE       (a database made by rk_benchgen)
//
// The exports write real files into a scratch folder (about as large as the table), so the
// comparison includes the writing on both sides.
#include "benchutil.h"
#include "catalogue.h"
#include "field.h"
#include "localtimezone.h"
#include "sqliteengine.h"
#include "table.h"
#include "tableexport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <algorithm>
#include <functional>

namespace {

using bench::die;
using bench::peakRssMb;
using bench::timeMs;

void report(const char *name, double program, double raw)
{
    std::printf("export %s: program %.3f ms, raw %.3f ms, ratio %.2f\n", name, program, raw,
                raw > 0 ? program / raw : 0.0);
    std::fflush(stdout);
}

// The sqlite3 program writing the query's rows to a file in one of its output modes.
void sqliteCli(const QString &db, const QStringList &modeArgs, const QString &sql, const QString &out)
{
    QProcess p;
    p.setStandardOutputFile(out);
    p.start(QStringLiteral("sqlite3"), QStringList{QStringLiteral("-batch"), QStringLiteral("-readonly")} + modeArgs
                                           + QStringList{db, sql});
    if (!p.waitForStarted())
        die(QStringLiteral("sqlite3 cannot be started"));
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        die(QStringLiteral("sqlite3: ") + QString::fromLocal8Bit(p.readAllStandardError()));
}

// Lines in the file; with `only`, the lines that are exactly that text.
qint64 lineCount(const QString &path, const QByteArray &only = QByteArray())
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 n = 0;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        if (only.isNull()) {
            n += line.endsWith('\n');
            continue;
        }
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        n += line == only;
    }
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PinLocalTimeZone(); // as the program does at start
    QApplication app(argc, argv);
    if (argc != 2)
        die(QStringLiteral("usage: rk_bench_export FILE"));
    const QString path = QString::fromLocal8Bit(argv[1]);
    const TableDef *def = FindTableDef(QStringLiteral("ReklamasjonTable"));
    if (!def)
        die(QStringLiteral("no layout for ReklamasjonTable"));
    QTemporaryDir scratch;
    if (!scratch.isValid())
        die(QStringLiteral("no scratch folder"));

    SqliteEngine engine;
    if (!engine.open(path, false))
        die(engine.lastError().message);
    Table table(*def);
    table.SetEngine(&engine);
    if (!table.Open())
        die(table.LastError().message);

    // The same rows the table shows: its standing filter, in its own order.
    QStringList cols, visible;
    for (const Field *f : table.Fields()) {
        if (f->Calculated())
            continue;
        cols << QLatin1Char('"') + f->FieldName() + QLatin1Char('"');
        if (f->Visible())
            visible << cols.last();
    }
    const QString where = QStringLiteral(" FROM reklamasjon WHERE aktiv < 10 ORDER BY rk_rowid");
    const QString all = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + where;
    const qint64 records = table.RecordCount();

    auto check = [&](const char *name, const QString &file, qint64 expected, const QByteArray &only = QByteArray()) {
        const qint64 n = lineCount(file, only);
        if (n != expected)
            die(QStringLiteral("%1: %2 lines, expected %3").arg(QLatin1String(name)).arg(n).arg(expected));
    };

    // Each export and its raw counterpart run in turn, twice; the faster run of each counts, so
    // that neither side pays alone for a cold cache or a busy moment of the machine.
    auto measure = [&](const char *name, const QString &file, const std::function<void()> &program,
                       const std::function<void()> &raw, const std::function<void()> &verify) {
        double bestProgram = 0, bestRaw = 0;
        for (int round = 0; round < 2; ++round) {
            const double r = timeMs(raw);
            QFile::remove(file);
            const double p = timeMs(program);
            verify();
            QFile::remove(file);
            bestRaw = round == 0 ? r : std::min(bestRaw, r);
            bestProgram = round == 0 ? p : std::min(bestProgram, p);
        }
        report(name, bestProgram, bestRaw);
    };

    const QString text = scratch.filePath(QStringLiteral("export.txt"));
    measure("text", text, [&] {
        if (!TableExportText(table, text))
            die(QStringLiteral("text export failed"));
    }, [&] {
        sqliteCli(path, {QStringLiteral("-noheader"), QStringLiteral("-separator"), QStringLiteral("\t")}, all, text);
    }, [&] { check("text", text, records); });

    const QString html = scratch.filePath(QStringLiteral("export.htm"));
    measure("html page", html, [&] {
        int rc = 0;
        if (!WriteTableHtml(table, QStringLiteral("Reklamasjoner"), html, &rc))
            die(QStringLiteral("html export failed: %1").arg(rc));
    }, [&] {
        sqliteCli(path, {QStringLiteral("-html"), QStringLiteral("-header")},
                  QStringLiteral("SELECT ") + visible.join(QStringLiteral(", ")) + where, html);
    }, [&] { check("html", html, records + 1, "<tr>"); }); // memos keep their line breaks on the page

    const QString sql = scratch.filePath(QStringLiteral("export.sql"));
    measure("sql insert script", sql, [&] {
        int rc = 0;
        if (!WriteSqlInsertScript(table, QStringLiteral("reklamasjon"), sql, &rc))
            die(QStringLiteral("sql insert script failed: %1").arg(rc));
    }, [&] {
        sqliteCli(path, {QStringLiteral("-cmd"), QStringLiteral(".mode insert reklamasjon")}, all, sql);
    }, [&] { check("sql", sql, 2 * records); });

    std::printf("export rss: %ld MB\n", peakRssMb());
    return 0;
}
