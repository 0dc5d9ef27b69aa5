/*
 * Scans the hosts text line by line for "ff_server" and returns the leading part of the matching
 * line.
 */
#include "hostsfile.h"

#include "cp1252.h"
#include "systemqueries.h"

#include <QStringList>

QString FfServerAddressFromHosts(const QByteArray &hostsText)
{
    QString address;
    for (QString line : fromCp1252(hostsText).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        qsizetype start = 0;
        while (start < line.size() && (line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t')))
            ++start;
        line = line.mid(start);
        // The name matches anywhere in the line, even inside a longer name or a trailing comment.
        if (line.startsWith(QLatin1Char('#')) || !line.contains(QLatin1String("ff_server")))
            continue;
        qsizetype end = line.indexOf(QLatin1Char('\t'));
        if (end < 0)
            end = line.indexOf(QLatin1Char(' '));
        // A tab at index 8 gives the first 8 characters. Each later match overwrites the earlier
        // one, so the last wins.
        address = end < 0 ? line : line.left(end);
    }
    return address;
}

QString HostsFilePath()
{
    return QueryHostsFolder() + QStringLiteral("/hosts");
}
