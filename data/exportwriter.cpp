#include "exportwriter.h"

#include "cp1252.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype FlushAt = 1 << 18;

} // namespace

ExportWriter::~ExportWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int ExportWriter::create(const QString &path)
{
    if (m_fd >= 0)
        close();
    m_path = path;
    m_error = 0;
    m_buffer.clear();
    const QByteArray native = QFile::encodeName(path);
    // A file without write permission stays untouched, for the super-user too, as the log's
    // text files do.
    struct stat info;
    if (::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode)
        && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return m_error = EACCES;
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return m_error = errno;
    m_fd = fd;
    m_buffer.reserve(FlushAt + 4096);
    return 0;
}

int ExportWriter::writeLine(const QString &text)
{
    if (m_fd < 0)
        return m_error ? m_error : EBADF;
    if (m_error)
        return m_error;
    appendCp1252(m_buffer, text);
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= FlushAt)
        return flush();
    return 0;
}

int ExportWriter::writeLine(std::initializer_list<QStringView> parts)
{
    if (m_fd < 0)
        return m_error ? m_error : EBADF;
    if (m_error)
        return m_error;
    for (QStringView part : parts)
        appendCp1252(m_buffer, part);
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= FlushAt)
        return flush();
    return 0;
}

int ExportWriter::flush()
{
    qsizetype done = 0;
    while (done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            m_buffer.clear();
            return m_error;
        }
        done += n;
    }
    // Emptied, but its room kept for the next lines.
    m_buffer.resize(0);
    return 0;
}

int ExportWriter::close()
{
    if (m_fd < 0)
        return m_error ? m_error : EBADF;
    if (!m_error && !m_buffer.isEmpty())
        flush();
    if (::close(m_fd) != 0 && !m_error)
        m_error = errno;
    m_fd = -1;
    m_buffer.clear();
    return m_error;
}
