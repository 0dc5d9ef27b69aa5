/*
 * Reads and writes text line by line through a file descriptor, converting between QString and
 * Windows-1252 bytes. Opening goes through openWith, which resets the state; after that readLine
 * and atEnd share a buffer that fill tops up in chunks. Functions returning int give 0 or an errno
 * value.
 */
#include "textfile.h"

#include "cp1252.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Closes without reporting; a caller that must know whether its writes succeeded has to call
// close() first.
TextFile::~TextFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int TextFile::openWith(const QString &path, int flags, Mode mode)
{
    if (m_fd >= 0)
        close();
    m_path = path;
    m_buffer.clear();
    m_eof = false;
    m_pendingError = 0;
    const QByteArray native = QFile::encodeName(path);
    // A file without write permission is read-only for everyone, as a read-only file is on
    // the suite's home platform; the super-user would otherwise write it regardless.
    struct stat info;
    // A file that does not exist fails the stat and passes on to open, which creates it or reports
    // the error.
    if (mode != Mode::Read && ::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode)
        && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    const int fd = ::open(native.constData(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    m_fd = fd;
    m_mode = mode;
    return 0;
}

int TextFile::openRead(const QString &path) { return openWith(path, O_RDONLY, Mode::Read); }
int TextFile::openAppend(const QString &path) { return openWith(path, O_WRONLY | O_APPEND, Mode::Append); }
int TextFile::create(const QString &path) { return openWith(path, O_WRONLY | O_CREAT | O_TRUNC, Mode::Write); }

int TextFile::writeLine(const QString &text)
{
    if (m_fd < 0 || m_mode == Mode::Read)
        return EBADF;
    QByteArray bytes = toCp1252(text);
    bytes.append("\r\n");
    return writeBytes(bytes);
}

// write may accept just part of the data, so the loop continues from `done`. A failure is also
// kept in m_pendingError for close() to report.
int TextFile::writeBytes(const QByteArray &bytes)
{
    if (m_fd < 0 || m_mode == Mode::Read)
        return EBADF;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_pendingError = errno;
            return errno;
        }
        done += n;
    }
    return 0;
}

bool TextFile::fill()
{
    if (m_fd < 0 || m_eof)
        return false;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_eof = true;
            return false;
        }
        m_buffer.append(chunk, n);
        return true;
    }
}

// Returns lines without their ending: "a\r\nb" gives "a", then "b" although no line end follows
// it, then false.
bool TextFile::readLine(QString &line)
{
    if (m_fd < 0 || m_mode != Mode::Read)
        return false;
    for (;;) {
        const qsizetype nl = m_buffer.indexOf('\n');
        if (nl >= 0) {
            QByteArray raw = m_buffer.left(nl);
            m_buffer.remove(0, nl + 1);
            if (raw.endsWith('\r'))
                raw.chop(1);
            line = fromCp1252(raw);
            return true;
        }
        if (!fill()) {
            if (m_buffer.isEmpty())
                return false;
            QByteArray raw = m_buffer;
            m_buffer.clear();
            if (raw.endsWith('\r'))
                raw.chop(1);
            line = fromCp1252(raw);
            return true;
        }
    }
}

// May read ahead to find out; the bytes stay in the buffer for the next readLine.
bool TextFile::atEnd()
{
    if (m_fd < 0 || m_mode != Mode::Read)
        return true;
    return m_buffer.isEmpty() && !fill();
}

// An error from closing itself takes precedence over a remembered write error.
int TextFile::close()
{
    if (m_fd < 0)
        return EBADF;
    int rc = ::close(m_fd) == 0 ? 0 : errno;
    m_fd = -1;
    m_mode = Mode::Closed;
    m_buffer.clear();
    if (rc == 0 && m_pendingError != 0)
        rc = m_pendingError;
    m_pendingError = 0;
    return rc;
}
