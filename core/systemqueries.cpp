/*
 * Answers questions about the machine and user from environment variables, system files and system
 * calls, opens documents or programs, writes a desktop launcher and empties folders. Several
 * queries are split in two: one part reads the system, the other turns given text into the answer
 * and can run without the machine. Both open functions meet in openFile, which picks between
 * starting a program and handing a document to xdg-open. The clean-up checks a folder's real path
 * first, then deletes through open descriptors, so the path text serves just the log during the
 * walk.
 */
#include "systemqueries.h"

#include "log.h"
#include "programname.h"
#include "safefile.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

constexpr int MaxText = 255;

// Cuts silently at 255 UTF-16 units; shorter text, including the empty one, passes unchanged.
QString limited(const QString &s) { return s.left(MaxText); }

// The wait cursor for the lifetime of the object, only where there is a GUI to show it.
class WaitCursor
{
public:
    // qobject_cast gives null both for a missing application object and for a console-type one, so
    // either case leaves the cursor alone.
    WaitCursor()
        : m_on(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Override cursors form a stack in Qt, so each set needs exactly one restore; m_on remembers
    // whether this object pushed one.
    ~WaitCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore a cursor it never set, popping one that belongs to somebody else.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_on;
};

// Adds the slash just when it is missing, so "/etc/cups" and "/etc/cups/" both give "/etc/cups/"
// and a file name can be appended directly.
QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

// --- Queries ------------------------------------------------------------------------------

QString QueryLogonUserName()
{
    // Looks up the effective user, which differs from the real one in a set-uid program. The
    // record belongs to the C library and may be overwritten by a later lookup, so the name is
    // copied out at once.
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return limited(QString::fromLocal8Bit(pw->pw_name));
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return limited(value);
    }
    return QString();
}

QString QueryComputerName()
{
    const QString host = QSysInfo::machineHostName();
    // Section 0 is the text before the first dot: "pc17.example.org" gives "pc17", and a name
    // without a dot comes back whole.
    return limited(host.section(QLatin1Char('.'), 0, 0));
}

QString NetworkDomainFromResolverConfig(const QByteArray &text)
{
    QString domain;
    QString search;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        // A keyword without a value is skipped and so does not erase a value found earlier.
        if (words.size() < 2)
            continue;
        // The resolver takes the last entry of each keyword.
        if (words.first() == QLatin1String("domain"))
            domain = words.at(1);
        else if (words.first() == QLatin1String("search"))
            search = words.at(1);
    }
    // A trailing dot only marks the name as absolute.
    QString result = domain.isEmpty() ? search : domain;
    if (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return limited(result);
}

QString QueryNetworkDomain()
{
    QFile file(QStringLiteral("/etc/resolv.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The read is capped at 64 KiB; lines beyond that are not seen.
    return NetworkDomainFromResolverConfig(file.read(64 * 1024));
}

QString IpAddressFrom(const QString &commandLineAddress, const QString &domain,
                      const QStringList &interfaceAddresses)
{
    if (!commandLineAddress.isEmpty())
        return limited(commandLineAddress);
    if (domain.isEmpty())
        return QString();
    for (const QString &address : interfaceAddresses) {
        const QHostAddress host(address);
        if (address.isEmpty() || address == QLatin1String("0.0.0.0") || host.isLoopback())
            continue;
        return limited(address);
    }
    return QStringLiteral("0.0.0.0");
}

QStringList InterfaceAddresses()
{
    QStringList addresses;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &netif : interfaces) {
        // An interface that is down may still have addresses configured, and those must not be
        // offered.
        if (!(netif.flags() & QNetworkInterface::IsUp))
            continue;
        const auto entries = netif.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                addresses << entry.ip().toString();
        }
    }
    return addresses;
}

QString QueryIpAddress()
{
    // The command line's address wins without looking at the machine at all.
    const QString given = CommandLineAddress();
    if (!given.isEmpty())
        return limited(given);
    // The domain is looked up before the interfaces are listed, because without a domain the
    // answer is empty whatever the addresses are.
    const QString domain = QueryNetworkDomain();
    if (domain.isEmpty())
        return QString();
    return IpAddressFrom(QString(), domain, InterfaceAddresses());
}

