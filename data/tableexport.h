#pragma once
// Taking a table out of the program: an HTML page opened in the browser, a tab-separated
// text file, the lines of the printed listing, and the two SQL scripts (create and insert).
//
// Every export works on the table's fields in field order; the HTML page and the listing
// show the visible ones. A field's text is its display text. All files are Windows-1252 with
// CR LF. The exports read the table through its cursor from the first record to the end, in
// its current filter and order, with its bound controls disabled, and hold one record at a
// time: a table of a million records is written without being read into memory. They leave
// the table at its end.
//
// A table that cannot be read to its end (a damaged database file, a lost connection) is
// reported in the database error window and the log, and its export leaves nothing behind
// that could pass for the whole table: no file, no script lines. A file is written beside
// its target and takes the target's place only once it is whole (ExportWriter).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class Field;
class Table;

// --- HTML page -------------------------------------------------------------------------------

// The page's file name: the table name with its extension replaced by "htm" ("reklamasjon"
// gives "reklamasjon.htm").
QString HtmlExportFileName(const QString &tableName);

// The header cells' widths: each width's share of the sum in whole per cent, right-aligned in
// two places and followed by "%" (10 and 30 give "25%" and "75%").
QStringList HtmlColumnWidths(const QList<int> &widths);

// Writes the page to `path`; false with the system's error number in `error` when the file
// cannot be created or written, or with 0 there when the table could not be read (reported
// already). On a failure an earlier file at `path` stays as it was.
bool WriteTableHtml(Table &table, const QString &heading, const QString &path, int *error = nullptr);

// Writes the page to HtmlExportFileName in the working folder and opens it with the desktop's
// browser. On a failure nothing is opened; `error` holds the message for the user when the
// file could not be written, and is empty when the table could not be read (reported already).
bool ExportTableHtml(Table &table, const QString &heading, QString *error = nullptr);

// --- Text file -------------------------------------------------------------------------------

// One line per record: every field in field order separated by one tab, memos as their whole
// text without line feeds and carriage returns, and every other control character of a text
// (a tab, a line break in a text field, NUL) as a blank, so that each line holds exactly the
// table's fields. When the file cannot be created the message of CreateTextFile is shown and
// nothing is exported; when it cannot be written to its end (a full disk) the box names the
// file and the cause. False then, and on a table that cannot be read; no file is left.
bool TableExportText(Table &table, const QString &fileName);

// The line of the current record.
QString TableTextLine(const Table &table);

// Reports a table that could not be read to its end as the other table operations report
// their failures: the error window with `heading` over the database's own words, and the log,
// where `logLine` is an error line of its own ("FEIL: ") so that the closing summary counts
// it. A handler's silent abort stays silent.
void ReportTableReadFailure(const Table &table, const QString &heading, const QString &logLine);

// --- Printed listing -------------------------------------------------------------------------

// A text padded with blanks or cut to `width` characters; with `alignRight` the blanks go in
// front.
QString PadCut(const QString &text, int width, bool alignRight = false);
// The column heading of the listing: each visible field's display label padded or cut to its
// display width and one blank; at most 255 characters.
QString TablePrintHeading(const Table &table);
// The current record's line of the listing: each visible field's text padded or cut to its
// display width (float and currency fields right-aligned) and one blank; at most 255 characters.
QString TablePrintRecordLine(const Table &table);

// --- SQL scripts -----------------------------------------------------------------------------

// Receives one line of a script; false stops the script.
using ScriptLineSink = std::function<bool(const QString &line)>;

// Appends the create script of the table under the name `name`: a DROP, the CREATE with a
// leading auto-increment id column, one line per field, and the primary key.
void SqlCreateScript(QStringList &list, Table &table, const QString &name);
void SqlCreateScript(const ScriptLineSink &sink, Table &table, const QString &name);

// Appends two lines per record, from the first to the end: "INSERT INTO name(fields)" and
// "values(...);". Strings are quoted with their apostrophes (and backslashes) doubled; numbers,
// dates and times have four decimals, dates as days since 30 December 1899; an empty field is
// NULL.
// False, with nothing appended, when the table could not be read to its end.
bool SqlInsertScript(QStringList &list, Table &table, const QString &name);
// The same line by line; false when the table could not be read to its end or the sink
// stopped.
bool SqlInsertScript(const ScriptLineSink &sink, Table &table, const QString &name);

// The script lines written straight to a file; false with the system's error number in
// `error` when it cannot be created or written, or with 0 there when the table could not be
// read (reported already).
bool WriteSqlCreateScript(Table &table, const QString &name, const QString &path, int *error = nullptr);
bool WriteSqlInsertScript(Table &table, const QString &name, const QString &path, int *error = nullptr);

// The current value of a field as the insert script writes it.
QString SqlValue(const Field &field);
// A date and time as the day count from 30 December 1899 with the time of day as fraction
// (before that day the fraction still counts forward from midnight: -1.25 is 29 December
// 1899 06:00).
double DateTimeSerial(const QDate &date, const QTime &time);
