#pragma once
// Qt's own texts (the save, open and print dialogs, the overwrite question, the buttons of
// its message boxes) in Norwegian, like the rest of the program.
#include <QString>

// Installs Qt's Norwegian translation for the whole program: Bokmål where the system has
// it, otherwise Nynorsk (Debian ships Qt's texts in Nynorsk only), which a Norwegian user
// reads far better than English. Returns the file loaded, or an empty text when none was
// found and Qt's dialogs stay in English. A second call installs nothing more.
QString InstallQtTranslations();
