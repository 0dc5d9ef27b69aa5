#include "settings.h"

#include "cp1252.h"
#include "fileutils.h"
#include "inifile.h"
#include "log.h"
#include "safefile.h"
#include "systemqueries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QScreen>
#include <QSet>
#include <QWidget>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kStandard = QStringLiteral("STANDARD");
const QString kFolders = QStringLiteral("FOLDERS");
constexpr int kValueLimit = 255;
constexpr int kNameLimit = 63;

// Frame of a scrambled password; any fixed pair that is not blank does, since blanks at the
// ends of a value are not kept by the INI format.
constexpr char kScrambleLead = '{';
constexpr char kScrambleTrail = '}';

struct State
{
    QString settingsPath = QStringLiteral("VARNHOLT.INI");
    QString etcFolder;
    QString section = kStandard;
    QString userName;
    QString commandLineUser;
    QString commandLineAddress;
    bool logSwitch = false;
    bool verbose = false;
    bool install = false;
    QString lastError;
    IniFile store;
    // Stores whose flush failed when the store switched files; they are used again instead
    // of the file on disk, so that changes are not lost, and retried at every switch.
    QHash<QString, IniFile> parked;
    // Read-only files whose held-back changes the log has named once already.
    QSet<QString> readOnlyLogged;
};

State &st()
{
    static State s;
    return s;
}

