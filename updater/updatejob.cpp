/*
 * Replaces an installed program file with a version fetched over FTP and then starts it. The
 * constructor settles the settings path and the log path, and Run does the rest in a fixed order:
 * read the server settings, fetch, compare the checksum, unpack, swap the file, wait, start. Work
 * happens in a temporary folder until the rename, so an earlier failure can leave through fail
 * with the program file still untouched. After the rename, problems are only logged and the result
 * stays Updated.
 */
#include "updatejob.h"

#include "cp1252.h"
#include "ftpclient.h"
#include "ftptransfer.h"
#include "inifile.h"
#include "settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno as it stands at the call, so use it straight after the failing system call; another
// call in between may overwrite it.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Forces a file's contents, or with folder set a directory's entries, out to the disk. A rename is
// an entry in the directory, so syncing the file alone does not make it last.
bool syncPath(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Whether a process still runs the program file (also one renamed away under it).
bool programRuns(const QString &path)
{
    // Linux adds this suffix to the exe link once the running file's name has been removed or
    // replaced. After Run's rename, the old process is recognised by this form.
    const QString deleted = path + QStringLiteral(" (deleted)");
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        // /proc also holds entries that are not processes, such as "sys"; only numeric names are
        // process ids. Our own id is skipped, or an updater given its own file would wait for
        // itself.
        bool number = false;
        pid.toInt(&number);
        if (!number || pid.toInt() == int(::getpid()))
            continue;
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
        if (exe == path || exe == deleted)
            return true;
    }
    return false;
}

} // namespace

