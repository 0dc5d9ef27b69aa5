#pragma once
// What `reklamasjon --help` and `reklamasjon --version` print. Both are answered before
// anything else starts, so they work without a display and touch no file.
#include <QString>
#include <QStringList>

enum class InformationRequest { None, Help, Version };

// The first of "--help" (or "-h") and "--version" among the arguments after the program's
// own name; None when neither is there.
InformationRequest FindInformationRequest(const QStringList &arguments);

QString ProgramVersion();
QString VersionText(); // "reklamasjon <version>"
QString UsageText();   // the switches the program understands
