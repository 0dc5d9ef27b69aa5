#include "settings.h"

#include <QMap>

// First cut: an in-memory store so that callers can be built; files come next.
namespace {
QMap<QString, QMap<QString, QString>> g_store;
QString g_section = QStringLiteral("STANDARD");
QString g_user;
bool g_log = false;
bool g_verbose = false;
QString &value(const QString &key) { return g_store[g_section.toUpper()][key.toUpper()]; }
} // namespace

QString ReadSetting(const QString &key) { return value(key).left(255); }
int ReadSettingInt(const QString &key) { return ReadSetting(key).toInt(); }
bool ReadSettingBool(const QString &key) { return ReadSettingInt(key) != 0; }
double ReadSettingFloat(const QString &key) { return ReadSetting(key).toDouble(); }
void WriteSetting(const QString &key, const QString &v) { value(key) = v.left(255); }
void WriteSettingBool(const QString &key, bool v) { WriteSetting(key, v ? "1" : "0"); }
void WriteSettingInt(const QString &key, int v) { WriteSetting(key, QString::number(v)); }
void WriteSettingFloat(const QString &key, double v) { WriteSetting(key, QString::number(v)); }
bool ReadSettingJaNei(const QString &key, bool otherwise)
{
    const QString v = ReadSetting(key);
    return v == "Ja" ? true : v == "Nei" ? false : otherwise;
}
void WriteSettingJaNei(const QString &key, bool v) { WriteSetting(key, v ? "Ja" : "Nei"); }
bool SettingExists(const QString &key) { return g_store[g_section.toUpper()].contains(key.toUpper()); }
void SelectSettingsSection(const QString &s) { g_section = s.left(63); }
void ResetSettingsSection() { g_section = QStringLiteral("STANDARD"); }
QString CurrentSettingsSection() { return g_section; }
bool FlushSettings() { return true; }
bool OpenUserSettings() { return true; }
bool OpenMainSettings() { return true; }
bool OpenSettingsFile(const QString &) { return true; }
QString SettingsErrorText() { return {}; }
QString SettingsFilePath() { return QStringLiteral("VARNHOLT.INI"); }
QString BackingFilePath() { return SettingsFilePath(); }
QString EtcFolder() { return {}; }
QString UserSettingsFilePath() { return {}; }
bool SettingsFileReadOnly() { return false; }
QString BaseFolder() { return {}; }
QString varnholtpath(const QString &) { return {}; }
void SetFolderPath(const QString &, const QString &) {}
void CreateFolderTree() {}
const QStringList &FolderTreeNames() { static const QStringList n; return n; }
bool mkdirsafe(const QString &) { return false; }
QString StandardTextsFile() { return {}; }
QString ProgramFilePath() { return {}; }
QString CurrentUserName() { return g_user.isEmpty() ? QStringLiteral("BRUKER") : g_user.toUpper(); }
void SetCurrentUserName(const QString &name) { g_user = name.left(63); WriteSetting("Brukernavn", g_user); }
void SaveWindowPlacement(QWidget *, const QString &, const QString &) {}
QString RestoreWindowPlacement(QWidget *, const QString &) { return {}; }
QString ReadNetAlias() { const QString a = ReadSetting("Net_Alias"); return a.isEmpty() ? "Verkstua" : a; }
int ReadLastAccountIn() { return ReadSetting("Konto_Sistekontoinn").left(12).toInt(); }
void WriteLastAccountIn(int a) { if (a) WriteSettingInt("Konto_Sistekontoinn", a); }
void WriteLastAccountOut(int a) { if (a) WriteSettingInt("Konto_Sistekontout", a); }
QString ScramblePassword(const QString &p) { return p; }
QString UnscramblePassword(const QString &s) { return s; }
bool LogSwitch() { return g_log; }
void SetLogSwitch(bool on) { g_log = on; }
bool VerboseSwitch() { return g_verbose; }
void SetVerboseSwitch(bool on) { g_verbose = on; }
QString CommandLineUser() { return {}; }
QString CommandLineAddress() { return {}; }
bool InstallSwitch() { return false; }
void SettingsStartup(const QStringList &) {}
void SettingsStartup(int, char **) {}
void SettingsShutdown() {}
void ResetSettingsStore() { g_store.clear(); ResetSettingsSection(); g_user.clear(); }