QString QuerySpoolFolder()
{
    QString root = qEnvironmentVariable("CUPS_SERVERROOT");
    if (root.isEmpty())
        root = QStringLiteral("/etc/cups");
    QFile file(withSeparator(root) + QStringLiteral("cups-files.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The default applies once the configuration file could be opened; a later RequestRoot line
    // replaces an earlier one.
    QString folder = QStringLiteral("/var/spool/cups");
    for (const QByteArray &raw : file.read(256 * 1024).split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        if (line.startsWith(QLatin1String("RequestRoot"), Qt::CaseInsensitive)) {
            const QString value = line.mid(11).trimmed();
            // 11 is the length of "RequestRoot". The character after it must be a space or tab, so
            // a longer keyword with the same beginning is not mistaken for it, and the size test
            // has to come before at(11), which may not be called past the end.
            if (line.size() > 11 && line.at(11).isSpace() && !value.isEmpty())
                folder = value;
        }
    }
    return limited(folder);
}

QString QueryNotesDataFolder()
{
    // The folder is reported just when it exists as a directory; nothing is created here.
    const QString folder = QDir::homePath() + QStringLiteral("/notes/data");
    return QFileInfo(folder).isDir() ? limited(folder) : QString();
}

QString QueryHostsFolder()
{
    return QStringLiteral("/etc");
}

QString QueryTempFolder()
{
    QString folder = qEnvironmentVariable("TMPDIR");
    // Strips trailing slashes but stops at one character, so "/var/tmp//" becomes "/var/tmp" while
    // "/" stays "/".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return limited(folder.isEmpty() ? QStringLiteral("/tmp") : folder);
}

QString VersionTextFrom(const QString &systemName, const QString &release)
{
    // Reads up to three leading numbers and ignores the rest: "5.15.133-generic" gives "Version:
    // 5.15 Build: 133". Parts that are absent become 0, so "6.1" ends in "Build: 0", and a release
    // that does not begin with a digit gives zeros throughout.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(release);
    auto part = [&m](int i) {
        const QString s = m.captured(i);
        return s.isEmpty() ? QStringLiteral("0") : s;
    };
    // The four texts go into one arg() call, which replaces them in a single pass; a "%1" inside
    // the system name is therefore not expanded again.
    return limited(QStringLiteral("%1 Version: %2.%3 Build: %4")
                       .arg(systemName.isEmpty() ? QStringLiteral("Ukjent") : systemName,
                            part(1), part(2), part(3)));
}

QString WindowsVersionText()
{
    utsname name{};
    // When uname fails the two empty texts produce "Ukjent Version: 0.0 Build: 0" rather than an
    // empty result.
    if (::uname(&name) != 0)
        return VersionTextFrom(QString(), QString());
    return VersionTextFrom(QString::fromLocal8Bit(name.sysname), QString::fromLocal8Bit(name.release));
}

QString DesktopFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Desktop");
    // The trailing separator is part of the contract: CreateDesktopShortcut appends the file name
    // straight to this text.
    return limited(withSeparator(folder));
}

// --- Opening documents and programs --------------------------------------------------------

namespace {

// A program file, as opposed to a document that merely carries the execute bit (as every
// file on some mounted disks does).
bool isProgramFile(const QFileInfo &info)
{
    // Folders normally carry the execute bit too, so the test for a regular file is needed as
    // well.
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(info.absoluteFilePath());
    // A file that may be executed but not read cannot be recognised and counts as a document.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    // The literal is split after \x7f because E is a hexadecimal digit and would otherwise be
    // taken into the escape. The explicit length of 4 matches the bytes read, so a shorter file
    // cannot equal it.
    return head == QByteArray("\x7f" "ELF", 4) || head.startsWith("#!");
}

bool looksLikeAddress(const QString &file)
{
    // A scheme of two letters or more: "C:\x" is a Windows path, not an address.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(file).hasMatch();
}

// What the handler gets to open: an address as it is, a file or folder by its full path, and
// anything else so that it can never pass for one of the handler's options.
QString documentArgument(const QString &document, const QString &workingFolder)
{
    if (looksLikeAddress(document))
        return document;
    // A relative document is resolved against the folder the handler will be started in, or the
    // current one when none is given.
    const QFileInfo info(QDir(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder)
                             .absoluteFilePath(document));
    // A name such as "-x" becomes "/work/-x" in the folder /work even if no such file exists,
    // which keeps the leading dash away from the handler.
    if (info.exists() || document.startsWith(QLatin1Char('-')))
        return info.absoluteFilePath();
    return document;
}

// True means that the process was started, not that it succeeded or finished; the wait cursor goes
// away on return while the program runs on.
bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    WaitCursor wait;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // A working folder that does not exist is ignored, so the program starts in the current folder
    // instead of failing.
    if (!workingFolder.isEmpty() && QFileInfo(workingFolder).isDir())
        process.setWorkingDirectory(workingFolder);
    return process.startDetached();
}

bool openWithHandler(const QString &document, const QString &workingFolder)
{
    // An empty document is refused here, which is what makes "notepad.exe" without parameters
    // return false.
    if (document.isEmpty())
        return false;
    const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (handler.isEmpty())
        return false;
    return startDetached(handler, {documentArgument(document, workingFolder)}, workingFolder);
}

QString programOnPath(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    // The name is tried as given first. Then "Tool.exe" is looked up as "Tool", with the case of
    // the remaining letters kept.
    if (found.isEmpty() && name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        found = QStandardPaths::findExecutable(name.chopped(4));
    return found;
}

bool openFile(const QString &file, const QStringList &arguments, const QString &rawParameters,
              const QString &workingFolder)
{
    if (file.isEmpty())
        return false;
    // Just the last path part is compared, in lower case, so a folder in front of "NOTEPAD.EXE"
    // makes no difference.
    const QString bare = QFileInfo(file).fileName().toLower();
    if (bare == QLatin1String("notepad.exe") || bare == QLatin1String("notepad"))
        return openWithHandler(rawParameters, workingFolder);
    if (bare == QLatin1String("explorer.exe") || bare == QLatin1String("explorer")) {
        // The parameter text comes first, then the working folder, then the home folder, so the
        // file manager has something to show even without parameters.
        const QString folder = !rawParameters.isEmpty() ? rawParameters
                               : !workingFolder.isEmpty() ? workingFolder
                                                          : QDir::homePath();
        return openWithHandler(folder, workingFolder);
    }
    if (looksLikeAddress(file))
        return openWithHandler(file, workingFolder);

    // A bare name is a program of the search path. A file of that name in the working folder
    // is only ever opened as a document: running whatever lies in the current folder under a
    // program's name is how a planted file takes over.
    const bool bareName = !file.contains(QLatin1Char('/'));
    if (bareName) {
        const QString program = programOnPath(file);
        if (!program.isEmpty())
            return startDetached(program, arguments, workingFolder);
    }
    const QFileInfo info(QDir(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder)
                             .absoluteFilePath(file));
    // "./tool.sh" beginning with "#!" and marked executable is run with its arguments.
    // "./letter.pdf" falls through to the handler even with the execute bit set, and the arguments
    // are then not used.
    if (info.exists() && !bareName && isProgramFile(info))
        return startDetached(info.absoluteFilePath(), arguments, workingFolder);
    return openWithHandler(file, workingFolder);
}

} // namespace

bool OpenDocument(const QString &file, const QString &parameters, const QString &workingFolder)
{
    // The parameters `a "b c"` become the two arguments "a" and "b c"; the unsplit text travels
    // along for the names that take it as one path.
    return openFile(file, QProcess::splitCommand(parameters), parameters, workingFolder);
}

bool OpenDocumentArgs(const QString &file, const QStringList &arguments, const QString &workingFolder)
{
    // Joining with spaces rebuilds a path given in pieces: "my" and "file.txt" become "my
    // file.txt" for the text editor. Programs still get the list itself.
    return openFile(file, arguments, arguments.join(QLatin1Char(' ')), workingFolder);
}

QString SelectFolder(const QString &startFolder, QWidget *parent)
{
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Velg mappe"), startFolder, QFileDialog::ShowDirsOnly);
    // The chooser returns an empty text on cancel, which is turned back into the starting folder;
    // callers cannot tell a cancel from choosing that same folder.
    return chosen.isEmpty() ? startFolder : QDir::toNativeSeparators(chosen);
}

// --- Desktop launcher -----------------------------------------------------------------------

namespace {

// A value of a desktop entry: backslashes and line ends escaped.
QString entryValue(const QString &text)
{
    QString out;
    // A single pass over the source, so backslashes added for one character are not escaped again
    // by the next.
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else
            out += c;
    }
    return out;
}

// One argument of an Exec line: quoted when it holds a reserved character, with '%' doubled
// so that it is not taken for a field code.
QString execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument must be written as "" or it would vanish from the command line.
    bool quote = argument.isEmpty();
    for (QChar c : argument)
        quote = quote || reserved.contains(c);
    QString out;
    if (quote)
        out += QLatin1Char('"');
    for (QChar c : argument) {
        // Inside double quotes these four characters keep a special meaning and need a backslash;
        // the other reserved ones are covered by the quotes alone.
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
                      || c == QLatin1Char('\\')))
            out += QLatin1Char('\\');
        out += c;
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
    }
    if (quote)
        out += QLatin1Char('"');
    return out;
}

} // namespace

