#pragma once
// The lines of the program's log without their time stamps, for the tests that read what was
// logged; with a prefix, only the lines that start with it.
#include "cp1252.h"
#include "log.h"

#include <QFile>
#include <QStringList>

inline QStringList LoggedLines(const QString &prefix = {})
{
    QFile f(LogFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    const int stamp = int(LogTimeStamp().size()) + 1;
    for (const QString &l : fromCp1252(f.readAll()).split("\r\n", Qt::SkipEmptyParts))
        if (prefix.isEmpty() || l.mid(stamp).startsWith(prefix))
            out << l.mid(stamp);
    return out;
}
