#include "tableexport.h"

#include "dbengine.h"
#include "dbrow.h"
#include "exportwriter.h"
#include "field.h"
#include "fieldtextencoder.h"
#include "htmlwriter.h"
#include "log.h"
#include "systemqueries.h"
#include "table.h"
#include "tableops.h"
#include "terrorform.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

constexpr int LineLimit = 255;

// The bound controls stay still while an export walks the table, and wake up again however
// the walk ends.
class ControlsOff {
public:
    explicit ControlsOff(Table &table) : m_table(table) { m_table.DisableControls(); }
    ~ControlsOff() { m_table.EnableControls(); }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    Table &m_table;
};

// The hourglass while a script is built, unless it shows already.
class WaitCursor {
public:
    WaitCursor()
    {
        const QCursor *c = QApplication::overrideCursor();
        m_set = qobject_cast<QApplication *>(QCoreApplication::instance()) && !(c && c->shape() == Qt::WaitCursor);
        if (m_set)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_set = false;
};

// A field's text for the exports, from its value (read once per record: reading converts).
// Pictures and other binary values are named, not written: their bytes would break the
// lines of a text file.
QString fieldText(const Field &f, const QVariant &value)
{
    return FieldTextEncoder::ExportText(f, value);
}

QString fieldText(const Field &f)
{
    return fieldText(f, f.Value());
}

QList<Field *> visibleFields(const Table &table)
{
    QList<Field *> out;
    for (Field *f : table.Fields())
        if (f->Visible())
            out << f;
    return out;
}

// How a walk through the table ended.
enum class Walk {
    Done,    // every record was handed over
    Stopped, // the callback asked to stop (its output failed)
    Failed,  // the table could not be read to its end; the failure has been reported
};

} // namespace

void ReportTableReadFailure(const Table &table, const QString &heading, const QString &logLine)
{
    const DbError &e = table.LastError();
    // A handler that stopped the walk did so on purpose.
    if (e.aborted)
        return;
    const QString why = e.detail.isEmpty() ? e.message : e.message + QStringLiteral(": ") + e.detail;
    DatabaseErrorText(e.code, heading, why);
    WriteLog(QStringLiteral("FEIL: ") + logLine + QStringLiteral(": ") + why);
}

namespace {

// What an export reports when its table cannot be read.
struct ReadReport {
    QString heading;
    QString logLine;
};

ReadReport exportReport(const Table &table, const QString &path)
{
    const QString what = path.isEmpty() ? table.TableName()
                                        : table.TableName() + QStringLiteral(" til ") + QDir::toNativeSeparators(path);
    return {QStringLiteral("Feil under eksport av ") + table.TableName(),
            QStringLiteral("Eksport av ") + what + QStringLiteral(" avbrutt, ingenting skrevet")};
}

// Walks the table from the first record to the end, calling `each` on every record. The
// guarded first move reports its own failure; a later one is reported with `report`.
Walk forEachRecord(Table &table, const ReadReport &report, const std::function<bool()> &each)
{
    ControlsOff off(table);
    if (!TableFirst(table))
        return Walk::Failed;
    while (!table.Eof()) {
        if (!each())
            return Walk::Stopped;
        if (!table.Next()) {
            ReportTableReadFailure(table, report.heading, report.logLine);
            return Walk::Failed;
        }
    }
    return Walk::Done;
}

// A table whose records are its stored fields alone, with nothing that must run on each
// record, can be read in one scan instead of record by record through the cursor.
bool scannable(const Table &table)
{
    if (!table.Engine() || table.OnCalcFields || table.BeforeScroll || table.AfterScroll)
        return false;
    for (const Field *f : table.Fields())
        if (f->Calculated())
            return false;
    return true;
}

// The scan of the stored fields, from the first record, as forEachRecord walks them. The
// table is left at its end, as a walk through it leaves it.
Walk scanRecords(Table &table, const ReadReport &report, const std::function<bool(const DbRow &)> &each)
{
    ControlsOff off(table);
    // The guarded first move posts a pending edit and reports a table that cannot be read.
    if (!TableFirst(table))
        return Walk::Failed;
    bool stopped = false;
    const bool read = table.ScanStoredFields([&](const DbRow &row) {
        stopped = !each(row);
        return !stopped;
    });
    if (stopped)
        return Walk::Stopped;
    if (!read) {
        ReportTableReadFailure(table, report.heading, report.logLine);
        return Walk::Failed;
    }
    table.Last();
    return Walk::Done;
}

// A record's value of the field with the given index, in the field's type.
using RecordValue = std::function<QVariant(int field)>;

// The same walk, handing `each` the record's values: from one scan where the table allows,
// otherwise from the cursor.
Walk forEachRecordValues(Table &table, const ReadReport &report, const std::function<bool(const RecordValue &)> &each)
{
    if (!scannable(table)) {
        const RecordValue fromCursor = [&table](int i) { return table.Fields()[i]->Value(); };
        return forEachRecord(table, report, [&] { return each(fromCursor); });
    }
    const SqlDialect &dialect = table.Engine()->dialect();
    const DbRow *current = nullptr;
    // The value the cursor would make of the column.
    const RecordValue fromRow = [&](int i) { return dialect.fromDb(current->value(i), table.Fields()[i]->DataType()); };
    return scanRecords(table, report, [&](const DbRow &row) {
        current = &row;
        return each(fromRow);
    });
}

// The message of a file that could not be written to its end, as the text-file operations
// word theirs: the file, the system's error number and what it means.
QString writeFailureText(const QString &path, int code)
{
    return QStringLiteral("Feil under skriving av fil: %1  (%2: %3)")
        .arg(QDir::toNativeSeparators(path))
        .arg(code)
        .arg(QString::fromLocal8Bit(std::strerror(code)));
}

QString fourDecimals(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("NULL");
    QString s = QString::number(v, 'f', 4);
    if (s == QLatin1String("-0.0000"))
        s.remove(0, 1);
    return s;
}

// A string literal of the script. The script is written for MySQL (AUTO_INCREMENT), where a
// backslash escapes the next character: it is doubled as well as the apostrophe, so that no
// value can end its quotes and run as SQL.
QString quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// A script's lines into the file; false when a line could not be written or the table
// could not be read. The file is in place only when every line is in it.
bool writeLines(ExportWriter &out, const std::function<Walk(const ScriptLineSink &)> &produce, int *error)
{
    const Walk walk = produce([&](const QString &line) { return out.writeLine(line) == 0; });
    if (walk == Walk::Failed)
        out.abandon();
    const int rc = out.close();
    if (error)
        *error = walk == Walk::Failed ? 0 : rc;
    return walk == Walk::Done && rc == 0;
}

} // namespace