bool WriteDesktopLauncher(const QString &file, const QString &programPath, const QString &title,
                          QString *error)
{
    for (QChar c : programPath) {
        // Control characters, line ends and tabs among them, are refused before anything is
        // written, and the message names the path.
        if (c.unicode() < 0x20) {
            if (error)
                *error = QStringLiteral("Programmets bane kan ikke stå i en snarvei: ") + programPath;
            return false;
        }
    }
    // Drops just the last suffix: "/opt/app/tool.v2.exe" gives the icon name "tool.v2".
    const QString icon = QFileInfo(programPath).completeBaseName();
    QByteArray text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + entryValue(title).toUtf8() + "\n";
    // Two layers of escaping, in this order: first the Exec quoting, then the escaping of entry
    // values. /opt/a$b becomes "/opt/a\$b" with its quotes and then "/opt/a\\$b"; a reader undoes
    // them in reverse.
    text += "Exec=" + entryValue(execArgument(programPath)).toUtf8() + "\n";
    text += "Path=" + entryValue(QFileInfo(programPath).absolutePath()).toUtf8() + "\n";
    text += "Icon=" + entryValue(icon).toUtf8() + "\n";
    text += "Terminal=false\n";

    // The desktop's own folder is never made here: a missing one is an error to report.
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, QString::fromLocal8Bit(std::strerror(ENOENT)));
        return false;
    }
    ReplaceOptions options;
    options.newFileMode = 0666; // a launcher holds nothing private; the umask decides
    if (!ReplaceFileContent(file, text, options, error))
        return false;
    // Desktops start only launchers that carry the execute bit.
    QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

