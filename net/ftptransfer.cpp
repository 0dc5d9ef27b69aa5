/*
 * Moves one file between a local path and the FTP login folder and answers with an FtpError
 * number. Both directions complete the process-wide connection values through PrepareFtpSettings,
 * turn them into the endpoint of a new FtpClient, and give their network calls to runStep, which
 * uses the caller's runner or calls them directly. A download goes to a temporary file that is
 * synced first and then swapped in by ReplaceWithNewFile; an upload reads from a descriptor opened
 * before connecting. Loading, setting and resetting change the same static values in place, so the
 * next transfer sees them.
 */
#include "ftptransfer.h"

#include "errorseam.h"
#include "fileutils.h"
#include "ftpclient.h"
#include "log.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const FtpSettingsSection = "SERVER-SETTING-FTP";

namespace {

const QString kAnonymous = QStringLiteral("anonymous");

// Port and ssl keep the struct's own initial values, 21 and off.
FtpConnection initialConnection()
{
    FtpConnection c;
    c.server = DefaultFtpServer();
    c.user = kAnonymous;
    c.password = kAnonymous;
    return c;
}

// Built on the first call and handed out by reference, so a change made through
// FtpConnectionValues() is what the next transfer reads.
FtpConnection &values()
{
    static FtpConnection v = initialConnection();
    return v;
}

ServerSettingsDialog &dialogHook()
{
    static ServerSettingsDialog d;
    return d;
}

// The file-name part of a path in either separator, as the suite's paths may come.
QString fileNameOf(const QString &path)
{
    // Without a separator both searches give -1 and mid(0) is the whole path. For "conf/a.ini" the
    // cut is 4 and the name starts at 5.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString folderOf(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // The separator stays on the folder ("conf/a.ini" gives "conf/"); a bare file name gives an
    // empty folder, which syncFolder takes as the current one.
    return path.left(cut + 1);
}

// "host:port" in the server value names its own port.
FtpEndpoint endpointOf(const FtpConnection &c)
{
    FtpEndpoint e;
    e.host = c.server.trimmed();
    e.port = c.port > 0 ? c.port : 21;
    const qsizetype colon = e.host.lastIndexOf(QLatin1Char(':'));
    // With exactly one colon "host:2121" becomes host and port 2121, whatever c.port says. An IPv6
    // address has several colons and stays whole, and so does a value whose port part is no number
    // from 1 to 65535.
    if (colon > 0 && e.host.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const int port = e.host.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            e.port = port;
            e.host = e.host.left(colon);
        }
    }
    e.user = c.user;
    e.password = c.password;
    e.tls = c.ssl;
    return e;
}

// A name as the log may show it: one line, whatever the name holds.
QString shownName(QString name)
{
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    return name;
}

// The callers read the results their step stored in captured locals as soon as this returns, so a
// runner must not return before the step has finished.
void runStep(const BlockingStep &run, const std::function<void()> &step)
{
    if (run)
        run(step);
    else
        step();
}

// Reads errno as it stands, so call it before anything else that may set errno.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Syncing a folder puts its entries on the disk, a rename among them; syncing the file alone
// covers only the contents.
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A copy of `from` as `to`, written under a name of its own and renamed when complete; for
// a file system without hard links.
bool copyWhole(const QString &from, const QString &to)
{
    const QString part = to + QStringLiteral(".part");
    // QFile::copy refuses an existing target, so a part file left by an interrupted run would
    // block every later copy.
    QFile::remove(part);
    if (!QFile::copy(from, part))
        return false;
    QFile f(part);
    // The data must be on the disk before the rename, or a crash could leave `to` naming an
    // incomplete file.
    if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0) {
        QFile::remove(part);
        return false;
    }
    f.close();
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

// --- Connection values -----------------------------------------------------------------------

FtpConnection &FtpConnectionValues()
{
    return values();
}

// Port and ssl keep what they held before. A caller that needs another port can give the server as
// host:port, which endpointOf prefers.
void SetFtpConnection(const QString &server, const QString &user, const QString &password)
{
    values().server = server;
    values().user = user;
    values().password = password;
}

void ResetFtpConnection()
{
    values() = initialConnection();
}

QString DefaultFtpServer()
{
    return QStringLiteral("ftp.varnholt.invalid");
}

// --- Stored settings -------------------------------------------------------------------------