QString withSeparator(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

// Folder names are spelt with backslashes ("data\ff2"); on disk they use our separator.
QString folderOnDisk(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

QString fileKey(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Flushes the store as one of the store's own steps (a switch of file, a folder lookup).
// Failures go to the log, since no caller may be there to report them. Changes held back by
// a read-only file are logged once a file: every window placement switches files, and the
// same line at each would bury the log.
bool flushQuietly()
{
    State &s = st();
    if (s.store.path().isEmpty())
        return true;
    if (IniFile::isReadOnlyFile(s.store.path())) {
        if (!s.store.isModified())
            return true;
        s.lastError = QStringLiteral("%1 er skrivebeskyttet").arg(QDir::toNativeSeparators(s.store.path()));
        if (!s.readOnlyLogged.contains(fileKey(s.store.path()))) {
            s.readOnlyLogged.insert(fileKey(s.store.path()));
            WriteLog(QStringLiteral("FEIL: Kan ikke lagre innstillingene: %1").arg(s.lastError));
        }
        return false;
    }
    if (FlushSettings())
        return true;
    WriteLog(QStringLiteral("FEIL: Kan ikke lagre innstillingene: %1").arg(s.lastError));
    return false;
}

// Drops the group's and others' bits of a file or folder of this user.
void makePrivate(const QString &path, mode_t keep)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        ::chmod(name.constData(), info.st_mode & keep);
}

// Makes `path` the backing file, after flushing the one that is left. A private file (the
// user's own, which may hold a remembered password) is kept readable by its owner only.
bool switchTo(const QString &path, bool privateFile = false)
{
    State &s = st();
    const bool flushed = flushQuietly();
    if (!s.store.path().isEmpty() && s.store.isModified())
        s.parked.insert(fileKey(s.store.path()), s.store);
    else if (!s.store.path().isEmpty())
        s.parked.remove(fileKey(s.store.path()));

    const QString key = fileKey(path);
    if (privateFile)
        makePrivate(path, 0700);
    if (s.parked.contains(key)) {
        s.store = s.parked.take(key);
        return flushed;
    }
    QString why;
    s.store.setPrivate(privateFile);
    if (!s.store.load(path, &why)) {
        // An unreadable file reads as defaults and is never written over (the INI file
        // refuses that), so reporting it is all there is to do.
        s.lastError = why;
        WriteLog(QStringLiteral("FEIL: Kan ikke lese innstillingene i %1: %2")
                     .arg(QDir::toNativeSeparators(path), why));
    }
    return flushed;
}

QString programFolder()
{
    return withSeparator(QFileInfo(ProgramFilePath()).absolutePath());
}

} // namespace

// --- Typed reads and writes --------------------------------------------------------------

QString ReadSetting(const QString &key)
{
    return st().store.value(st().section, key).left(kValueLimit);
}

int ReadSettingInt(const QString &key)
{
    bool ok = false;
    const int v = ReadSetting(key).trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool ReadSettingBool(const QString &key)
{
    return ReadSettingInt(key) != 0;
}

double ReadSettingFloat(const QString &key)
{
    const QString text = ReadSetting(key).trimmed();
    bool ok = false;
    double v = QLocale().toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(text, &ok);
    return ok ? v : 0.0;
}

void WriteSetting(const QString &key, const QString &value)
{
    st().store.setValue(st().section, key, value.left(kValueLimit));
}

void WriteSettingBool(const QString &key, bool value)
{
    WriteSetting(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void WriteSettingInt(const QString &key, int value)
{
    WriteSetting(key, QString::number(value));
}

void WriteSettingFloat(const QString &key, double value)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    WriteSetting(key, l.toString(value, 'g', QLocale::FloatingPointShortest));
}

bool ReadSettingJaNei(const QString &key, bool otherwise)
{
    const QString v = ReadSetting(key);
    if (v == QLatin1String("Ja"))
        return true;
    if (v == QLatin1String("Nei"))
        return false;
    return otherwise;
}

void WriteSettingJaNei(const QString &key, bool value)
{
    WriteSetting(key, value ? QStringLiteral("Ja") : QStringLiteral("Nei"));
}

bool SettingExists(const QString &key)
{
    return st().store.contains(st().section, key);
}

void RemoveSetting(const QString &key)
{
    st().store.removeKey(st().section, key);
}

// --- Current section ---------------------------------------------------------------------

void SelectSettingsSection(const QString &section)
{
    st().section = section.left(kNameLimit);
}

void ResetSettingsSection()
{
    st().section = kStandard;
}

QString CurrentSettingsSection()
{
    return st().section;
}

// --- Backing file ------------------------------------------------------------------------

bool FlushSettings()
{
    State &s = st();
    if (s.store.path().isEmpty()) {
        s.lastError = QStringLiteral("Innstillingene er ikke åpnet");
        return false;
    }
    // Nothing to write unless something changed or the file is still to be created.
    if (!s.store.isModified() && QFileInfo::exists(s.store.path()))
        return true;
    QString why;
    if (!s.store.save(&why)) {
        s.lastError = why;
        return false;
    }
    return true;
}

// Before start-up (or OpenSettingsFile) no etc folder is known, and both files would be
// bare names in whatever folder the process runs in; the store stays in memory then.
static bool storeIsPlaced()
{
    if (!st().etcFolder.isEmpty())
        return true;
    st().lastError = QStringLiteral("Innstillingene er ikke åpnet");
    return false;
}

bool OpenUserSettings()
{
    return storeIsPlaced() && switchTo(UserSettingsFilePath(), true);
}

bool OpenMainSettings()
{
    return storeIsPlaced() && switchTo(st().settingsPath);
}

bool OpenSettingsFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const bool flushed = switchTo(absolute);
    st().settingsPath = absolute;
    // Without start-up (a tool, a test) the file's own folder serves as the etc folder.
    if (st().etcFolder.isEmpty())
        st().etcFolder = withSeparator(QFileInfo(absolute).absolutePath());
    return flushed;
}

QString SettingsErrorText()
{
    return st().lastError;
}

QString SettingsFilePath()
{
    return st().settingsPath;
}

QString BackingFilePath()
{
    return st().store.path();
}

QString EtcFolder()
{
    return st().etcFolder;
}

QString UserSettingsFilePath()
{
    // The name comes from the login or the command line: it names a file in the etc folder
    // and nothing else, so separators and the like cannot lead elsewhere.
    QString name = CurrentUserName();
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return st().etcFolder + name + QStringLiteral(".INI");
}

bool SettingsFileReadOnly()
{
    return IniFile::isReadOnlyFile(st().settingsPath);
}

// --- Folders -----------------------------------------------------------------------------

QString BaseFolder()
{
    QString root = qEnvironmentVariable("APPDATA");
    if (root.isEmpty())
        root = qEnvironmentVariable("XDG_DATA_HOME");
    if (root.isEmpty())
        root = QDir::homePath() + QStringLiteral("/.local/share");
    return withSeparator(QDir::cleanPath(QDir(root).absolutePath())) + QStringLiteral("Varnholt/");
}

const QStringList &FolderTreeNames()
{
    static const QStringList names = {
        QStringLiteral("archive"),     QStringLiteral("backup"),      QStringLiteral("data"),
        QStringLiteral("data\\myrvang"), QStringLiteral("data\\pcalc"), QStringLiteral("data\\ff2"),
        QStringLiteral("data\\docs"),  QStringLiteral("data\\tfm"),   QStringLiteral("etc"),
        QStringLiteral("export"),      QStringLiteral("export\\xml"), QStringLiteral("export\\pdf"),
        QStringLiteral("export\\csv"), QStringLiteral("export\\html"), QStringLiteral("export\\html\\varer"),
        QStringLiteral("import"),      QStringLiteral("images"),      QStringLiteral("spool"),
        QStringLiteral("tmp"),         QStringLiteral("xml"),         QStringLiteral("log"),
        QStringLiteral("maler"),       QStringLiteral("maler\\docs"), QStringLiteral("maler\\ff2"),
    };
    return names;
}

void SetFolderPath(const QString &name, const QString &path)
{
    const QString saved = st().section;
    st().section = kFolders;
    WriteSetting(name + QStringLiteral("_folder"), withSeparator(path));
    st().section = saved;
}

QString varnholtpath(const QString &name)
{
    const QString base = BaseFolder();
    if (name.isEmpty())
        return base;

    State &s = st();
    const QString saved = s.section;
    s.section = kFolders;
    QString path = ReadSetting(name + QStringLiteral("_folder"));
    s.section = saved;
    if (path.isEmpty())
        path = base + folderOnDisk(name) + QLatin1Char('/');

    // Only folders of our own tree are made here; a folder recorded elsewhere (a server
    // share, say) may simply be away for the moment.
    if (!QFileInfo(path).isDir() && name != QLatin1String("bin") && path.contains(base)) {
        WriteLog(QStringLiteral("hs_reg.varnholtpath(%1): Lager mappen %2").arg(name, path));
        if (!QDir().mkpath(path))
            WriteLog(QStringLiteral("FEIL: hs_reg.varnholtpath(%1): kan ikke opprette mappen %2").arg(name, path));
    }
    path = withSeparator(path);
    SetFolderPath(name, path);
    flushQuietly();
    return path;
}

bool mkdirsafe(const QString &path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) {
        WriteLog(QStringLiteral("Oppretter mappen %1").arg(path));
        return true;
    }
    WriteLog(QStringLiteral("FEIL: [mkdirsafe:%1] kan ikke opprette mappen %2").arg(errno).arg(path));
    return false;
}

void CreateFolderTree()
{
    const QString base = BaseFolder();
    SetFolderPath(QStringLiteral("bin"), programFolder());
    SetFolderPath(QStringLiteral("doc"), withSeparator(QDir::cleanPath(programFolder() + QStringLiteral("../doc"))));
    if (!QFileInfo(base).isDir())
        QDir().mkpath(base);
    for (const QString &name : FolderTreeNames()) {
        const QString path = base + folderOnDisk(name);
        // The single-user databases and the settings files (a remembered password among
        // them) live here: only their owner may read them.
        const bool isPrivate = name.compare(QLatin1String("data\\ff2"), Qt::CaseInsensitive) == 0
                               || name.compare(QLatin1String("etc"), Qt::CaseInsensitive) == 0;
        if (mkdirsafe(path) && isPrivate)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetFolderPath(name, path + QLatin1Char('/'));
    }
}

QString ProgramFilePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return self.canonicalFilePath();
}