bool CreateDesktopShortcut(QString *error)
{
    // Both the program path and the title fall back on what Qt knows about the running application
    // when the program's own values are empty.
    QString program = ProgramFilePath();
    if (program.isEmpty())
        program = QCoreApplication::applicationFilePath();
    QString title = ProgramName;
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    const QString file = DesktopFolder() + QFileInfo(program).fileName() + QStringLiteral(".desktop");
    return WriteDesktopLauncher(file, program, title, error);
}

// --- Clean-up -----------------------------------------------------------------------------

namespace {

// Walks a tree by mutual recursion: clear() goes through one open folder and hands each directory
// to clearSubfolder(), which opens it, calls clear() on it and removes it. Entries are addressed
// by name relative to the parent's descriptor, so renaming a folder higher up cannot redirect a
// deletion. m_device, the file system of the top folder, is the boundary of the walk.
class FolderCleaner
{
public:
    FolderCleaner(dev_t device, bool verbose) : m_device(device), m_verbose(verbose) {}

    // Empties the open folder `fd`, named `folder` (with its trailing separator) in the log.
    // Returns true when it is empty afterwards.
    bool clear(int fd, const QString &folder)
    {
        if (m_verbose)
            WriteLog(QStringLiteral("Sletter mappen ") + folder);
        bool empty = true;
        for (const QByteArray &name : entries(fd)) {
            const QString path = folder + QFile::decodeName(name);
            struct stat st{};
            if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // An entry that cannot be examined is left in place and makes the result false,
                // but the loop goes on with its neighbours.
                empty = false;
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                // The call stands left of && on purpose: the other way round, one earlier failure
                // would stop later subfolders from being cleared at all.
                empty = clearSubfolder(fd, name, st, path + QLatin1Char('/')) && empty;
                continue;
            }
            // Links, pipes and sockets go the way of files: the entry itself is removed.
            if (m_verbose)
                WriteLog(QStringLiteral("Sletter ") + path);
            if (::unlinkat(fd, name.constData(), 0) != 0) {
                WriteLog(QStringLiteral("FEIL: kan ikke slette filen ") + path);
                empty = false;
            }
        }
        return empty;
    }

private:
    bool clearSubfolder(int parent, const QByteArray &name, const struct stat &st, const QString &folder)
    {
        // Stays false for a folder on another file system, one that cannot be opened and one that
        // changed in between, so these all end in the log message below.
        bool emptied = false;
        // A file system mounted here is not ours to clear.
        if (st.st_dev == m_device) {
            // Deleting needs write and search permission on the folder; a read-only folder
            // of the user's own is opened up, since it goes anyway.
            if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid())
                ::fchmodat(parent, name.constData(), (st.st_mode & 07777) | S_IRWXU, 0);
            // O_NOFOLLOW makes the open fail if the name has become a symbolic link since it was
            // examined, and O_DIRECTORY if it is no longer a folder.
            const int fd = ::openat(parent, name.constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                struct stat opened{};
                // The entry must still be the folder that was looked at, not a link put there since.
                if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino)
                    emptied = clear(fd, folder);
                ::close(fd);
            }
        }
        // Removal is tried just after a complete clearing, and the folder counts as gone only if
        // unlinkat succeeds too.
        if (emptied && ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0)
            return true;
        WriteLog(QStringLiteral("FEIL: kan ikke slette mappen ") + folder);
        return false;
    }

    // Collects the names before anything is deleted, because removing entries while readdir is
    // running may make the listing unreliable.
    static QList<QByteArray> entries(int fd)
    {
        QList<QByteArray> names;
        // closedir also closes the descriptor it was given, so the stream gets a duplicate;
        // clear() still needs `fd` for its deletions.
        const int own = ::dup(fd);
        if (own < 0)
            return names;
        DIR *dir = ::fdopendir(own);
        if (!dir) {
            ::close(own);
            return names;
        }
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            // Without this test the walk would descend into the folder itself and its parent.
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
        // In name order, so that the log reads the same on every run.
        std::sort(names.begin(), names.end());
        return names;
    }

    dev_t m_device;
    bool m_verbose;
};

