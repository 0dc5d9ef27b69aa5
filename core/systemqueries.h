#pragma once
// Facts about the machine and the user, opening documents and programs through the desktop,
// the folder chooser, the desktop launcher and the clean-up of temporary files.
//
// Queries never fail: what cannot be read gives the empty text or the fallback named below.
// Results are at most 255 characters. GUI thread only.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

// --- Queries ------------------------------------------------------------------------------

// The logged-on user's name from the account database; $USER, $LOGNAME or $USERNAME when
// the account has no entry there.
QString QueryLogonUserName();

// The machine's host name without its domain part.
QString QueryComputerName();

// The network domain of the resolver configuration (/etc/resolv.conf): its "domain" entry,
// or the first name of its "search" list when there is no domain.
QString QueryNetworkDomain();
QString NetworkDomainFromResolverConfig(const QByteArray &text);

// The address given with "-ip" on the command line; otherwise empty when the machine has no
// network domain; otherwise the first IPv4 address of an interface that is up that is neither
// 0.0.0.0 nor a loopback address; "0.0.0.0" when there is none.
QString QueryIpAddress();
QString IpAddressFrom(const QString &commandLineAddress, const QString &domain,
                      const QStringList &interfaceAddresses);
// IPv4 addresses of the interfaces that are up, in the system's order (loopback included).
QStringList InterfaceAddresses();

// The print spool folder: RequestRoot of CUPS' cups-files.conf in $CUPS_SERVERROOT (default
// /etc/cups), /var/spool/cups when the file does not set it; empty without that file.
QString QuerySpoolFolder();

// The Notes client's data folder (~/notes/data) when it exists, otherwise empty.
QString QueryNotesDataFolder();

// The folder of the hosts and lmhosts files: /etc.
QString QueryHostsFolder();

// The folder for temporary files: $TMPDIR, else /tmp.
QString QueryTempFolder();

// "<system> Version: <major>.<minor> Build: <build>" of the running kernel,
// for example "Linux Version: 6.1 Build: 0".
QString WindowsVersionText();
QString VersionTextFrom(const QString &systemName, const QString &release);

// The user's desktop folder (XDG_DESKTOP_DIR), with a trailing separator.
QString DesktopFolder();

// --- Actions ------------------------------------------------------------------------------

// Opens a document, folder or web address with the desktop's default handler (xdg-open), or
// starts a program: a name found on the search path, or a program file (ELF binary or script
// with execute permission) given with a folder part ("./x" or a full path; a bare name is
// never run from the working folder), with `parameters` split into arguments like a command line
// ("double quotes" group words; nothing is ever handed to a shell). "notepad.exe" stands for
// the desktop's text editor and "explorer.exe" for its file manager; both take the whole
// parameter text as one path. `workingFolder` may be empty. Shows the wait cursor while the
// program starts. Returns whether something could be started; callers need not report it.
bool OpenDocument(const QString &file, const QString &parameters = QString(),
                  const QString &workingFolder = QString());
// The same with the program's arguments given one by one, passed on unchanged.
bool OpenDocumentArgs(const QString &file, const QStringList &arguments,
                      const QString &workingFolder = QString());

// The folder chooser titled "Velg mappe"; the chosen folder, or `startFolder` unchanged when
// the user cancels.
QString SelectFolder(const QString &startFolder, QWidget *parent = nullptr);

// Writes a freedesktop launcher for the running program on the desktop:
// DesktopFolder() + the program file's name + ".desktop". The desktop folder is not created;
// when it is missing the write fails. On failure `error` (when given) says why.
bool CreateDesktopShortcut(QString *error = nullptr);
// The launcher file itself: `title` as its name, `programPath` as what it starts.
bool WriteDesktopLauncher(const QString &file, const QString &programPath, const QString &title,
                          QString *error = nullptr);

// The start-up clean-up: the program's "tmp" folder, and with `includeSystemFolders` also the
// system's temporary folder and the print spool, each only when its name looks right
// ("TMP", "TEMP", "SPOOL").
void CleanTemporaryFiles(bool includeSystemFolders);

// Deletes everything inside `folder` and keeps the folder itself. Does nothing for a path of
// 6 characters or fewer (with its trailing separator), a folder that does not exist, and the
// folders no clean-up may touch: the root, a top-level system folder, the home folder or one
// above it (checked on the real path, after symbolic links and "..").
// Symbolic links inside are deleted as links, never followed; other file systems mounted
// inside are left alone. What cannot be deleted is logged ("FEIL: ...") and skipped.
// Returns true when the folder was left empty.
bool CleanFolder(const QString &folder);