// --- HTML page -------------------------------------------------------------------------------

QString HtmlExportFileName(const QString &tableName)
{
    const QString file = QFileInfo(tableName).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString base = tableName.left(tableName.size() - file.size() + (dot < 0 ? file.size() : dot));
    return base + QStringLiteral(".htm");
}

QStringList HtmlColumnWidths(const QList<int> &widths)
{
    qint64 total = 0;
    for (int w : widths)
        total += w;
    QStringList out;
    for (int w : widths) {
        const long pct = total > 0 ? std::lround(double(w) / double(total) * 100.0) : 0;
        out << QStringLiteral("%1%").arg(pct, 2);
    }
    return out;
}

bool WriteTableHtml(Table &table, const QString &heading, const QString &path, int *error)
{
    ExportWriter out;
    int rc = out.create(path);
    if (rc != 0) {
        if (error)
            *error = rc;
        return false;
    }
    const QList<Field *> fields = visibleFields(table);
    out.writeLine(HtmlHead(HtmlEscape(table.TableName())));
    out.writeLine(HtmlHeading(HtmlEscape(heading)));
    out.writeLine(HtmlTableStart());
    out.writeLine(HtmlRowStart());
    QList<int> widths;
    for (const Field *f : fields)
        widths << f->DisplayWidth();
    const QStringList pct = HtmlColumnWidths(widths);
    for (qsizetype i = 0; i < fields.size(); ++i)
        out.writeLine(HtmlHeaderCell(HtmlEscape(fields[i]->DisplayLabel()), pct[i]));
    out.writeLine(HtmlRowEnd());

    const QString cellStart = HtmlCellStart();
    const QString cellEnd = HtmlCellEnd();
    const QString rowStart = HtmlRowStart();
    const QString rowEnd = HtmlRowEnd();
    const qsizetype cellRoom = HtmlLineLimit - cellStart.size() - cellEnd.size();
    const Walk walk = forEachRecordValues(table, exportReport(table, path), [&](const RecordValue &value) {
        out.writeLine(rowStart);
        for (const Field *f : fields) {
            // Cells that fit are written in their parts, the same line as HtmlCell gives.
            const QString text = HtmlEscape(fieldText(*f, value(f->Index())));
            if (text.size() <= cellRoom)
                out.writeLine({cellStart, text, cellEnd});
            else
                out.writeLine(HtmlCell(text));
        }
        out.writeLine(rowEnd);
        // A failed write ends the walk: the rest could not be written either.
        return out.error() == 0;
    });
    // A page that lacks rows of its table would look whole in the browser: none is left.
    if (walk == Walk::Failed) {
        out.abandon();
        if (error)
            *error = 0;
        return false;
    }
    out.writeLine(HtmlTableEnd());
    out.writeLine(HtmlEnd());
    rc = out.close();
    if (error)
        *error = rc;
    return rc == 0;
}