QString StandardTextsFile()
{
    return st().etcFolder + ChangeExtension(QFileInfo(ProgramFilePath()).fileName(), QStringLiteral("TXT"));
}

// --- Current user --------------------------------------------------------------------------

QString CurrentUserName()
{
    State &s = st();
    if (s.userName.isEmpty()) {
        s.userName = !s.commandLineUser.isEmpty() ? s.commandLineUser : QueryLogonUserName().left(kNameLimit);
        if (s.userName.isEmpty())
            s.userName = QStringLiteral("BRUKER");
    }
    return s.userName.toUpper();
}

void SetCurrentUserName(const QString &name)
{
    const QString n = name.left(kNameLimit);
    WriteSetting(QStringLiteral("Brukernavn"), n);
    st().userName = n;
}

// --- Window placement ----------------------------------------------------------------------

void SaveWindowPlacement(QWidget *window, const QString &windowName, const QString &extra)
{
    if (!window)
        return;
    OpenUserSettings();
    const QString saved = st().section;
    SelectSettingsSection(QStringLiteral("VINDU-") + windowName);
    // The window's own area, without the frame: the frame is the window manager's, unknown
    // until the window is on the screen, and a position stored with it came back shifted by
    // the title bar on every start.
    const QRect inner = window->geometry();
    WriteSettingInt(QStringLiteral("Left"), inner.x());
    WriteSettingInt(QStringLiteral("Top"), inner.y());
    WriteSettingInt(QStringLiteral("Height"), window->height());
    WriteSettingInt(QStringLiteral("Width"), window->width());
    WriteSetting(QStringLiteral("Diverse"), extra);
    st().section = saved;
    OpenMainSettings();
}