void LoadFtpSettings()
{
    // The reads below name only a key, so this section has to stay selected until
    // ResetSettingsSection.
    SelectSettingsSection(QString::fromLatin1(FtpSettingsSection));
    FtpConnection &v = values();
    v.server = ReadSetting(QStringLiteral("server"));
    v.user = ReadSetting(QStringLiteral("username"));
    v.password = UnscramblePassword(ReadSetting(QStringLiteral("password")));
    const int port = ReadSettingInt(QStringLiteral("port"));
    // A stored port outside 1 to 65535 counts as not set and becomes 21.
    v.port = port > 0 && port < 65536 ? port : 21;
    v.ssl = ReadSettingBool(QStringLiteral("ssl"));
    ResetSettingsSection();
}

void WriteFtpDefaults()
{
    SelectSettingsSection(QString::fromLatin1(FtpSettingsSection));
    WriteSetting(QStringLiteral("name"), QStringLiteral("Varnholt FTP-server"));
    WriteSetting(QStringLiteral("server"), DefaultFtpServer());
    WriteSetting(QStringLiteral("folder"), QString());
    WriteSetting(QStringLiteral("username"), kAnonymous);
    // Stored scrambled like a password from the user, because LoadFtpSettings unscrambles whatever
    // it reads.
    WriteSetting(QStringLiteral("password"), ScramblePassword(kAnonymous));
    WriteSettingInt(QStringLiteral("port"), 21);
    ResetSettingsSection();
}

void SetServerSettingsDialog(ServerSettingsDialog dialog)
{
    dialogHook() = std::move(dialog);
}

void ShowServerSettingsDialog(const QString &caption, const QString &kind)
{
    if (dialogHook())
        dialogHook()(caption, kind);
}

void PrepareFtpSettings()
{
    // A reference to the shared values: what LoadFtpSettings stores shows up in `v` at once, which
    // the second test of the server relies on. When a server is already set, nothing is read from
    // the settings, port and ssl included.
    FtpConnection &v = values();
    if (v.server.trimmed().isEmpty()) {
        LoadFtpSettings();
        if (v.server.trimmed().isEmpty()) {
            WriteFtpDefaults();
            ShowServerSettingsDialog(QStringLiteral("Oppsett FTP-server"), QStringLiteral("FTP"));
            // Read again, since the values still hold the empty server from before the defaults
            // were written and the dialog was shown.
            LoadFtpSettings();
        }
    }
    if (v.user.isEmpty())
        v.user = kAnonymous;
    if (v.password.isEmpty())
        v.password = kAnonymous;
}

// --- Replacing the local file ----------------------------------------------------------------

bool ReplaceWithNewFile(const QString &path, const QString &temporary, const QString &old)
{
    const QByteArray pathName = QFile::encodeName(path);
    const QByteArray oldName = QFile::encodeName(old);
    // link() fails when its target exists, so the older generation has to go first. A missing one
    // is the normal case at the first replacement and is not logged.
    if (::unlink(oldName.constData()) == 0)
        WriteLog(QStringLiteral("FTP: slettet midlertidig fil: ") + old);
    else if (errno != ENOENT)
        WriteLog(QStringLiteral("ADVARSEL: FTP: kan ikke slette %1: %2").arg(old, errnoText()));

    // The previous generation is the current file under a second name; the file itself
    // stays where it is until the new one takes its place.
    struct stat current {};
    // lstat does not follow links, so only a regular file gets a previous generation; a symbolic
    // link or a missing file goes straight to the rename.
    if (::lstat(pathName.constData(), &current) == 0 && S_ISREG(current.st_mode)) {
        // After link() both names point to the same file. The rename below changes only what
        // `path` points to, so `old` keeps the former contents. When neither way works, the log
        // warns and the replacement goes on.
        if (::link(pathName.constData(), oldName.constData()) == 0 || copyWhole(path, old))
            WriteLog(QStringLiteral("FTP: tok vare på ") + path + QStringLiteral(" som ") + old);
        else
            WriteLog(QStringLiteral("ADVARSEL: FTP: kan ikke ta vare på %1 som %2: %3").arg(path, old, errnoText()));
    }

    if (::rename(QFile::encodeName(temporary).constData(), pathName.constData()) != 0) {
        // Logged before the temporary file is removed, because the removal could change errno.
        WriteLog(QStringLiteral("FEIL: FTP: kan ikke endre navn på %1 til %2: %3").arg(temporary, path, errnoText()));
        QFile::remove(temporary);
        return false;
    }
    // The new file is already in place here, so a failed sync does not turn the result into a
    // failure.
    syncFolder(folderOf(path));
    WriteLog(QStringLiteral("FTP: endret navn på ") + temporary + QStringLiteral(" til ") + path);
    return true;
}

