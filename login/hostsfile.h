#pragma once
// Finding the database server "ff_server" in a hosts file.
#include <QByteArray>
#include <QString>

// The address of the last entry naming "ff_server": the text before the line's first tab, or
// before its first blank when it has no tab. Leading blanks are skipped and comment lines
// ("#") are not entries. Empty when no line names it.
QString FfServerAddressFromHosts(const QByteArray &hostsText);

// The system's hosts file.
QString HostsFilePath();