QString RestoreWindowPlacement(QWidget *window, const QString &windowName)
{
    if (!window)
        return {};
    OpenUserSettings();
    const QString saved = st().section;
    SelectSettingsSection(QStringLiteral("VINDU-") + windowName);
    int left = ReadSettingInt(QStringLiteral("Left"));
    int top = ReadSettingInt(QStringLiteral("Top"));
    const int height = ReadSettingInt(QStringLiteral("Height"));
    const int width = ReadSettingInt(QStringLiteral("Width"));
    const QString extra = ReadSetting(QStringLiteral("Diverse"));
    st().section = saved;
    OpenMainSettings();

    // The size the window will take: a stored one from a wider layout stops at its limits.
    const QSize size = QSize(width > 0 ? width : window->width(), height > 0 ? height : window->height())
                           .expandedTo(window->minimumSize())
                           .boundedTo(window->maximumSize());
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Pulled back so that the whole frame fits, title bar and borders included. Its
        // margins are known once the window has been on the screen, and none before.
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        const int marginLeft = inner.x() - frame.x();
        const int marginTop = inner.y() - frame.y();
        const QSize frameSize(size.width() + frame.width() - inner.width(),
                              size.height() + frame.height() - inner.height());
        const QSize area = screen->geometry().size();
        if (left > area.width())
            left = area.width() - frameSize.width() + marginLeft;
        if (top > area.height())
            top = area.height() - frameSize.height() + marginTop;
        // A title bar above the desktop cannot be grabbed to bring the window back.
        const QRect desktop = screen->virtualGeometry();
        if (top - marginTop < desktop.top())
            top = desktop.top() + marginTop;
    }
    // The same area as stored: the window manager puts its frame around it.
    window->setGeometry(left, top, size.width(), size.height());
    return extra;
}

// --- Keys the foundation reads itself --------------------------------------------------------

QString ReadNetAlias()
{
    const QString alias = ReadSetting(QStringLiteral("Net_Alias"));
    return alias.isEmpty() ? QStringLiteral("Verkstua") : alias;
}