// --- Download --------------------------------------------------------------------------------

int FtpDownload(const QString &localPath, FtpTransferObserver *observer, const BlockingStep &run)
{
    FtpTransferObserver quiet;
    // With no observer the calls go to the empty base methods, so no step below needs a null
    // check.
    FtpTransferObserver &obs = observer ? *observer : quiet;
    const QString name = fileNameOf(localPath);
    WriteLog(QStringLiteral("FTP: Starter ny sesjon for nedlasting av ") + shownName(name) + QStringLiteral(" til ")
             + folderOf(localPath));
    obs.Work(0);
    const QString temporary = ChangeExtension(localPath, QStringLiteral("tmp"));
    const QString old = ChangeExtension(localPath, QStringLiteral("old"));
    // When the temporary name equals the local path, the unlink further down would delete the very
    // file that a failed download must leave alone. Such a path is refused before any connection
    // is made.
    if (!FtpClient::IsPlainFileName(name) || temporary == localPath) {
        WriteLog(QStringLiteral("FTP: Ugyldig filnavn \"%1\", avbryter.").arg(shownName(name)));
        return FtpBadName;
    }

    PrepareFtpSettings();
    const FtpConnection &v = values();
    FtpClient client(endpointOf(v));
    WriteLog(QStringLiteral("FTP: Kobler til ") + v.server + QStringLiteral(" som bruker ") + v.user);
    obs.Repaint();

    int error = FtpOk;
    bool asked = false;
    qint64 size = -1;
    // Three outcomes: `asked` false means the login or the question failed, `asked` with size -1
    // means the server does not know the file, and a size from 0 up lets the download go on.
    runStep(run, [&] { asked = client.Connect() && client.Size(name, &size); });
    if (client.Connected())
        obs.Connected();
    if (asked && size < 0) {
        WriteLog(QStringLiteral("FTP: finner ikke filen ") + name + QStringLiteral(", avbryter forbindelse"));
        runStep(run, [&] { client.Disconnect(); });
        obs.Disconnected();
        WriteLog(QStringLiteral("FTP: ") + v.server + QStringLiteral(" frakoblet"));
        return FtpNoSuchFile;
    }
    if (asked) {
        obs.SizeKnown(size);
        WriteLog(QStringLiteral("FTP: filstørrelse ") + QString::number(size));
    } else {
        WriteLog(QStringLiteral("FTP: Feil nr. 501, kunne ikke koble til ") + v.server
                 + QStringLiteral(" med brukernavn ") + v.user);
        // The text belongs to the client's last call, so it is taken before Disconnect.
        WriteLog(QStringLiteral("FTP: ") + client.ErrorText());
        error = FtpConnectFailed;
        runStep(run, [&] { client.Disconnect(); });
    }

    bool written = false;
    if (client.Connected()) {
        WriteLog(QStringLiteral("FTP: Tilkoblet, henter filen ") + name);
        // A new file of our own: never one that another user put there under this name.
        const QByteArray tmpName = QFile::encodeName(temporary);
        ::unlink(tmpName.constData());
        // O_EXCL makes the open fail if the name has come back since the unlink. Mode 0600 keeps
        // other users out until the mode of the existing file is copied below.
        const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        QString reason;
        if (fd < 0) {
            reason = errnoText();
        } else {
            obs.WorkBegin(true);
            bool got = false;
            runStep(run, [&] {
                // The size from the server is the expected length, so a transfer that stops short
                // counts as failed. The sync runs in the same step, off the window's thread when
                // there is a runner.
                got = client.Get(name, fd, size, [&obs](qint64 bytes) { obs.Work(bytes); });
                // Complete on the disk before it may take the old file's place.
                if (got && ::fdatasync(fd) != 0) {
                    got = false;
                    reason = errnoText();
                }
            });
            // A reason already set comes from the disk sync; otherwise the client knows why.
            if (!got && reason.isEmpty())
                reason = client.ErrorText();
            struct stat existing {};
            // The new file takes over the permissions of the one it replaces: a mode of 0100644
            // masked with 07777 gives 0644. Without a local file it stays 0600.
            if (got && ::stat(QFile::encodeName(localPath).constData(), &existing) == 0)
                ::fchmod(fd, existing.st_mode & 07777);
            // close() stands first so that it runs even when the transfer failed; its own error
            // counts as a failed write.
            written = ::close(fd) == 0 && got;
        }
        if (!written) {
            WriteLog(QStringLiteral("FTP: Feil nr. 500, kan ikke laste ned filen ") + localPath
                     + QStringLiteral(". Sjekk at filen ikke er i bruk."));
            if (!reason.isEmpty())
                WriteLog(QStringLiteral("FTP: ") + reason);
            error = FtpDownloadFailed;
        }
        runStep(run, [&] { client.Disconnect(); });
        obs.Disconnected();
        WriteLog(QStringLiteral("FTP: Kobler fra."));
    }

    if (error != FtpOk) {
        // Half a file is of no use to anyone; the local file is as it was.
        if (written || QFileInfo(temporary).isFile())
            QFile::remove(temporary);
        return error;
    }
    // An empty remote file can pass every test above, so it is stopped here, before the local file
    // is touched.
    if (FileSizeOf(temporary) <= 0) {
        WriteLog(QStringLiteral("FTP: filen ") + name + QStringLiteral(" er tom, beholder ") + localPath);
        QFile::remove(temporary);
        return FtpEmptyFile;
    }
    return ReplaceWithNewFile(localPath, temporary, old) ? FtpOk : FtpReplaceFailed;
}

