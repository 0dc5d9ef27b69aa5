/*
 * Replaces a file by writing the full new content under a random name beside it, flushing that and
 * renaming it over the target. Writer and clean-up work together through flock(): the writer keeps
 * its temporary file locked until the rename, and the clean-up deletes only files it can lock
 * itself. Each replacement first clears leftovers of its own target, then creates, locks, sets the
 * mode, writes, flushes and renames, in that order.
 */
#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Marker and length are shared by the code that makes temporary names and the code that recognises
// them; after a change, leftovers with the former pattern are no longer found.
const QLatin1String kMarker(".rktmp-");
constexpr int kRandomLength = 8;

QString describe(const QString &path, int error)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
}

QString randomPart()
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    // sizeof counts the closing zero byte, so 37 - 1 = 36, and bounded() excludes its limit: the
    // index runs from 0 to 35.
    for (int i = 0; i < kRandomLength; ++i)
        out.append(QLatin1Char(chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))]));
    return out;
}

// Returns false with the cause in errno, which the caller reads at once. A short write is
// continued: if 4096 of 10000 bytes are taken, the next turn offers the other 5904.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write of 0 bytes sets no errno and would keep the loop turning, so it is made an error
        // here.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The folder's own entry is flushed too, so that the rename survives a power cut. File
// systems that cannot flush a folder say so with EINVAL; that is no failure.
int syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = 0;
    // errno is copied before close(), which may change it.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        result = errno;
    ::close(fd);
    return result;
}

// Closes the descriptor on every way out of the function, which also releases the lock held
// through it. Whoever closes it by hand must set fd to -1.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// With target "a.txt", "a.txt.rktmp-ab12cd34" matches: the marker is at 5, and 20 - 5 - 7 leaves
// the 8 random characters. A name that begins with the marker never matches; an empty target
// accepts any file's leftovers.
bool IsTemporaryFileName(const QString &name, const QString &target)
{
    const qsizetype at = name.lastIndexOf(kMarker);
    if (at <= 0 || name.size() - at - kMarker.size() != kRandomLength)
        return false;
    for (qsizetype i = at + kMarker.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return target.isEmpty() || name.left(at) == target;
}

bool ReplaceFileContent(const QString &path, const QByteArray &bytes, const ReplaceOptions &options, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };

    QFileInfo info(path);
    // The link is followed first, since rename() would replace the link itself. A dangling link
    // has no canonical path; its target is then the file to create.
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            info = QFileInfo(target);
        else
            info = QFileInfo(info.symLinkTarget());
    }
    const QString finalPath = info.absoluteFilePath();
    const QString folder = info.absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray finalName = QFile::encodeName(finalPath);

    RemoveStaleTemporaryFiles(folder, info.fileName());

    struct stat old {};
    const bool exists = ::stat(finalName.constData(), &old) == 0;
    // Only a regular file is replaced; rename() would otherwise put a plain file in the place of a
    // pipe or device.
    if (exists && !S_ISREG(old.st_mode))
        return fail(describe(finalPath, EISDIR));

    Fd tmp;
    QByteArray tmpName;
    for (int attempt = 0; attempt < 100 && tmp.fd < 0; ++attempt) {
        tmpName = QFile::encodeName(finalPath + kMarker + randomPart());
        // O_EXCL makes the call fail on a name already taken, so another writer's file is never
        // opened. The process's umask narrows the mode given here.
        const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              options.newFileMode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(describe(finalPath, errno));
        }
        // Held until the file has its final name: a start-up that finds it locked leaves it.
        // A clean-up that got in between creating and locking has removed the name, and
        // then the next name is tried.
        struct stat mine {};
        // LOCK_EX waits while a clean-up holds the lock; a link count of 0 afterwards shows that
        // the name is gone.
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &mine) != 0 || mine.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        tmp.fd = fd;
    }
    if (tmp.fd < 0)
        return fail(describe(finalPath, EEXIST));

    // The cause is passed by value, so unlink() cannot overwrite it. The descriptor, and with it
    // the lock, is released only after the name is gone.
    auto abandon = [&](int cause) {
        ::unlink(tmpName.constData());
        return fail(describe(finalPath, cause));
    };
    // fchmod() ignores the umask, and it runs before the first byte is written, so the content
    // never lies under a mode other than its final one.
    if (exists && options.keepExistingMode) {
        if (::fchmod(tmp.fd, old.st_mode & 07777) != 0)
            return abandon(errno);
    } else if (exists) {
        if (::fchmod(tmp.fd, options.newFileMode) != 0)
            return abandon(errno);
    }
    if (!writeAll(tmp.fd, bytes))
        return abandon(errno);
    // The bytes must be on the disk before the rename, or a power cut could leave the final name
    // on an incomplete file.
    if (::fsync(tmp.fd) != 0)
        return abandon(errno);
    if (::rename(tmpName.constData(), finalName.constData()) != 0)
        return abandon(errno);
    // The temporary name no longer exists from here on, so later failures use fail() and not
    // abandon().
    const int closed = ::close(tmp.fd);
    const int closeError = closed == 0 ? 0 : errno;
    tmp.fd = -1;
    if (closed != 0 && closeError != EINTR)
        return fail(describe(finalPath, closeError));
    if (const int e = syncFolder(folderName))
        return fail(describe(finalPath, e));
    return true;
}

int RemoveStaleTemporaryFiles(const QString &folder, const QString &target)
{
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    // On success the stream owns dirFd and closedir() closes it; only the failure branch closes it
    // by hand.
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!IsTemporaryFileName(QFile::decodeName(name), target))
            continue;
        // The lock needs an open file; a leftover of a file its owner may only write is
        // opened for writing (nothing is written).
        int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(dirFd, name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The checks below run in order: only a regular file of this user is locked, a busy lock
        // means skip rather than wait, and the name is compared by device and inode after the lock
        // is held.
        struct stat held {};
        struct stat now {};
        // Its writer holds the lock while it lives; the name must still be this very file
        // when it goes.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
            && now.st_dev == held.st_dev && now.st_ino == held.st_ino
            && ::unlinkat(dirFd, name.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}
