#include "tableexport.h"

#include "dbengine.h"
#include "dbrow.h"
#include "exportwriter.h"
#include "field.h"
#include "fieldtextencoder.h"
#include "frozencontrols.h"
#include "htmlwriter.h"
#include "log.h"
#include "systemqueries.h"
#include "table.h"
#include "tableops.h"
#include "waitcursor.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

constexpr int LineLimit = 255;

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

// Walks the table from the first record to the end, calling `each` on every record. False
// when the table could not be read to its end (the guarded first move reports its failure) or
// `each` asked to stop.
bool forEachRecord(Table &table, const std::function<bool()> &each)
{
    FrozenControls off(table);
    if (!TableFirst(table))
        return false;
    while (!table.Eof()) {
        if (!each())
            return false;
        if (!table.Next())
            return false;
    }
    return true;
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

// A record's value of the field with the given index, in the field's type.
using RecordValue = std::function<QVariant(int field)>;

// The same walk, handing `each` the record's values: from one scan where the table allows,
// otherwise from the cursor.
bool forEachRecordValues(Table &table, const std::function<bool(const RecordValue &)> &each)
{
    if (!scannable(table)) {
        const RecordValue fromCursor = [&table](int i) { return table.Fields()[i]->Value(); };
        return forEachRecord(table, [&] { return each(fromCursor); });
    }
    FrozenControls off(table);
    if (!TableFirst(table))
        return false;
    const SqlDialect &dialect = table.Engine()->dialect();
    const DbRow *current = nullptr;
    // The value the cursor would make of the column.
    const RecordValue fromRow = [&](int i) { return dialect.fromDb(current->value(i), table.Fields()[i]->DataType()); };
    bool stopped = false;
    const bool read = table.ScanStoredFields([&](const DbRow &row) {
        current = &row;
        stopped = !each(fromRow);
        return !stopped;
    });
    if (!read || stopped)
        return false;
    // Left at its end, as a walk through it leaves it.
    table.Last();
    return true;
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

bool writeLines(ExportWriter &out, const std::function<bool(const ScriptLineSink &)> &produce, int *error)
{
    const bool ok = produce([&](const QString &line) { return out.writeLine(line) == 0; });
    const int rc = out.close();
    if (error)
        *error = rc;
    return ok && rc == 0;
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

    // A table that cannot be read still gets a whole page; the rows read so far stay in it.
    const QString cellStart = HtmlCellStart();
    const QString cellEnd = HtmlCellEnd();
    const QString rowStart = HtmlRowStart();
    const QString rowEnd = HtmlRowEnd();
    const qsizetype cellRoom = HtmlLineLimit - cellStart.size() - cellEnd.size();
    forEachRecordValues(table, [&](const RecordValue &value) {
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
        const QString message = QStringLiteral("Feil under skriving av fil: %1  (%2: %3)")
                                    .arg(QDir::toNativeSeparators(path))
                                    .arg(rc)
                                    .arg(QString::fromLocal8Bit(std::strerror(rc)));
        WriteLog(QStringLiteral("FEIL: ") + message);
        if (error)
            *error = message;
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
        if (f->DataType() == FieldType::Memo) {
            // The text between its line breaks, without copying it first.
            const QString text = f->Value().toString();
            const QStringView all(text);
            qsizetype from = 0;
            for (qsizetype i = 0; i < all.size(); ++i) {
                const char16_t c = all[i].unicode();
                if (c == u'\n' || c == u'\r') {
                    line += all.mid(from, i - from);
                    from = i + 1;
                }
            }
            line += all.mid(from);
        } else {
            line += fieldText(*f);
        }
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
void exportTextScanned(Table &table, TextFile &file)
{
    FrozenControls off(table);
    // The guarded first move posts a pending edit and reports a table that cannot be read.
    if (!TableFirst(table))
        return;
    std::vector<FieldTextEncoder> encoders;
    for (const Field *f : table.Fields())
        encoders.emplace_back(*f, table.Engine()->dialect(), true);
    // Lines go out a few dozen kilobytes at a time; a write that fails leaves those lines
    // out, and the next ones are tried all the same.
    constexpr qsizetype ChunkSize = 1 << 16;
    QByteArray chunk;
    chunk.reserve(2 * ChunkSize);
    const bool read = table.ScanStoredFields([&](const DbRow &row) {
        for (size_t i = 0; i < encoders.size(); ++i) {
            if (i > 0)
                chunk += '\t';
            encoders[i].append(chunk, row, int(i));
        }
        chunk.append("\r\n", 2);
        if (chunk.size() >= ChunkSize) {
            file.writeBytes(chunk);
            chunk.resize(0);
        }
        return true;
    });
    if (!chunk.isEmpty())
        file.writeBytes(chunk);
    // The table is left at its end, as a walk through it leaves it.
    if (read)
        table.Last();
}

} // namespace

bool TableExportText(Table &table, const QString &fileName)
{
    TextFile file;
    if (CreateTextFile(file, fileName) != 0)
        return false;
    if (scannable(table)) {
        exportTextScanned(table, file);
        return CloseTextFile(file) == 0;
    }
    // Lines go out a few dozen kilobytes at a time (the file adds the line end after each
    // write); a write that fails leaves those lines out, and the next ones are tried all the
    // same.
    constexpr qsizetype ChunkSize = 1 << 15;
    QString chunk;
    chunk.reserve(2 * ChunkSize);
    int lines = 0; // in the chunk; a line may be empty
    auto writeChunk = [&] {
        if (lines > 0)
            WriteTextLine(file, chunk);
        chunk.resize(0);
        lines = 0;
    };
    forEachRecord(table, [&] {
        if (lines++ > 0)
            chunk += QLatin1String("\r\n");
        appendTextLine(chunk, table);
        if (chunk.size() >= ChunkSize)
            writeChunk();
        return true;
    });
    writeChunk();
    return CloseTextFile(file) == 0;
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

bool SqlInsertScript(const ScriptLineSink &sink, Table &table, const QString &name)
{
    WaitCursor wait;
    QStringList names;
    for (const Field *f : table.Fields())
        names << f->FieldName();
    const QString insert = QStringLiteral("INSERT INTO ") + name + QLatin1Char('(') + names.join(QLatin1Char(','))
        + QLatin1Char(')');
    return forEachRecordValues(table, [&](const RecordValue &value) {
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

void SqlInsertScript(QStringList &list, Table &table, const QString &name)
{
    SqlInsertScript([&](const QString &line) { list << line; return true; }, table, name);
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
        return true;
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
    return writeLines(out, [&](const ScriptLineSink &sink) { return SqlInsertScript(sink, table, name); }, error);
}
