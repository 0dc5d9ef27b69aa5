#pragma once
// What the system information window tells support, answered from the running system:
// memory, folders that stand for the Windows ones, the parameters and the database engines
// in use.
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class DbEngine;

struct MemoryStatus
{
    quint64 totalBytes = 0;
    int loadPercent = 0; // memory in use, of the total
};

// From the text of /proc/meminfo (MemTotal, MemAvailable); zeros when it cannot be read.
MemoryStatus MemoryStatusFrom(const QByteArray &meminfo);
MemoryStatus QueryMemoryStatus();

// Kilobytes as a whole number with the locale's thousands separator: "1 048 576 KB".
QString PhysicalMemoryText(quint64 bytes, const QLocale &locale = QLocale::system());
QString MemoryLoadText(int percent); // "43 %"

// The caption over the parameter list: "Parameter:" or "Ingen parametere til programmet".
QString ParameterCaption(const QStringList &parameters);

// The folder that stands for the application-data folder: $APPDATA when set, else the XDG
// data folder ($XDG_DATA_HOME, default ~/.local/share).
QString ApplicationDataFolder();

// One line per engine: its product and version and the database it serves, engines of the
// same version and kind once each.
QStringList DatabaseEngineTexts(const QList<DbEngine *> &engines);
// The connections the data module's tables use at this moment.
QList<DbEngine *> EnginesInUse();

// The build's identity and tool, and the print engine's version text.
QString BuildIdText();
QString BuildToolText();
QString PrintEngineVersionText();
