// Times what the register learns from its complaints, on both engines, against the best raw
// statement for the same answer in the same run:
//
//   analysis pareto ...: program X ms, raw Y ms, ratio Z
//   analysis cost totals ...
//   analysis similar ...
//   analysis import 100000 rows ...
//
//   rk_bench_analysis FILE       (a database made by rk_benchgen)
//
// Every complaint of the generated register gets a classification and costs once (kept in the
// file and in the PostgreSQL copy). The import writes a CSV file of BENCH_IMPORT_ROWS rows
// (default 100000) and stores it after the register's highest number; the raw side stores the
// same values, already in memory, with batched inserts in one transaction into the same tables.
#include "benchpg.h"
#include "benchutil.h"
#include "catalogue.h"
#include "complaintanalysis.h"
#include "complaintimport.h"
#include "pgengine.h"
#include "sqliteengine.h"
#include "tablecsv.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::die;
using bench::timeMs;

// Read by measure at each call, so main sets it before every runOn: empty for the SQLite run, "pg
// " for the PostgreSQL run.
QByteArray g_prefix;

// The two callbacks must each do the whole job on every call, since they are run several times;
// counters they fill are therefore reset inside them. The optional between callback undoes what a
// round left behind.
void measure(const char *name, int rounds, const std::function<void()> &program, const std::function<void()> &raw,
             const std::function<void()> &between = {})
{
    bench::printLine(g_prefix + "analysis " + name, bench::timeInTurns(rounds, program, raw, between));
}

// The text comes from the engine's last error, so pass the same engine the tested call used, and
// test right after that call, before another one can replace the error.
void check(bool ok, DbEngine &e, const QString &what)
{
    if (!ok)
        die(what + QStringLiteral(": ") + e.lastError().message + QStringLiteral(" ") + e.lastError().detail);
}

// Every complaint classified once, with costs, and the codes of the lists.
void classifyAll(DbEngine &e)
{
    // The tables have to exist before the count below can read reklanalyse.
    ComplaintAnalysis a(e);
    check(a.EnsureTables(), e, QStringLiteral("tables"));
    const TableDef &def = *FindTableDef(QStringLiteral("ReklamasjonTable"));
    std::fprintf(stderr, "analysis: building the register's later indexes where missing\n");
    check(e.buildLaterIndexes(def), e, QStringLiteral("later indexes"));
    QVariant n;
    check(e.queryValue(QStringLiteral("SELECT COUNT(*) FROM reklanalyse"), {}, n), e, QStringLiteral("count"));
    // A single row is taken as proof that an earlier run did the work, so the codes and the
    // classification are both skipped. To classify again with other formulas, reklanalyse must
    // first be emptied.
    if (n.toLongLong() > 0)
        return;
    std::fprintf(stderr, "analysis: classifying every complaint\n");
    // Nine categories and thirteen causes: the counts must match the moduli 9 and 13 in the insert
    // below, or rows would carry codes that are not in the lists.
    for (int i = 0; i < 9; ++i)
        a.SaveCode(CodeList::Kategori, {QStringLiteral("K%1").arg(i), QStringLiteral("Kategori %1").arg(i), true});
    for (int i = 0; i < 13; ++i)
        a.SaveCode(CodeList::Arsak, {QStringLiteral("A%1").arg(i), QStringLiteral("Årsak %1").arg(i), true});
    // Values are computed from the number, so both engines get the same ones. Complaint 21 gets K5
    // (147 % 97 = 50, 50 % 9 = 5), A6 (273 % 89 = 6), S0, 31.5 credited, 525 for hours, 13 for
    // material, 10 for freight and 0 recovered. Numbers divisible by ten get no row, which leaves
    // a group without a category for the Pareto.
    Transaction unit(e);
    // Skewed shares, as real categories are: the first few take most complaints.
    check(e.exec(QStringLiteral(
              "INSERT INTO reklanalyse (id, kategori, arsak, alvor, kreditert, kosttimer, kostmateriell, kostfrakt, "
              "gjenvunnet) SELECT id, 'K' || ((id * 7) % 97 % 9), 'A' || ((id * 13) % 89 % 13), 'S' || (id % 3), "
              "(id % 500) * 1.5, (id % 40) * 25.0, (id % 17) * 3.25, (id % 5) * 10.0, (id % 7) * 2.0 "
              "FROM reklamasjon WHERE id % 10 <> 0")),
          e, QStringLiteral("classify"));
    check(unit.commit(), e, QStringLiteral("commit"));
}

