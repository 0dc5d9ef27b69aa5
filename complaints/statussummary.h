#pragma once
// The status summary's figures: the complaints of one year counted by month and status, in the
// database (one GROUP BY over month and status on the index of varseldato) instead of walking
// the shared cursor, with the list's filter as bound parameters when asked. Also the years the
// summary offers, its grid texts and the lines of its comma-separated export.
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class Table;

struct StatusCounts {
    static constexpr int Months = 12;
    static constexpr int SumRow = 12;   // the row after the twelve months
    static constexpr int Columns = 6;   // as StatusSummaryColumns()
    // cells[row][column]: rows 0 to 11 are January to December.
    std::array<std::array<qint64, Columns>, Months + 1> cells{};

    // Adds n complaints of a month (1 to 12) with this code to its columns and the sum row.
    void Add(int month, int aktiv, qint64 n);
    // The part of "Alle avvik" in a month (or the sum row) whose code has no column of its own.
    qint64 Other(int row) const;
    bool operator==(const StatusCounts &other) const { return cells == other.cells; }
};

// Counts the open table's complaints dated in year. listFilter: only those the table's
// filter lets through when filtering is on (as the list shows them); otherwise every
// complaint. The cursor does not move and the filter stays as it is. False, with why, when
// the table is closed or the database refuses the count.
bool CountStatusYear(Table &table, int year, bool listFilter, StatusCounts &out, QString *why = nullptr);

// The year of the earliest dated complaint in the whole register; 0 when none is dated.
bool EarliestComplaintYear(Table &table, int &year, QString *why = nullptr);

// The years the summary offers: from the earliest complaint's year (0: none) to the current
// year, in that order; only the current year when nothing is older.
QList<int> StatusSummaryYears(int earliestYear, int currentYear);

// The month names of the grid's rows, January first.
const QStringList &StatusSummaryMonths();

// The grid's 14 rows of 7 texts: the titles (first cell empty), the twelve months and "SUM",
// each count in decimal digits and an empty text for zero.
QList<QStringList> StatusSummaryGrid(const StatusCounts &counts);

// One line of a comma-separated file: a field holding a comma, a double quote or a line
// break is put in double quotes with its quotes doubled (RFC 4180); others stay as they are.
QString CsvLine(const QStringList &fields);