// --- Upload ----------------------------------------------------------------------------------

int FtpUpload(const QString &localPath, FtpTransferObserver *observer, const BlockingStep &run)
{
    FtpTransferObserver quiet;
    FtpTransferObserver &obs = observer ? *observer : quiet;
    const QString name = fileNameOf(localPath);
    WriteLog(QStringLiteral("FTP: Starter ny sesjon for opplasting av ") + shownName(localPath));
    obs.Work(0);
    // The size test and the transfer use this one descriptor, so both concern the same file even
    // if the path is replaced meanwhile. Each return before the transfer has to close it.
    const int fd = ::open(QFile::encodeName(localPath).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // A folder can be opened for reading too, so the type is tested as well.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        WriteLog(QStringLiteral("FTP: Kan ikke finne filstørrelse, avbryter."));
        return FtpNoLocalFile;
    }
    const qint64 size = qint64(info.st_size);
    obs.SizeKnown(size);
    if (!FtpClient::IsPlainFileName(name)) {
        ::close(fd);
        WriteLog(QStringLiteral("FTP: Ugyldig filnavn \"%1\", avbryter.").arg(shownName(name)));
        return FtpBadName;
    }

    PrepareFtpSettings();
    const FtpConnection &v = values();
    FtpClient client(endpointOf(v));
    WriteLog(QStringLiteral("FTP: Kobler til ") + v.server + QStringLiteral(" som bruker ") + v.user);
    obs.Repaint();
    // The result is not kept; Connected() right after tells the same.
    runStep(run, [&] { client.Connect(); });
    if (!client.Connected()) {
        ::close(fd);
        WriteLog(QStringLiteral("FTP: Feil nr. 502, kunne ikke koble til"));
        WriteLog(QStringLiteral("FTP: ") + client.ErrorText());
        return FtpUploadConnectFailed;
    }
    obs.Connected();
    obs.WorkBegin(false);
    bool sent = false;
    runStep(run, [&] { sent = client.Put(fd, size, name, [&obs](qint64 bytes) { obs.Work(bytes); }); });
    ::close(fd);
    // Taken before Disconnect, which is a further call on the client; used only when the sending
    // failed.
    const QString reason = client.ErrorText();
    runStep(run, [&] { client.Disconnect(); });
    obs.Disconnected();
    WriteLog(QStringLiteral("FTP: Kobler fra."));
    if (!sent) {
        WriteLog(QStringLiteral("FEIL: FTP: kan ikke sende filen %1: %2").arg(localPath, reason));
        // Of the upload's failures only this one is also reported through ReportFailure; the
        // earlier returns leave just log lines and their number.
        ReportFailure({FailureKind::Network, QStringLiteral("Kan ikke sende filen til server"),
                       {localPath, reason}, 0});
        return FtpUploadFailed;
    }
    return FtpOk;
}