// Runs the four comparisons on one open engine. Classification comes first because the Pareto and
// the cost totals read it. After each measurement the two sides' results are compared and a
// difference ends the run, so a fast but wrong answer is not reported as a success.
void runOn(DbEngine &e, const QString &scratch)
{
    const SqlDialect &d = e.dialect();
    classifyAll(e);
    ComplaintAnalysis a(e);
    QVariant newest;
    check(e.queryValue(QStringLiteral("SELECT MAX(varseldato) FROM reklamasjon"), {}, newest), e, QStringLiteral("max"));
    const QDateTime last = d.fromDb(newest, FieldType::DateTime).toDateTime();
    // The year before that of the newest complaint: with a newest date in May 2024 the figures are
    // for 2023, which has all its months behind it.
    const int year = last.date().year() - 1;   // a whole year
    // The upper bound is the first day of the next year and is compared with <, so times during 31
    // December are still included.
    const QVariant from = d.toDb(QDate(year, 1, 1)), to = d.toDb(QDate(year + 1, 1, 1));

    // The Pareto by category, by count.
    QList<ComplaintAnalysis::ParetoBar> bars;
    qint64 rawRows = 0;
    measure(qPrintable(QStringLiteral("pareto %1 by category").arg(year)), 5, [&] {
        if (!a.Pareto(year, ComplaintAnalysis::ParetoBy::Kategori, ComplaintAnalysis::ParetoMeasure::Antall, bars))
            die(a.LastError());
    }, [&] {
        // Reset on each round; otherwise five rounds would add up and the comparison with the bars
        // would fail.
        rawRows = 0;
        // The LEFT JOIN keeps complaints without a classification; they form one group with a null
        // category, which counts as a row here and so must be a bar on the program's side too.
        e.query(QStringLiteral("SELECT a.kategori, COUNT(*), SUM(a.kreditert + a.kosttimer + a.kostmateriell + "
                               "a.kostfrakt - a.gjenvunnet) FROM reklamasjon r LEFT JOIN reklanalyse a ON a.id = r.id "
                               "WHERE r.varseldato >= ? AND r.varseldato < ? GROUP BY a.kategori ORDER BY 2 DESC"),
                {from, to}, [&](const QVariantList &) { return ++rawRows, true; });
    });
    // Compares the number of groups, not the counts or costs inside them.
    if (bars.size() != rawRows)
        die(QStringLiteral("pareto: %1 bars against %2").arg(bars.size()).arg(rawRows));

    // The year's costs by month.
    std::array<ComplaintCosts, 12> months;
    ComplaintCosts total;
    double rawCredited = 0;
    measure(qPrintable(QStringLiteral("cost totals %1 by month").arg(year)), 5, [&] {
        if (!a.MonthCosts(year, months, &total))
            die(a.LastError());
    }, [&] {
        rawCredited = 0;
        // Twelve sums in one pass, the month told by the date's range.
        QString sql = QStringLiteral("SELECT ");
        QVariantList p;
        // Each month adds two result columns, credited and net other costs, and four parameters.
        // That makes 24 columns and 48 parameters, followed by the two of the WHERE clause; the
        // order of the appends has to follow the order of the question marks.
        for (int m = 1; m <= 12; ++m) {
            sql += QStringLiteral("SUM(CASE WHEN r.varseldato >= ? AND r.varseldato < ? THEN a.kreditert END), "
                                  "SUM(CASE WHEN r.varseldato >= ? AND r.varseldato < ? THEN a.kosttimer + "
                                  "a.kostmateriell + a.kostfrakt - a.gjenvunnet END)")
                   + (m < 12 ? QStringLiteral(", ") : QString());
            // For December, adding a month gives 1 January of the next year, the same bound as the
            // whole range.
            const QVariant s = d.toDb(QDate(year, m, 1)), t = d.toDb(QDate(year, m, 1).addMonths(1));
            p << s << t << s << t;
        }
        sql += QStringLiteral(" FROM reklamasjon r JOIN reklanalyse a ON a.id = r.id WHERE r.varseldato >= ? AND "
                              "r.varseldato < ?");
        p << from << to;
        e.query(sql, p, [&](const QVariantList &r) {
            for (int i = 0; i < 12; ++i)
                rawCredited += r.value(2 * i).toDouble();
            return false;
        });
    });
    // The program's total is in hundredths, the raw sum in whole units: 31.5 must match 3150.
    // Rounding removes the small errors of adding doubles.
    if (std::llround(rawCredited * 100) != total.kreditert)
        die(QStringLiteral("cost totals differ"));

    // The similar-case count of one complaint: the record window's four counts.
    QVariant lot, customer, supplier, id;
    // Takes the highest-numbered complaint with a lot number from the two months before the newest
    // date, so the lot search has something to look for.
    e.query(QStringLiteral("SELECT partinummer, kunde, leverandor, id FROM reklamasjon WHERE partinummer IS NOT NULL "
                           "AND varseldato >= ? ORDER BY id DESC") + d.limit(1),
            {d.toDb(last.date().addMonths(-2))}, [&](const QVariantList &r) {
                lot = r.value(0), customer = r.value(1), supplier = r.value(2), id = r.value(3);
                return false;
            });
    // The register's newest date stands in for the clock, so the twelve-month window covers the
    // same complaints whatever day the benchmark runs.
    const QDate today = last.date();
    using By = ComplaintAnalysis::SimilarBy;
    qint64 programSum = 0, rawSum = 0;
    measure("similar (customer, supplier, lot, supplier and lot)", 9, [&] {
        programSum = 0;
        for (By by : {By::Kunde, By::Leverandor, By::Parti, By::LeverandorParti}) {
            ComplaintAnalysis::SimilarCount c;
            // For the combined search the value is the supplier, and the lot goes in as the
            // separate argument of Similar.
            const QString v = by == By::Kunde ? customer.toString() : by == By::Parti ? lot.toString() : supplier.toString();
            if (!a.Similar(by, v, lot.toString(), id.toLongLong(), today, c))
                die(a.LastError());
            // Total and open cases are added into one number, just as the raw side adds its two
            // columns, so one comparison covers all four searches.
            programSum += c.antall + c.apne;
        }
    }, [&] {
        rawSum = 0;
        const QVariant since = d.toDb(today.addMonths(-12));
        // One condition per search, in the program's order. The parameters of each come first, and
        // the date and the complaint's own number are appended when the query is run.
        const struct {
            const char *where;
            QVariantList p;
        } qs[] = {{"kunde COLLATE rk_nb = ?", {customer}}, {"leverandor COLLATE rk_nb = ?", {supplier}},
                  {"partinummer COLLATE rk_nb = ?", {lot}},
                  {"partinummer COLLATE rk_nb = ? AND leverandor COLLATE rk_nb = ?", {lot, supplier}}};
        for (const auto &q : qs)
            e.query(QStringLiteral("SELECT COUNT(*), COUNT(CASE WHEN aktiv IN (1, 3) THEN 1 END) FROM reklamasjon "
                                   "WHERE %1 AND varseldato >= ? AND id <> ?").arg(QString::fromLatin1(q.where)),
                    q.p + QVariantList{since, id}, [&](const QVariantList &r) {
                        rawSum += r.value(0).toLongLong() + r.value(1).toLongLong();
                        return false;
                    });
    });
    if (programSum != rawSum)
        die(QStringLiteral("similar: %1 against %2").arg(programSum).arg(rawSum));

    // Import of a spreadsheet file into an empty register, against the same rows inserted raw.
    const int rows = qEnvironmentVariableIntValue("BENCH_IMPORT_ROWS") > 0 ? qEnvironmentVariableIntValue("BENCH_IMPORT_ROWS")
                                                                          : 100000;
    const QString csv = scratch + QStringLiteral("/import.csv");
    // The initialiser below follows this member order, which differs from the column order of the
    // CSV file.
    struct Row {
        QDateTime dato;
        QString kunde, parti, beskrivelse;
        double ordrenr;
    };
    // Filled in the same loop that writes the file, so both sides store the same values while the
    // raw side has no file to parse.
    std::vector<Row> data;
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly))
            die(QStringLiteral("cannot write ") + csv);
        f.write("varseldato;kunde;ordrenr;partinummer;beskrivelse;kategori;kreditert\r\n");
        for (int i = 0; i < rows; ++i) {
            // Dates repeat after 365 rows and customers after 997. The description contains a line
            // break, so one record covers two lines of the file and the import has to read it as
            // one field.
            Row r{QDateTime(QDate(2024, 1, 1).addDays(i % 365), QTime(0, 0)), QStringLiteral("Kunde %1 AS").arg(i % 997),
                  QString::number(100000 + i), QStringLiteral("Skadet ved mottak, rad %1\r\nmeldt på telefon").arg(i),
                  double(500000 + i)};
            data.push_back(r);
            // Dates and amounts are written in Norwegian form; "125,50" here is the 125.5 that the
            // raw side binds.
            f.write(CsvLine({r.dato.toString(QStringLiteral("dd.MM.yyyy")), r.kunde, QString::number(qint64(r.ordrenr)),
                             r.parti, r.beskrivelse, QStringLiteral("K%1").arg(i % 9), QStringLiteral("125,50")},
                            ';'));
        }
    }
    // Both store into the register after its highest number, and the rows are taken out
    // again between the rounds.
    QVariant highest;
    check(e.queryValue(QStringLiteral("SELECT MAX(id) FROM reklamasjon"), {}, highest), e, QStringLiteral("max id"));
    // Read before either side writes, so every number above it belongs to the benchmark. An empty
    // table gives NULL, which becomes 0.
    const qint64 base = highest.toLongLong();
    auto removeImported = [&] {
        check(e.exec(QStringLiteral("DELETE FROM reklanalyse WHERE id > ?"), {base}), e, QStringLiteral("clean a"));
        check(e.exec(QStringLiteral("DELETE FROM reklamasjon WHERE id > ?"), {base}), e, QStringLiteral("clean r"));
    };
    qint64 imported = 0;
    measure(qPrintable(QStringLiteral("import %1 rows").arg(rows)), 3, [&] {
        ComplaintImport imp(e);
        QString why;
        qint64 first = 0, lastNo = 0;
        // The order matters: the file is opened, then checked, then stored, and the first failure
        // stops the chain with its reason in why.
        if (!imp.Open(csv, &why) || !imp.Check(&why) || !imp.Run(&why, &first, &lastNo))
            die(QStringLiteral("import: ") + why);
        // Both ends are included: numbers 1001 to 1500 are 500 rows.
        imported = lastNo - first + 1;
    }, [&] {
        Transaction unit(e);
        // Rows per statement: a full batch binds 3500 values for the complaints and 1500 for their
        // classification.
        const int per = 500;
        QString one = QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
        QStringList all;
        for (int i = 0; i < per; ++i)
            all << one;
        const QString full = QStringLiteral("INSERT INTO reklamasjon (id, aktiv, varseldato, kunde, ordrenr, "
                                            "partinummer, beskrivelse) VALUES ") + all.join(QStringLiteral(", "));
        QString oneA = QStringLiteral("(?, ?, ?)");
        QStringList allA;
        for (int i = 0; i < per; ++i)
            allA << oneA;
        const QString fullA = QStringLiteral("INSERT INTO reklanalyse (id, kategori, kreditert) VALUES ")
                              + allA.join(QStringLiteral(", "));
        QVariantList p, pa;
        for (int i = 0; i < rows; ++i) {
            const Row &r = data[size_t(i)];
            p << qint64(base + 1 + i) << 1 << d.toDb(r.dato) << r.kunde << r.ordrenr << r.parti << r.beskrivelse;
            pa << qint64(base + 1 + i) << QStringLiteral("K%1").arg(i % 9) << 125.5;
            // The statement texts have a fixed number of placeholders, so they can run only with
            // exactly 500 rows collected; the first time is at i = 499.
            if ((i + 1) % per == 0) {
                check(e.exec(full, p), e, QStringLiteral("raw insert"));
                check(e.exec(fullA, pa), e, QStringLiteral("raw insert a"));
                p.clear();
                pa.clear();
            }
        }
        // A remainder cannot be sent with the fixed statements, so the run ends here, before the
        // commit, instead of storing too few rows.
        if (!p.isEmpty())
            die(QStringLiteral("BENCH_IMPORT_ROWS must be a multiple of 500"));
        check(unit.commit(), e, QStringLiteral("raw commit"));
    }, removeImported);
    if (imported != rows)
        die(QStringLiteral("import stored %1 of %2").arg(imported).arg(rows));
    // Leaves the file without the imported rows, which matters because main copies it to
    // PostgreSQL after the SQLite run and later runs use it again.
    removeImported();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    if (argc < 2)
        die(QStringLiteral("usage: rk_bench_analysis FILE"));
    // Declared outside the block below because both runs write their import file here; the
    // directory is removed when main returns.
    QTemporaryDir scratch;
    {
        // The block ends the SQLite engine's lifetime before the same file is handed to
        // loadComplaints.
        SqliteEngine e;
        if (!e.open(QString::fromLocal8Bit(argv[1])))
            die(e.lastError().message);
        g_prefix = "";
        runOn(e, scratch.path());
    }
    // Having no server is not a failure: the SQLite figures are already printed, so the exit code
    // stays 0.
    if (qEnvironmentVariableIsEmpty("RK_PG_HOST")) {
        std::printf("pg analysis: skipped, no PostgreSQL server (RK_PG_HOST is not set)\n");
        return 0;
    }
    PgLogin login;
    bench::pgLoginFromEnvironment(login);
    const QString database = bench::loadComplaints(login, QString::fromLocal8Bit(argv[1]));
    PgEngine e;
    if (!e.open(login, database))
        die(e.lastError().message);
    g_prefix = "pg ";
    runOn(e, scratch.path());
    return 0;
}
