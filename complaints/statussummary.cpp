/*
 * Counts one year's complaints by month and status in the database and turns the counts into
 * texts. CountStatusYear runs one grouped query and hands each result row to StatusCounts::Add,
 * which spreads it over the status columns and the sum row; StatusSummaryGrid then reads the cells
 * out as strings. The two functions that query the database report trouble through the helper
 * failed.
 */
#include "statussummary.h"

#include "complaintstatus.h"
#include "cursorquery.h"
#include "dbengine.h"
#include "table.h"

#include <QDate>
#include <QVariant>

// Column 0 takes every complaint and column 3 the sum of columns 1 and 2, so one call can raise
// several columns. Add(3, ComplaintStatus::Registrert, 5) adds 5 to columns 0, 1 and 3, both in
// row 2 (March) and in the sum row. An unknown code reaches column 0 alone.
void StatusCounts::Add(int month, int aktiv, qint64 n)
{
    if (month < 1 || month > Months || n == 0)
        return;
    QList<int> columns{0};
    switch (aktiv) {
    case ComplaintStatus::Registrert: columns << 1 << 3; break;
    case ComplaintStatus::UnderBehandling: columns << 2 << 3; break;
    case ComplaintStatus::Ferdigstilt: columns << 4; break;
    case ComplaintStatus::Avvist: columns << 5; break;
    default: break;
    }
    for (int c : columns) {
        cells[month - 1][c] += n;
        cells[SumRow][c] += n;
    }
}

// Columns 1 and 2 are left out of the subtraction because column 3 already holds them. With 10 in
// all, 7 in column 3, 2 finished and 0 rejected, the result is 1. The row must be 0 to 12.
qint64 StatusCounts::Other(int row) const
{
    const auto &r = cells[row];
    return r[0] - r[3] - r[4] - r[5];
}

namespace {

// Returns false in every case, so that a caller can set the reason and leave in one statement.
bool failed(Table &table, QString *why, const QString &what)
{
    if (why) {
        const DbError &e = table.Engine() ? table.Engine()->lastError() : DbError();
        *why = what + (e.detail.isEmpty() ? e.message : e.message + QLatin1Char(' ') + e.detail);
    }
    return false;
}

} // namespace

bool CountStatusYear(Table &table, int year, bool listFilter, StatusCounts &out, QString *why)
{
    // Cleared first, so a failed count leaves zeros and not the figures of an earlier call.
    out = StatusCounts();
    if (!table.Active() || !table.Engine())
        return failed(table, why, QStringLiteral("Tabellen er lukket. "));
    CursorQuery q = table.Query();
    // Without the box the whole register counts, as with the table's filtering switched off;
    // the cursor's own filter is left alone.
    if (!listFilter)
        q.SetFilter(nullptr);
    const SqlDialect &d = q.Dialect();
    const QString date = d.quote(QStringLiteral("varseldato"));
    const QString aktiv = d.quote(QStringLiteral("aktiv"));
    const CursorQuery::Condition filter = q.Where(CursorQuery::IndexUse::Any);
    // Whole days as bounds: a date stored with or without its time falls in its own year.
    QVariantList params{QDate(year, 1, 1), QDate(year + 1, 1, 1)};
    // The order must follow the question marks in the SQL: the two dates first, then the filter's
    // values.
    params << filter.second;
    // The texts go in through one arg call, so a percent sign with a digit inside the filter is
    // not taken for a placeholder. GROUP BY 1, 2 means the month and the status.
    const QString sql = QStringLiteral("SELECT %1, %2, COUNT(*) FROM %3 WHERE %4 >= ? AND %4 < ?%5 GROUP BY 1, 2")
                            .arg(d.monthOf(date), aktiv, q.TableSql(), date,
                                 filter.first.isEmpty() ? QString() : QStringLiteral(" AND ") + filter.first);
    StatusCounts counts;
    const bool ok = table.Engine()->query(sql, params, [&](const QVariantList &row) {
        // A status that is not set reads as 0, which only "Alle avvik" counts.
        counts.Add(row.value(0).toInt(), row.value(1).isNull() ? 0 : row.value(1).toInt(), row.value(2).toLongLong());
        return true;
    });
    if (!ok)
        return failed(table, why, QString());
    out = counts;
    return true;
}

bool EarliestComplaintYear(Table &table, int &year, QString *why)
{
    // Stays 0, with true returned, when MIN finds no date.
    year = 0;
    if (!table.Active() || !table.Engine())
        return failed(table, why, QStringLiteral("Tabellen er lukket. "));
    const SqlDialect &d = table.Engine()->dialect();
    QVariant v;
    if (!table.Engine()->queryValue(QStringLiteral("SELECT MIN(%1) FROM %2")
                                        .arg(d.quote(QStringLiteral("varseldato")), d.quote(table.TableName())),
                                    {}, v))
        return failed(table, why, QString());
    const QDateTime first = d.fromDb(v, FieldType::DateTime).toDateTime();
    if (first.isValid())
        year = first.date().year();
    return true;
}

// 2019 and 2022 give 2019, 2020, 2021, 2022; an earliest year of 0 or 2023 gives 2022 alone.
QList<int> StatusSummaryYears(int earliestYear, int currentYear)
{
    QList<int> years;
    for (int y = earliestYear > 0 && earliestYear < currentYear ? earliestYear : currentYear; y <= currentYear; ++y)
        years << y;
    return years;
}

const QStringList &StatusSummaryMonths()
{
    static const QStringList months = {
        QStringLiteral("Januar"), QStringLiteral("Februar"), QStringLiteral("Mars"), QStringLiteral("April"),
        QStringLiteral("Mai"), QStringLiteral("Juni"), QStringLiteral("Juli"), QStringLiteral("August"),
        QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"),
        QStringLiteral("Desember")};
    return months;
}

QList<QStringList> StatusSummaryGrid(const StatusCounts &counts)
{
    QList<QStringList> rows;
    rows << (QStringList{QString()} + StatusSummaryColumns());
    // The last round, r = 12, is the sum row, which has no month name.
    for (int r = 0; r <= StatusCounts::Months; ++r) {
        QStringList line{r < StatusCounts::Months ? StatusSummaryMonths()[r] : QStringLiteral("SUM")};
        for (qint64 n : counts.cells[r])
            line << (n > 0 ? QString::number(n) : QString());
        rows << line;
    }
    return rows;
}

QString CsvLine(const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields) {
        if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n'))
            || f.contains(QLatin1Char('\r'))) {
            QString quoted = f;
            // Inner quotes are doubled before the outer ones are added, or those would be doubled
            // too: a"b becomes "a""b".
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            out << f;
        }
    }
    return out.join(QLatin1Char(','));
}