bool ExportTableHtml(Table &table, const QString &heading, QString *error)
{
    const QString path = QDir::current().filePath(HtmlExportFileName(table.TableName()));
    int rc = 0;
    if (!WriteTableHtml(table, heading, path, &rc)) {
        // A table that could not be read has been reported already.
        if (rc != 0) {
            const QString message = writeFailureText(path, rc);
            WriteLog(QStringLiteral("FEIL: ") + message);
            if (error)
                *error = message;
        } else if (error) {
            error->clear();
        }
        return false;
    }
    OpenDocument(path);
    return true;
}

// --- Text file -------------------------------------------------------------------------------

namespace {

// Appends the current record's line to `line`.
void appendTextLine(QString &line, const Table &table)
{
    bool first = true;
    for (const Field *f : table.Fields()) {
        if (!first)
            line += QLatin1Char('\t');
        first = false;
        if (f->DataType() == FieldType::Memo)
            FieldTextEncoder::AppendTextFileText(line, f->Value().toString(), true);
        else
            FieldTextEncoder::AppendTextFileText(line, fieldText(*f), false);
    }
}

} // namespace

QString TableTextLine(const Table &table)
{
    QString line;
    appendTextLine(line, table);
    return line;
}

namespace {

// The text file from one scan: each field's text written straight from the row.
Walk exportTextScanned(Table &table, ExportWriter &out, const ReadReport &report)
{
    std::vector<FieldTextEncoder> encoders;
    for (const Field *f : table.Fields())
        encoders.emplace_back(*f, table.Engine()->dialect(), true);
    // Lines go out a few dozen kilobytes at a time.
    constexpr qsizetype ChunkSize = 1 << 16;
    QByteArray chunk;
    chunk.reserve(2 * ChunkSize);
    const Walk walk = scanRecords(table, report, [&](const DbRow &row) {
        for (size_t i = 0; i < encoders.size(); ++i) {
            if (i > 0)
                chunk += '\t';
            encoders[i].append(chunk, row, int(i));
        }
        chunk.append("\r\n", 2);
        if (chunk.size() >= ChunkSize) {
            // The rest could not be written either.
            if (out.writeBytes(chunk) != 0)
                return false;
            chunk.resize(0);
        }
        return true;
    });
    if (walk == Walk::Done && !chunk.isEmpty() && out.writeBytes(chunk) != 0)
        return Walk::Stopped;
    return walk;
}

Walk exportTextWalked(Table &table, ExportWriter &out, const ReadReport &report)
{
    QString line;
    return forEachRecord(table, report, [&] {
        line.resize(0);
        appendTextLine(line, table);
        return out.writeLine(line) == 0;
    });
}

} // namespace

bool TableExportText(Table &table, const QString &fileName)
{
    ExportWriter out;
    if (const int rc = out.create(fileName); rc != 0) {
        ShowTextFileFailure(QStringLiteral("Feil under oppretting av ny fil: %1  (%2)").arg(fileName).arg(rc));
        return false;
    }
    const ReadReport report = exportReport(table, fileName);
    const Walk walk = scannable(table) ? exportTextScanned(table, out, report) : exportTextWalked(table, out, report);
    // A file that lacks records of its table cannot be told from a whole one: none is left.
    if (walk == Walk::Failed) {
        out.abandon();
        return false;
    }
    if (const int rc = out.close(); rc != 0) {
        const QString message = writeFailureText(fileName, rc);
        WriteLog(QStringLiteral("FEIL: ") + message);
        ShowTextFileFailure(message);
        return false;
    }
    return true;
}

// --- Printed listing -------------------------------------------------------------------------

QString PadCut(const QString &text, int width, bool alignRight)
{
    if (width <= 0)
        return QString();
    if (text.size() >= width)
        return text.left(width);
    return alignRight ? text.rightJustified(width, QLatin1Char(' ')) : text.leftJustified(width, QLatin1Char(' '));
}

QString TablePrintHeading(const Table &table)
{
    QString line;
    for (const Field *f : visibleFields(table))
        line += PadCut(f->DisplayLabel(), f->DisplayWidth()) + QLatin1Char(' ');
    return line.left(LineLimit);
}

QString TablePrintRecordLine(const Table &table)
{
    QString line;
    for (const Field *f : visibleFields(table)) {
        const bool right = f->DataType() == FieldType::Float || f->DataType() == FieldType::Currency;
        line += PadCut(fieldText(*f), f->DisplayWidth(), right) + QLatin1Char(' ');
        if (line.size() >= LineLimit)
            break;
    }
    return line.left(LineLimit);
}

// --- SQL scripts -----------------------------------------------------------------------------