UpdateJob::UpdateJob()
{
    const QString here = QDir::current().filePath(QStringLiteral("VARNHOLT.INI"));
    m_settingsPath = QFileInfo(here).isFile() ? here : BaseFolder() + QStringLiteral("etc/VARNHOLT.INI");
    IniFile ini;
    // A failed load is not reported here, as the log path is not known yet; the folder then falls
    // back to the default. Run loads the file again and stops if that fails.
    ini.load(m_settingsPath);
    // The log folder the program uses, when the settings name one that exists.
    QString folder = ini.value(QStringLiteral("FOLDERS"), QStringLiteral("log"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = BaseFolder() + QStringLiteral("log");
    QDir().mkpath(folder);
    m_logPath = QDir(folder).filePath(QStringLiteral("oppdater.log"));
}

void UpdateJob::log(const QString &line)
{
    // The log file is opened and closed for each line, and stderr gets the line even when the file
    // cannot be opened.
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss ")) + line;
    QFile f(m_logPath);
    if (f.open(QIODevice::Append))
        f.write(toCp1252(stamped) + "\r\n");
    std::fprintf(stderr, "%s\n", stamped.toLocal8Bit().constData());
}

// Returns the result it is given, so that callers can log and leave in one statement. Use it only
// before the new file is renamed into place, since its second line says the program is unchanged.
int UpdateJob::fail(int result, const QString &line)
{
    log(line);
    log(QStringLiteral("Oppdateringen er avbrutt, programmet er som før."));
    return result;
}

int UpdateJob::Run(const QStringList &arguments)
{
    // The first argument is the updater's own name, so two entries mean one parameter.
    if (arguments.size() != 2)
        return fail(BadArguments, QStringLiteral("FEIL: Bruk: oppdater <programfil med full sti>"));
    const QFileInfo given(arguments.at(1));
    // A link to the program updates the file it points to.
    const QString program = given.canonicalFilePath();
    // The canonical path is empty when the file does not exist and absolute otherwise, so
    // absoluteness is tested on the path as given. The resolved path also matters later, as
    // programRuns compares it with resolved exe links.
    if (!given.isAbsolute() || program.isEmpty() || !QFileInfo(program).isFile())
        return fail(BadArguments, QStringLiteral("FEIL: Finner ikke programfilen ") + arguments.at(1));
    const QString name = QFileInfo(program).fileName();
    const QString folder = QFileInfo(program).absolutePath();
    log(QStringLiteral("Oppdaterer ") + program);

    // 1. The server.
    IniFile ini;
    QString why;
    if (!ini.load(m_settingsPath, &why))
        return fail(TransferFailed, QStringLiteral("FEIL: Kan ikke lese %1: %2").arg(m_settingsPath, why));
    const QString section = QString::fromLatin1(FtpSettingsSection);
    FtpEndpoint server;
    server.host = ini.value(section, QStringLiteral("server")).trimmed();
    if (server.host.isEmpty())
        server.host = DefaultFtpServer();
    // A missing or non-numeric port converts to 0, so it ends up as 21, as does an out-of-range
    // value such as 70000.
    server.port = ini.value(section, QStringLiteral("port")).toInt();
    if (server.port <= 0 || server.port > 65535)
        server.port = 21;
    server.user = ini.value(section, QStringLiteral("username"));
    server.password = UnscramblePassword(ini.value(section, QStringLiteral("password")));
    if (server.user.isEmpty())
        server.user = QStringLiteral("anonymous");
    if (server.password.isEmpty())
        server.password = QStringLiteral("anonymous");
    server.tls = ini.value(section, QStringLiteral("ssl")).toInt() != 0;

    // 2. Both files into a folder of our own beside the program, on its file system, so that
    // the new version can be renamed into place.
    QTemporaryDir staging(folder + QStringLiteral("/.oppdater-XXXXXX"));
    // The folder and all in it are deleted when staging goes out of scope, so no return below
    // needs its own cleanup.
    if (!staging.isValid())
        return fail(CannotWrite, QStringLiteral("FEIL: Kan ikke skrive i mappen ") + folder);
    const QString archiveName = name + QStringLiteral(".tar.gz");
    const QString sumName = archiveName + QStringLiteral(".sha256");
    const QString archive = staging.filePath(archiveName);
    const QString sum = staging.filePath(sumName);
    log(QStringLiteral("Henter %1 og %2 fra %3:%4 som bruker %5")
            .arg(archiveName, sumName, server.host).arg(server.port).arg(server.user));
    FtpClient client(server);
    if (!client.Connect())
        return fail(TransferFailed, QStringLiteral("FEIL: Kan ikke koble til %1: %2").arg(server.host, client.ErrorText()));
    // The small checksum file comes first, so a server without it is found out before the archive
    // is fetched.
    for (const QString &remote : {sumName, archiveName}) {
        qint64 size = -1;
        if (!client.Size(remote, &size))
            return fail(TransferFailed, QStringLiteral("FEIL: Kan ikke hente %1: %2").arg(remote, client.ErrorText()));
        // Size succeeding with a negative size means the file is absent, which is logged
        // differently from a failed query.
        if (size < 0)
            return fail(TransferFailed, QStringLiteral("FEIL: Finner ikke %1 på serveren").arg(remote));
        const QString local = staging.filePath(remote);
        const int fd = ::open(QFile::encodeName(local).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return fail(CannotWrite, QStringLiteral("FEIL: Kan ikke skrive %1: %2").arg(local, errnoText()));
        // The descriptor stays ours, so it is closed before the result is looked at, whichever way
        // the transfer went.
        const bool got = client.Get(remote, fd, size, {});
        ::close(fd);
        if (!got)
            return fail(TransferFailed, QStringLiteral("FEIL: Kan ikke hente %1: %2").arg(remote, client.ErrorText()));
    }
    client.Disconnect();

    // 3. The checksum, then the archive's one file.
    QFile sumFile(sum);
    sumFile.open(QIODevice::ReadOnly);
    // Takes the first word in lower case: "AB12...  prog.tar.gz" gives "ab12...". An unreadable or
    // empty file gives an empty string, which the pattern below refuses.
    const QString expected = QString::fromLatin1(sumFile.read(4096)).section(QRegularExpression(QStringLiteral("\\s+")), 0, 0,
                                                                              QString::SectionSkipEmpty).toLower();
    if (!QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(expected).hasMatch())
        return fail(ChecksumMismatch, QStringLiteral("FEIL: %1 holder ingen SHA-256-sum").arg(sumName));
    QFile archiveFile(archive);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!archiveFile.open(QIODevice::ReadOnly) || !hash.addData(&archiveFile))
        return fail(CannotWrite, QStringLiteral("FEIL: Kan ikke lese ") + archive);
    const QString actual = QString::fromLatin1(hash.result().toHex());
    if (actual != expected)
        return fail(ChecksumMismatch, QStringLiteral("FEIL: Sjekksummen for %1 stemmer ikke (%2, ventet %3)")
                                          .arg(archiveName, actual, expected));
    log(QStringLiteral("Sjekksummen for %1 stemmer: %2").arg(archiveName, actual));

    const QString unpacked = staging.filePath(QStringLiteral("ny"));
    QDir().mkpath(unpacked);
    QProcess tar;
    tar.setProcessChannelMode(QProcess::MergedChannels);
    // Only the member called name is extracted. "--" keeps a name starting with a dash from being
    // read as an option, and --no-same-owner gives the file to the user running the updater, even
    // for root.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), archive, QStringLiteral("-C"), unpacked,
                                      QStringLiteral("--no-same-owner"), QStringLiteral("--"), name});
    // False as well when tar cannot be started or takes more than two minutes.
    const bool unpackedOk = tar.waitForFinished(120000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
    const QString staged = unpacked + QLatin1Char('/') + name;
    struct stat st {};
    // lstat does not follow links, so a symbolic link under the expected name is refused, like a
    // folder or an empty file.
    if (!unpackedOk || ::lstat(QFile::encodeName(staged).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return fail(DamagedArchive, QStringLiteral("FEIL: Arkivet %1 er skadet eller holder ikke %2: %3")
                                        .arg(archiveName, name, QString::fromLocal8Bit(tar.readAll()).trimmed()));

    // 4. The new version takes the program's mode, is on the disk, and replaces it in one step.
    struct stat current {};
    ::stat(QFile::encodeName(program).constData(), &current);
    ::chmod(QFile::encodeName(staged).constData(), (current.st_mode & 07777) | S_IRUSR | S_IXUSR);
    // Must come before the rename; otherwise a power cut could leave the program's name on
    // contents that never reached the disk.
    if (!syncPath(staged, false))
        return fail(InstallFailed, QStringLiteral("FEIL: Kan ikke skrive ") + staged);
    const QString old = program + QStringLiteral(".old");
    const QByteArray oldName = QFile::encodeName(old);
    ::unlink(oldName.constData());
    // The earlier ".old" is removed first because neither link nor copy overwrites an existing
    // file. A hard link keeps the old contents reachable after the rename without copying; the
    // copy serves file systems that lack hard links. Failing both only gives a warning.
    if (::link(QFile::encodeName(program).constData(), oldName.constData()) == 0
        || (QFile::copy(program, old) && syncPath(old, false)))
        log(QStringLiteral("Den forrige versjonen er tatt vare på som ") + old);
    else
        log(QStringLiteral("ADVARSEL: Kan ikke ta vare på den forrige versjonen som %1: %2").arg(old, errnoText()));
    // A process still running the old version keeps its open file; only the name moves to the new
    // one.
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(program).constData()) != 0)
        return fail(InstallFailed, QStringLiteral("FEIL: Kan ikke legge den nye versjonen på plass: ") + errnoText());
    syncPath(folder, true);
    log(QStringLiteral("Ny versjon lagt på plass: ") + program);

    // 5. Once the old one has ended, the new version starts.
    QElapsedTimer waited;
    waited.start();
    // Looks every 100 ms until the old process is gone or WaitForExit, 30 seconds by default, has
    // passed.
    while (programRuns(program) && waited.elapsed() < WaitForExit)
        QThread::msleep(100);
    if (programRuns(program))
        log(QStringLiteral("ADVARSEL: %1 kjører fortsatt, starter den nye versjonen likevel").arg(program));
    // Detached, so the program lives on after the updater ends, with its own folder as working
    // folder. A failed start still returns Updated, because the file has been replaced.
    if (QProcess::startDetached(program, {}, folder))
        log(QStringLiteral("Starter ") + program);
    else
        log(QStringLiteral("FEIL: Kan ikke starte ") + program);
    return Updated;
}