int ReadLastAccountIn()
{
    QString text = ReadSetting(QStringLiteral("Konto_Sistekontoinn")).left(12).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

void WriteLastAccountIn(int account)
{
    if (account != 0)
        WriteSettingInt(QStringLiteral("Konto_Sistekontoinn"), account);
}

void WriteLastAccountOut(int account)
{
    if (account != 0)
        WriteSettingInt(QStringLiteral("Konto_Sistekontout"), account);
}

// --- Stored passwords ------------------------------------------------------------------------

QString ScramblePassword(const QString &plain)
{
    const QByteArray in = toCp1252(plain);
    QByteArray out;
    out.reserve(in.size() + 2);
    out.append(kScrambleLead);
    for (qsizetype i = 0; i < in.size(); ++i)
        out.append(static_cast<char>((static_cast<unsigned char>(in.at(i)) + i + 1) % 256));
    out.append(kScrambleTrail);
    return fromCp1252(out);
}

QString UnscramblePassword(const QString &stored)
{
    const QByteArray in = toCp1252(stored);
    if (in.size() < 2)
        return {};
    QByteArray out;
    out.reserve(in.size() - 2);
    for (qsizetype i = 1; i + 1 < in.size(); ++i)
        out.append(static_cast<char>((static_cast<unsigned char>(in.at(i)) + 256 - (i % 256)) % 256));
    return fromCp1252(out);
}

// --- Switches --------------------------------------------------------------------------------

bool LogSwitch() { return st().logSwitch; }
void SetLogSwitch(bool on) { st().logSwitch = on; }
bool VerboseSwitch() { return st().verbose; }
void SetVerboseSwitch(bool on) { st().verbose = on; }
QString CommandLineUser() { return st().commandLineUser; }
QString CommandLineAddress() { return st().commandLineAddress; }
bool InstallSwitch() { return st().install; }

// --- Start-up and shutdown -------------------------------------------------------------------

void SettingsStartup(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    SettingsStartup(args);
}

void SettingsStartup(const QStringList &arguments)
{
    State &s = st();

    // 1. Switches; a value is the next argument, which is still looked at as a switch itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        const QString next = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if (a == QLatin1String("--debug")) {
            s.verbose = true;
        } else if (a == QLatin1String("-install")) {
            s.verbose = true;
            s.install = true;
        } else if (a == QLatin1String("-ip")) {
            s.commandLineAddress = next.left(15);
        } else if (a == QLatin1String("--user")) {
            s.commandLineUser = next.left(kNameLimit);
        }
    }

    // 2.-3. The settings file: the working folder's VARNHOLT.INI, else the base folder's etc.
    const QString base = BaseFolder();
    const QString fileName = QStringLiteral("VARNHOLT.INI");
    QString etc;
    if (QFileInfo(QDir::current().filePath(fileName)).isFile())
        etc = withSeparator(QDir::current().absolutePath());
    else
        etc = base + QStringLiteral("etc/");
    if (!QFileInfo(etc).isDir()) {
        etc = base + QStringLiteral("etc/");
        QDir().mkpath(base);
        ::mkdir(QFile::encodeName(etc).constData(), 0700);
    }
    // Our own etc folder holds the user's files and remembered passwords; one made by an
    // earlier version with a wider mode is closed too. A settings file in the working folder
    // leaves that folder as it is.
    if (etc == base + QStringLiteral("etc/"))
        makePrivate(etc, 0700);
    s.settingsPath = QFileInfo(etc + fileName).absoluteFilePath();
    s.etcFolder = withSeparator(QFileInfo(s.settingsPath).absolutePath());
    // What a writer killed half-way left behind; files being written right now stay.
    RemoveStaleTemporaryFiles(s.etcFolder);

    // 4.-5.
    switchTo(s.settingsPath);
    SetFolderPath(QStringLiteral("etc"), s.etcFolder);

    // 6.
    if (!QFileInfo(base + QStringLiteral("data")).isDir() || s.install)
        CreateFolderTree();

    // 7.-9.
    s.logSwitch = ReadSettingBool(QStringLiteral("LogToFile"));
    LogFileName();
    if (ReadSettingBool(QStringLiteral("ClearLogFileOnStartup")))
        ClearLog();

    // 10. Temporary files: housekeeping of the system queries.
    if (ReadSettingBool(QStringLiteral("DeleteTemporaryFiles")))
        CleanTemporaryFiles(ReadSettingBool(QStringLiteral("DeleteSystemTemporaryFiles")));

    // 11.-12.
    if (!s.verbose)
        s.verbose = ReadSettingBool(QStringLiteral("VerboseLogging")) && s.logSwitch;
    if (s.logSwitch) {
        WriteLog(QStringLiteral("START: ") + ProgramFilePath());
        WriteLog(QStringLiteral("INIFIL: ") + s.settingsPath);
        WriteLog(QStringLiteral("BRUKER: ") + CurrentUserName());
        if (s.verbose)
            LogLogin();
    }
}

void SettingsShutdown()
{
    State &s = st();
    const bool readOnly = SettingsFileReadOnly();

    bool ok = true;
    if (!readOnly && !s.store.path().isEmpty() && !FlushSettings()) {
        ok = false;
        WriteLog(QStringLiteral("FEIL: Kan ikke lagre innstillingene: %1").arg(s.lastError));
    }
    // Stores left unsaved by an earlier failed switch get their last chance.
    for (auto it = s.parked.begin(); it != s.parked.end(); ++it) {
        if (!IniFile::isReadOnlyFile(it.key()) && !it.value().save(&s.lastError)) {
            ok = false;
            WriteLog(QStringLiteral("FEIL: Kan ikke lagre innstillingene: %1").arg(s.lastError));
        }
    }
    s.parked.clear();
    s.store.clear();
    s.store.setPath(QString());
    if (!ok)
        WriteLog(QStringLiteral("INI-CRASH i HS_REG"));

    if (s.verbose) {
        if (readOnly)
            WriteLog(QStringLiteral("ADVARSEL: %1 er skrivebeskyttet og vil ikke bli lagret.").arg(s.settingsPath));
        else
            WriteLog(QStringLiteral("Oppdaterer ") + s.settingsPath);
        WriteLog(LogClosingSummary());
    }
}

void ResetSettingsStore()
{
    st() = State();
    ResetLogState();
}
