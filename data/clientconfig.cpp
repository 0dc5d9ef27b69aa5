/*
 * Reads and writes two values of the client's INI file, the protocol and the server name, each
 * under the key "Name" in a section of its own. Nothing is cached: every read loads the file
 * again, and every write loads it, changes one value and saves it. The path and the last error
 * text are shared by all functions here.
 */
#include "clientconfig.h"

#include "inifile.h"
#include "safefile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString g_path;
QString g_error;

const QString kProtocolSection = QStringLiteral("Protocol");
const QString kServerSection = QStringLiteral("Server");
const QString kName = QStringLiteral("Name");

// Gives a null string when the file cannot be loaded, with the reason left in g_error.
QString readValue(const QString &section)
{
    // The first read of a run (the engine's start) clears what a writer killed half-way
    // left beside the file; every write clears them too.
    static QString cleaned;
    const QString path = ClientConfigFilePath();
    // Remembers the path rather than a flag, so a file moved by SetClientConfigFilePath() gets its
    // own cleaning.
    if (cleaned != path) {
        const QFileInfo info(path);
        RemoveStaleTemporaryFiles(info.absolutePath(), info.fileName());
        cleaned = path;
    }
    IniFile ini;
    if (!ini.load(path, &g_error))
        return QString();
    return ini.value(section, kName);
}

bool writeValue(const QString &section, const QString &value)
{
    g_error.clear();
    const QString path = ClientConfigFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        g_error = QStringLiteral("Kan ikke lage mappen ") + QFileInfo(path).absolutePath();
        return false;
    }
    // Loading first keeps the other section's value through the save; if the load fails, nothing
    // is written.
    IniFile ini;
    if (!ini.load(path, &g_error))
        return false;
    ini.setValue(section, kName, value);
    return ini.save(&g_error);
}

} // namespace

QStringList ClientConfigProtocolNames()
{
    return {QStringLiteral("Single User"), QStringLiteral("TCP/IP"), QStringLiteral("IPX/SPX")};
}

QString ClientConfigReadProtocol()
{
    const QString name = readValue(kProtocolSection);
    // An unknown name in the file counts as "Single User", so callers only ever see a name from
    // the list.
    return ClientConfigProtocolNames().contains(name) ? name : QStringLiteral("Single User");
}

QString ClientConfigReadServerName()
{
    return readValue(kServerSection);
}

bool ClientConfigWriteServerName(const QString &name)
{
    return writeValue(kServerSection, name);
}

bool ClientConfigWriteProtocolName(const QString &name)
{
    return writeValue(kProtocolSection, name);
}

QString ClientConfigErrorText()
{
    return g_error;
}

QString ClientConfigFilePath()
{
    if (!g_path.isEmpty())
        return g_path;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QStringLiteral("/Varnholt/ffclient.ini");
}

void SetClientConfigFilePath(const QString &path)
{
    g_path = path;
}