// Folders that no clean-up may empty, whatever a setting says.
bool protectedFolder(const QString &canonical)
{
    // canonicalFilePath gives an empty text for a path that does not exist, which is treated as
    // protected.
    if (canonical.isEmpty() || canonical == QLatin1String("/"))
        return true;
    // Counts slashes in the real path: "/etc" has one and is refused, "/var/tmp" has two and goes
    // on to the next test.
    if (canonical.count(QLatin1Char('/')) < 2) // /etc, /usr, /tmp, /home ...
        return true;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    // The added slash makes the comparison stop at whole names: with the home folder
    // /srv/home/ola, "/srv/home" is protected as a parent, but "/srv/home/ol" is not mistaken for
    // one.
    if (!home.isEmpty() && (home == canonical || home.startsWith(canonical + QLatin1Char('/'))))
        return true;
    return false;
}

} // namespace

bool CleanFolder(const QString &folder)
{
    const QString top = withSeparator(folder);
    // The length includes the separator: "/tmp/" has 5 characters and is refused, "/tmp/a/" has 7
    // and passes.
    if (top.size() <= 6 || !QFileInfo(top).isDir())
        return false;
    const QString canonical = QFileInfo(top).canonicalFilePath();
    // The length is tested again because a long link may lead to a short path; the canonical form
    // has no trailing slash, hence the + 1.
    if (canonical.size() + 1 <= 6 || protectedFolder(canonical))
        return false;
    // Opens the real path that was just checked, not the caller's text, which may run through
    // links.
    const int fd = ::open(QFile::encodeName(canonical).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    WaitCursor wait;
    // The device comes from the opened descriptor, so the boundary belongs to the very folder
    // being emptied.
    FolderCleaner cleaner(st.st_dev, VerboseSwitch());
    const bool empty = cleaner.clear(fd, top);
    ::close(fd);
    return empty;
}

// Each folder must pass a test on its name here and then CleanFolder's own checks. The results are
// not used, so a folder that cannot be emptied does not stop the next one.
void CleanTemporaryFiles(bool includeSystemFolders)
{
    WriteLog(QStringLiteral("Sletter midlertidige filer opprettet av Varnholt programmer"));
    const QString own = varnholtpath(QStringLiteral("tmp"));
    if (own.size() > 3 && own.toUpper().contains(QLatin1String("TMP")))
        CleanFolder(own);
    if (!includeSystemFolders)
        return;
    const QString temp = withSeparator(QueryTempFolder());
    if (temp.size() > 3 && temp.toUpper().contains(QLatin1String("TEMP"))) {
        WriteLog(QStringLiteral("Sletter midlertidige filer i Windows"));
        CleanFolder(temp);
    }
    const QString spool = QuerySpoolFolder();
    // An empty spool folder, the answer when the CUPS file cannot be opened, fails this test and
    // is skipped.
    if (spool.toUpper().contains(QLatin1String("SPOOL"))) {
        WriteLog(QStringLiteral("Sletter skriverkøer"));
        CleanFolder(spool);
    }
}