namespace {

QString sqlTypeWord(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("VARCHAR");
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::Integer:
    case FieldType::Word: return QStringLiteral("INT");
    case FieldType::Boolean: return QStringLiteral("CHAR(1)");
    case FieldType::Float: return QStringLiteral("FLOAT");
    case FieldType::Currency: return QStringLiteral("DOUBLE");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Time: return QStringLiteral("TIME");
    case FieldType::DateTime: return QStringLiteral("DATETIME");
    case FieldType::Memo: return QStringLiteral("BLOB");
    default: return QString();
    }
}

} // namespace

void SqlCreateScript(const ScriptLineSink &sink, Table &table, const QString &name)
{
    WaitCursor wait;
    if (!sink(QStringLiteral("DROP TABLE IF EXISTS ") + name + QLatin1Char(';')))
        return;
    if (!sink(QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" ( id INT NOT NULL AUTO_INCREMENT, ")))
        return;
    for (const Field *f : table.Fields()) {
        QString line = f->FieldName() + QLatin1Char(' ') + sqlTypeWord(f->DataType());
        if (f->Size() > 0 && f->DataType() != FieldType::Float)
            line += QLatin1Char('(') + QString::number(f->Size()) + QLatin1Char(')');
        line += QStringLiteral(" default NULL,");
        if (!sink(line.left(LineLimit)))
            return;
    }
    if (sink(QStringLiteral("PRIMARY KEY (id)")))
        sink(QStringLiteral(" )"));
}

void SqlCreateScript(QStringList &list, Table &table, const QString &name)
{
    SqlCreateScript([&](const QString &line) { list << line; return true; }, table, name);
}

double DateTimeSerial(const QDate &date, const QTime &time)
{
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    const double days = date.isValid() ? double(date.toJulianDay() - epoch) : 0.0;
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    return days < 0 ? days - fraction : days + fraction;
}

namespace {

QString sqlValueOf(const Field &field, const QVariant &v)
{
    switch (field.DataType()) {
    case FieldType::Memo:
    case FieldType::AutoInc:
    case FieldType::Graphic:
    case FieldType::Blob:
        return QStringLiteral("0");
    default:
        break;
    }
    // An empty field stays empty: 0 would come back as the number 0 or as 30 December 1899.
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    switch (field.DataType()) {
    case FieldType::String:
        return quoted(v.toString());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
        return QString::number(v.toLongLong());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Float:
    case FieldType::Currency:
        return fourDecimals(v.toDouble());
    case FieldType::Date:
        return fourDecimals(DateTimeSerial(v.toDate(), QTime()));
    case FieldType::Time:
        return fourDecimals(DateTimeSerial(QDate(1899, 12, 30), v.toTime()));
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return fourDecimals(DateTimeSerial(dt.date(), dt.time()));
    }
    default:
        return QStringLiteral("0");
    }
}

} // namespace

QString SqlValue(const Field &field)
{
    return sqlValueOf(field, field.Value());
}

namespace {

Walk insertScript(const ScriptLineSink &sink, Table &table, const QString &name, const ReadReport &report)
{
    WaitCursor wait;
    QStringList names;
    for (const Field *f : table.Fields())
        names << f->FieldName();
    const QString insert = QStringLiteral("INSERT INTO ") + name + QLatin1Char('(') + names.join(QLatin1Char(','))
        + QLatin1Char(')');
    return forEachRecordValues(table, report, [&](const RecordValue &value) {
        QString values = QStringLiteral("values(");
        bool first = true;
        for (const Field *f : table.Fields()) {
            if (!first)
                values += QLatin1Char(',');
            first = false;
            values += sqlValueOf(*f, value(f->Index()));
        }
        values += QStringLiteral(");");
        return sink(insert) && sink(values);
    });
}

} // namespace

bool SqlInsertScript(const ScriptLineSink &sink, Table &table, const QString &name)
{
    return insertScript(sink, table, name, exportReport(table, QString())) == Walk::Done;
}

bool SqlInsertScript(QStringList &list, Table &table, const QString &name)
{
    const qsizetype before = list.size();
    if (SqlInsertScript([&](const QString &line) { list << line; return true; }, table, name))
        return true;
    // Part of a script would pass for the whole of it.
    list.resize(before);
    return false;
}

bool WriteSqlCreateScript(Table &table, const QString &name, const QString &path, int *error)
{
    ExportWriter out;
    const int rc = out.create(path);
    if (rc != 0) {
        if (error)
            *error = rc;
        return false;
    }
    return writeLines(out, [&](const ScriptLineSink &sink) {
        SqlCreateScript(sink, table, name);
        return Walk::Done;
    }, error);
}

bool WriteSqlInsertScript(Table &table, const QString &name, const QString &path, int *error)
{
    ExportWriter out;
    const int rc = out.create(path);
    if (rc != 0) {
        if (error)
            *error = rc;
        return false;
    }
    return writeLines(out, [&](const ScriptLineSink &sink) {
        return insertScript(sink, table, name, exportReport(table, path));
    }, error);
}
