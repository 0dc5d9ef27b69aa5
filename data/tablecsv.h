#pragma once
// A table written for spreadsheets: CSV in UTF-8 (with the byte-order mark spreadsheets look
// for), a header row of the column titles, commas between fields, CR LF between records and
// RFC 4180 quoting, so that a memo's line breaks stay inside its quoted field. The records are
// those the table's filter shows, in its order, every stored field as the text export gives it.
#include <QByteArray>
#include <QString>
#include <QStringList>

class Table;

// One field as RFC 4180 wants it: quoted when it holds a comma, a quote, a line break or
// blanks at either end, with inner quotes doubled.
QByteArray CsvField(const QString &text, char separator = ',');
// One record line with its CR LF.
QByteArray CsvLine(const QStringList &fields, char separator = ',');

// Writes the file (through an unfinished name renamed into place); false, with the reason
// reported as the text export reports it, when it cannot be written or the table read.
bool TableExportCsv(Table &table, const QString &fileName);
