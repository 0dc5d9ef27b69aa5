#pragma once
// The settings store: VARNHOLT.INI (or the per-database file) and the user's own file beside
// it, held in memory and written at fixed points; the program's folder tree; window
// placements; the current user; the command-line switches; start-up and shutdown.
//
// Everything here is process-wide state used from the GUI thread only. Reads and writes act
// on the current section of the file that backs the store at the moment of the call; writes
// change memory only until the next flush.
#include <QString>
#include <QStringList>

class QWidget;

// --- Typed reads and writes on the current section ---------------------------------------
// Values are cut to 255 characters. A missing or unparsable value reads as the default.
QString ReadSetting(const QString &key);
int ReadSettingInt(const QString &key);
bool ReadSettingBool(const QString &key);    // true for a non-zero integer
double ReadSettingFloat(const QString &key); // the locale's decimal notation
void WriteSetting(const QString &key, const QString &value);
void WriteSettingBool(const QString &key, bool value); // "1" / "0"
void WriteSettingInt(const QString &key, int value);
void WriteSettingFloat(const QString &key, double value);

// Keys that hold the texts "Ja" and "Nei". A value that is neither gives `otherwise`, so
// ReadSettingJaNei(key, false) is "checked only when Ja" and (key, true) "checked unless Nei".
bool ReadSettingJaNei(const QString &key, bool otherwise);
void WriteSettingJaNei(const QString &key, bool value);

// True when the current section holds the key.
bool SettingExists(const QString &key);
// Takes the key out of the current section (nothing happens when it is not there).
void RemoveSetting(const QString &key);

// --- Current section ------------------------------------------------------------------------
void SelectSettingsSection(const QString &section); // cut to 63 characters
void ResetSettingsSection();                        // back to "STANDARD"
QString CurrentSettingsSection();

// --- Backing file ---------------------------------------------------------------------------
// A failed flush returns false and leaves the store and its backing file as they were, so
// nothing is lost; SettingsErrorText() says why. A store without changes since it was
// loaded or last flushed is not rewritten (other programs of the suite may have written the
// file meanwhile), except that an absent file is created.
bool FlushSettings();
bool OpenUserSettings();            // flush, then back the store by the user's file
bool OpenMainSettings();            // flush, then back the store by the settings file again
bool OpenSettingsFile(const QString &path); // flush, then make `path` the settings file
QString SettingsErrorText();        // reason of the last failed flush or load

QString SettingsFilePath();         // "VARNHOLT.INI" before start-up, then absolute
QString BackingFilePath();          // the file the store is backed by at this moment
QString EtcFolder();                // with a trailing separator
QString UserSettingsFilePath();     // etc folder + CurrentUserName() + ".INI"
bool SettingsFileReadOnly();        // the settings file exists and cannot be written

// --- Folders ------------------------------------------------------------------------------
// Folder names keep their given spelling with backslashes ("data\ff2") as keys of section
// "FOLDERS"; the paths on disk use the platform's separator and end with one.
QString BaseFolder();               // $APPDATA/Varnholt/, else $XDG_DATA_HOME/Varnholt/, else ~/.local/share/Varnholt/
QString varnholtpath(const QString &name);
void SetFolderPath(const QString &name, const QString &path);
void CreateFolderTree();
const QStringList &FolderTreeNames(); // the 24 names in creation order
bool mkdirsafe(const QString &path);
QString StandardTextsFile();
QString ProgramFilePath();          // absolute path of the running program file

// --- Current user ---------------------------------------------------------------------------
QString CurrentUserName();          // upper case
void SetCurrentUserName(const QString &name);

// --- Window placement (user file, section "VINDU-" + name) -----------------------------------
void SaveWindowPlacement(QWidget *window, const QString &windowName, const QString &extra = QString());
QString RestoreWindowPlacement(QWidget *window, const QString &windowName);

// --- Keys the foundation reads itself ---------------------------------------------------------
QString ReadNetAlias();             // "Verkstua" when empty
int ReadLastAccountIn();
void WriteLastAccountIn(int account);
void WriteLastAccountOut(int account);

// --- Stored passwords ---------------------------------------------------------------------
QString ScramblePassword(const QString &plain);
QString UnscramblePassword(const QString &stored);

// --- Switches ------------------------------------------------------------------------------
bool LogSwitch();                   // LogToFile; nothing is logged while it is false
void SetLogSwitch(bool on);
bool VerboseSwitch();               // verbose logging
void SetVerboseSwitch(bool on);
QString CommandLineUser();          // "--user" value, at most 63 characters
QString CommandLineAddress();       // "-ip" value, at most 15 characters
bool InstallSwitch();               // "-install" was given

// --- Start-up and shutdown -------------------------------------------------------------------
// `arguments` is the whole command line, the program itself first (QCoreApplication's
// arguments() or argv). Runs before any window is created.
void SettingsStartup(const QStringList &arguments);
void SettingsStartup(int argc, char **argv);
void SettingsShutdown();

// Puts every process-wide value of the store and the log back to its state before start-up
// and drops the store without flushing. For tests that start and stop the store repeatedly.
void ResetSettingsStore();
