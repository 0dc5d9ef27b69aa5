/*
 * Turns a table's stored fields into CSV text and writes it in chunks. The column titles and the
 * list of exported fields are built in one pass, so both share the order in which the scan
 * delivers its columns. Each value goes from the database's form to the field's type, then to
 * text, and is quoted only where needed. A failed read abandons the file, while a failed write is
 * reported through the code that closing returns.
 */
#include "tablecsv.h"

#include "dbengine.h"
#include "dbrow.h"
#include "exportwriter.h"
#include "field.h"
#include "log.h"
#include "table.h"

#include <QDir>
#include <cstring>

QByteArray CsvField(const QString &text, char separator)
{
    // The empty check must come first, as front() and back() need a character; an empty text is
    // written as nothing, without quotes.
    bool quote = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    for (const QChar c : text) {
        if (quote)
            break;
        quote = c == QLatin1Char(separator) || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    }
    const QByteArray utf8 = text.toUtf8();
    if (!quote)
        return utf8;
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    // Going byte by byte is sound in UTF-8, where no part of a multi-byte character equals a
    // quote: 5" rør becomes "5"" rør".
    for (const char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

QByteArray CsvLine(const QStringList &fields, char separator)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += CsvField(fields[i], separator);
    }
    line += "\r\n";
    return line;
}

bool TableExportCsv(Table &table, const QString &fileName)
{
    ExportWriter out;
    if (const int rc = out.create(fileName); rc != 0) {
        ShowTextFileFailure(QStringLiteral("Feil under oppretting av ny fil: %1  (%2)").arg(fileName).arg(rc));
        return false;
    }
    QList<const Field *> fields;
    QStringList titles;
    for (const Field *f : table.Fields()) {
        // The scan leaves calculated fields out, so skipping them here keeps fields[i] matched to
        // column i of the row.
        if (f->Calculated())
            continue;
        fields << f;
        titles << f->DisplayLabel();
    }
    QByteArray chunk("\xEF\xBB\xBF");
    chunk += CsvLine(titles);
    const SqlDialect *d = table.Engine() ? &table.Engine()->dialect() : nullptr;
    QStringList values;
    constexpr qsizetype ChunkSize = 1 << 16;
    // Tells a scan stopped by a failed write from a table that could not be read.
    bool writeFailed = false;
    // Without an engine there is no dialect, and the export takes the read failure path below.
    const bool read = d && table.ScanStoredFields([&](const DbRow &row) {
        values.resize(0);
        for (int i = 0; i < fields.size(); ++i)
            values << fields[i]->TextOf(d->fromDb(row.value(i), fields[i]->DataType()));
        chunk += CsvLine(values);
        if (chunk.size() >= ChunkSize) {
            if (out.writeBytes(chunk) != 0) {
                writeFailed = true;
                return false;
            }
            chunk.resize(0);
        }
        return true;
    });
    if (!read && !writeFailed) {
        // A file that lacks records of its table cannot be told from a whole one: none is left.
        out.abandon();
        WriteLog(QStringLiteral("FEIL: Kan ikke lese tabellen %1 for eksport til %2").arg(table.TableName(), fileName));
        ShowTextFileFailure(QStringLiteral("Kan ikke lese tabellen %1: %2").arg(table.TableName(), table.LastError().message));
        return false;
    }
    // Writes the last, partly filled chunk; its result is left to close().
    if (!writeFailed && !chunk.isEmpty())
        out.writeBytes(chunk);
    if (const int rc = out.close(); rc != 0) {
        const QString message = QStringLiteral("Feil under skriving av fil: %1  (%2: %3)")
                                    .arg(QDir::toNativeSeparators(fileName))
                                    .arg(rc)
                                    .arg(QString::fromLocal8Bit(std::strerror(rc)));
        WriteLog(QStringLiteral("FEIL: ") + message);
        ShowTextFileFailure(message);
        return false;
    }
    return true;
}
