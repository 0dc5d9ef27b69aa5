#pragma once
// Makes a file or a folder read-only for the test as a user meets it. An ordinary user is
// stopped by the mode bits; root is not, so for root the place is bind-mounted read-only onto
// itself, in a mount namespace of the test's own thread: nothing outside the test sees the
// mount, and it goes with the test program even when that crashes.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyPlace {
public:
    explicit ReadOnlyPlace(const QString &path) : m_path(QFile::encodeName(path))
    {
        struct stat st {};
        if (::stat(m_path.constData(), &st) != 0)
            return;
        if (::geteuid() != 0) {
            m_mode = st.st_mode & 07777;
            m_ok = ::chmod(m_path.constData(), S_ISDIR(st.st_mode) ? 0555 : 0444) == 0;
            m_chmodded = m_ok;
            return;
        }
        if (!privateMounts())
            return;
        m_ok = ::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
        m_mounted = m_ok;
        m_ok = m_ok && ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyPlace()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
        if (m_chmodded)
            ::chmod(m_path.constData(), m_mode);
    }
    ReadOnlyPlace(const ReadOnlyPlace &) = delete;
    ReadOnlyPlace &operator=(const ReadOnlyPlace &) = delete;

    bool ok() const { return m_ok; }

private:
    static bool privateMounts()
    {
        static const bool done = ::unshare(CLONE_NEWNS) == 0
                                 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return done;
    }

    QByteArray m_path;
    mode_t m_mode = 0;
    bool m_ok = false;
    bool m_mounted = false;
    bool m_chmodded = false;
};
