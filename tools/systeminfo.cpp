/*
 * Turns facts about the machine, the build and the database connections into plain values and
 * display strings. Reading is kept apart from formatting: the memory query passes the file's text
 * to a parser that works on any byte array, and the list of engines is collected by one function
 * and made into lines by another. The functions keep no state of their own; the engines come from
 * the data module's tables as they stand at the time of the call.
 */
#include "systeminfo.h"

#include "dbengine.h"
#include "table.h"
#include "tdatafiler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

MemoryStatus MemoryStatusFrom(const QByteArray &meminfo)
{
    quint64 totalKb = 0, availableKb = 0, freeKb = 0;
    bool haveAvailable = false;
    for (const QByteArray &line : meminfo.split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        bool ok = false;
        const quint64 kb = parts[1].toULongLong(&ok);
        if (!ok)
            continue;
        if (parts[0] == "MemTotal:")
            totalKb = kb;
        else if (parts[0] == "MemAvailable:") {
            availableKb = kb;
            haveAvailable = true;
        } else if (parts[0] == "MemFree:")
            freeKb = kb;
    }
    MemoryStatus s;
    s.totalBytes = totalKb * 1024;
    if (totalKb > 0) {
        // An available figure that was read wins even when it is 0; free memory stands in only
        // when that line is missing. The cap at the total keeps the unsigned subtraction below
        // from wrapping round. With 8000 in all and 2000 available, the load is 6000 * 100 / 8000
        // = 75, decimals cut off.
        const quint64 available = qMin(haveAvailable ? availableKb : freeKb, totalKb);
        s.loadPercent = int((totalKb - available) * 100 / totalKb);
    }
    return s;
}

MemoryStatus QueryMemoryStatus()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return MemoryStatusFrom(f.readAll());
}

QString PhysicalMemoryText(quint64 bytes, const QLocale &locale)
{
    QLocale l = locale;
    // A locale may carry the option that drops the separators, as the C locale does, so it is
    // cleared on a copy.
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    return l.toString(qulonglong(bytes / 1024)) + QStringLiteral(" KB");
}

QString MemoryLoadText(int percent)
{
    return QStringLiteral("%1 %").arg(percent);
}

QString ParameterCaption(const QStringList &parameters)
{
    return parameters.isEmpty() ? QStringLiteral("Ingen parametere til programmet") : QStringLiteral("Parameter:");
}

QString ApplicationDataFolder()
{
    const QString appdata = qEnvironmentVariable("APPDATA");
    if (!appdata.isEmpty())
        return appdata;
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty())
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QStringList DatabaseEngineTexts(const QList<DbEngine *> &engines)
{
    QStringList lines;
    QSet<QString> seen;
    for (DbEngine *e : engines) {
        if (!e || !e->isOpen())
            continue;
        const QString version = e->versionText();
        // The text itself is the key: two open engines with the same version text give one line,
        // in the order first met.
        if (version.isEmpty() || seen.contains(version))
            continue;
        seen.insert(version);
        lines << version;
    }
    return lines;
}

QList<DbEngine *> EnginesInUse()
{
    QList<DbEngine *> engines;
    if (!DataFiler)
        return engines;
    for (Table *t : DataFiler->AllTables())
        if (t->Engine() && !engines.contains(t->Engine()))
            engines << t->Engine();
    return engines;
}

QString BuildIdText()
{
    // The date is the day this source file was compiled, which a partial build can leave older
    // than the program.
    return QStringLiteral("%1 %2, %3").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                                           QStringLiteral(__DATE__));
}

QString BuildToolText()
{
#if defined(__clang__)
    // Clang defines __GNUC__ too, so it has to be tested first.
    const QString compiler = QStringLiteral("Clang ") + QStringLiteral(__clang_version__);
#elif defined(__GNUC__)
    const QString compiler = QStringLiteral("GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#else
    const QString compiler = QStringLiteral("C++");
#endif
    return compiler + QStringLiteral(", Qt ") + QStringLiteral(QT_VERSION_STR);
}

QString PrintEngineVersionText()
{
    // The millimetre engine draws through Qt's printing; its version is the toolkit's.
    return QStringLiteral("Qt Print Support ") + QStringLiteral(QT_VERSION_STR) + QStringLiteral("  ")
           + QStringLiteral(__DATE__);
}
