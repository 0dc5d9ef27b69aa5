#include "exportwriter.h"

#include "cp1252.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype FlushAt = 1 << 18;

} // namespace

ExportWriter::~ExportWriter()
{
    abandon();
}

int ExportWriter::create(const QString &path)
{
    if (m_fd >= 0)
        abandon();
    m_path = path;
    m_error = 0;
    m_buffer.clear();
    QByteArray native = QFile::encodeName(path);
    struct stat info;
    mode_t mode = 0;
    if (::stat(native.constData(), &info) == 0) {
        // A file without write permission stays untouched, for the super-user too, as the
        // log's text files do; a folder cannot become an export.
        if (S_ISDIR(info.st_mode))
            return m_error = EISDIR;
        if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return m_error = EACCES;
        mode = info.st_mode & 07777;
        // A link keeps pointing at the file it names: the file it names is replaced.
        char real[PATH_MAX];
        if (::realpath(native.constData(), real))
            native = QByteArray(real);
    }
    m_target = native;
    m_partial = native + QFile::encodeName(IncompleteSuffix);
    const int fd = ::open(m_partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return m_error = errno;
    // A file written again keeps the permissions it had.
    if (mode != 0)
        ::fchmod(fd, mode);
    m_fd = fd;
    m_buffer.reserve(FlushAt + 4096);
    return 0;
}

int ExportWriter::append(const char *data, qsizetype size)
{
    if (m_fd < 0)
        return m_error ? m_error : EBADF;
    if (m_error)
        return m_error;
    // A caller's own large block goes out as it is, without a copy into the buffer.
    if (size >= FlushAt / 4) {
        if (!m_buffer.isEmpty() && flush() != 0)
            return m_error;
        return writeAll(data, size);
    }
    m_buffer.append(data, size);
    if (m_buffer.size() >= FlushAt)
        return flush();
    return 0;
}

int ExportWriter::writeAll(const char *data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return m_error = errno;
        }
        done += n;
    }
    return 0;
}

int ExportWriter::writeLine(const QString &text)
{
    if (m_fd < 0)
        return m_error ? m_error : EBADF;
    if (m_error)
        return m_error;
    appendCp1252(m_buffer, text);
    return append("\r\n", 2);
}

int ExportWriter::writeLine(std::initializer_list<QStringView> parts)
{
    if (m_fd < 0)
        return m_error ? m_error : EBADF;
    if (m_error)
        return m_error;
    for (QStringView part : parts)
        appendCp1252(m_buffer, part);
    return append("\r\n", 2);
}

int ExportWriter::writeBytes(const QByteArray &bytes)
{
    return append(bytes.constData(), bytes.size());
}

int ExportWriter::flush()
{
    const int rc = writeAll(m_buffer.constData(), m_buffer.size());
    // Emptied, but its room kept for the next lines.
    m_buffer.resize(0);
    return rc;
}

int ExportWriter::close()
{
    if (m_fd < 0)
        return m_error ? m_error : EBADF;
    if (!m_error && !m_buffer.isEmpty())
        flush();
    // Some file systems report a full disk only when the file is closed.
    if (::close(m_fd) != 0 && !m_error)
        m_error = errno;
    m_fd = -1;
    m_buffer.clear();
    if (!m_error && ::rename(m_partial.constData(), m_target.constData()) != 0)
        m_error = errno;
    if (m_error)
        ::unlink(m_partial.constData());
    return m_error;
}

void ExportWriter::abandon()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
    ::unlink(m_partial.constData());
}
