#pragma once
// Qt's own texts (the save, open and print dialogs, the overwrite question, the buttons of
// its message boxes) in Norwegian Bokmål, like the rest of the program.
#include <QStringList>

// Installs Qt's Norwegian translations for the whole program, Bokmål before anything else:
// Qt's own Bokmål where the system has it, then the Bokmål built into the program, and only
// for the texts neither has, Qt's Nynorsk (the one Debian ships). Returns the files
// installed, the one asked first last; empty when none could be loaded and Qt's dialogs
// stay in English. A second call installs nothing more.
QStringList InstallQtTranslations();
