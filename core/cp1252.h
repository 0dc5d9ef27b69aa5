#pragma once
// Windows-1252, the code page of the suite's INI files, log and exports.
// Qt 6.4 has no converter for it, so the program carries its own.
#include <QByteArray>
#include <QString>
#include <QStringView>

// Characters that Windows-1252 cannot hold become '?'. The five byte values that the code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the
// same value and back, so any byte string survives a decode and encode unchanged.
QByteArray toCp1252(const QString &text);
// The same, appended to `out` (no copy of its own for each line of a long export).
void appendCp1252(QByteArray &out, QStringView text);
// UTF-8 text appended as Windows-1252, the same bytes as appendCp1252 of the decoded text,
// without decoding it first. False, with nothing appended, when the text is not plain
// well-formed UTF-8 of the basic plane (or holds a byte order mark): take the general way then.
bool appendUtf8AsCp1252(QByteArray &out, QByteArrayView utf8);
// The same, but false also for a text holding a control character (C0, DEL or C1), which
// the caller writes its own way.
bool appendPlainUtf8AsCp1252(QByteArray &out, QByteArrayView utf8);
QString fromCp1252(const QByteArray &bytes);
