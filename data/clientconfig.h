#pragma once
// The database engine's client configuration: the protocols the client can use, the protocol
// it uses when the program does not choose one, and the server it talks to. It is a small INI
// file of its own, "ffclient.ini" in the user's configuration folder ($XDG_CONFIG_HOME/Varnholt,
// by default ~/.config/Varnholt), Windows-1252 with CR LF like the suite's other INI files.
#include <QString>
#include <QStringList>

// "Single User", "TCP/IP", "IPX/SPX".
QStringList ClientConfigProtocolNames();
// The configured protocol's name; "Single User" when none is configured.
QString ClientConfigReadProtocol();
QString ClientConfigReadServerName();
// False when the file cannot be written; ClientConfigErrorText() says why.
bool ClientConfigWriteServerName(const QString &name);
bool ClientConfigWriteProtocolName(const QString &name);
QString ClientConfigErrorText();

QString ClientConfigFilePath();
// Puts the file somewhere else (tests); an empty path restores the usual place.
void SetClientConfigFilePath(const QString &path);
