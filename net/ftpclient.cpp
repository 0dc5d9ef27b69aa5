/*
 * Moves files over FTP between descriptors the caller has opened and the login folder of one
 * server, and asks for the size of a remote file. Each request starts with prepare, which resets
 * the one libcurl handle to the common options; the request then adds its own and runs. The handle
 * outlives the request, so a connection still open can serve the next one. Get and Put lend the
 * callbacks a Transfer on their own stack, and compare its byte count with the expected size
 * afterwards. Failures leave their text in m_error.
 */
#include "ftpclient.h"

#include <QByteArray>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// libcurl's global set-up has to come before the first handle. call_once keeps it to one run even
// when clients are created on several threads at once.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The state of one Get or Put, which libcurl hands back to the callbacks as their user pointer.
// The descriptor stays the caller's and is not closed here.
struct Transfer {
    int fd = -1;
    qint64 done = 0;
    qint64 limit = -1; // bytes to send
    const FtpClient::Progress *progress = nullptr;
    // Lets Get tell a local disk failure from a network one.
    bool writeFailed = false;
    qint64 flushedTo = 0; // bytes handed to the disk's writeback so far
};

// A downloaded file is synced before it replaces the old one. Starting the writeback while
// the bytes still come lets the disk work alongside the network, so the final sync is short.
void startWriteback(Transfer *t)
{
    // Writeback starts in steps of at least 1 MiB: with chunks of 256 KiB, at every fourth one. A
    // shorter tail is left to the final sync.
    constexpr qint64 step = 1024 * 1024;
    if (t->done - t->flushedTo < step)
        return;
    ::sync_file_range(t->fd, t->flushedTo, t->done - t->flushedTo, SYNC_FILE_RANGE_WRITE);
    t->flushedTo = t->done;
}

size_t discard(char *, size_t size, size_t count, void *)
{
    // Reporting fewer bytes than were given would make libcurl abort the transfer.
    return size * count;
}

size_t writeToFile(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t total = size * count;
    size_t written = 0;
    // write may take only part of the chunk, so the rest is offered again.
    while (written < total) {
        const ssize_t n = ::write(t->fd, data + written, total - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            t->writeFailed = true;
            return 0; // makes libcurl stop with CURLE_WRITE_ERROR
        }
        written += size_t(n);
    }
    t->done += qint64(total);
    startWriteback(t);
    return total;
}

size_t readFromFile(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    for (;;) {
        const ssize_t n = ::read(t->fd, buffer, size * count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return CURL_READFUNC_ABORT;
        // At the end of the file n is 0, which tells libcurl that no more data comes. A short read
        // is fine, as libcurl asks again.
        t->done += n;
        return size_t(n);
    }
}

int progressOf(void *user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto *t = static_cast<Transfer *>(user);
    // During an upload dlnow stays 0, so the sent count is reported instead.
    const qint64 now = qint64(dlnow > 0 ? dlnow : ulnow);
    if (t->progress && *t->progress)
        (*t->progress)(now);
    // Any other value, apart from libcurl's own continue code, would abort the transfer.
    return 0;
}

} // namespace

FtpClient::FtpClient(const FtpEndpoint &endpoint) : m_endpoint(endpoint)
{
    globalInit();
}

FtpClient::~FtpClient()
{
    Disconnect();
}

// Accepts a single path component only: "a/b" and ".." are refused, "..a" passes. Control
// characters are refused too, since a line break would end an FTP command early.
bool FtpClient::IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

QString FtpClient::url(const QString &remote) const
{
    // The first slash only separates the host; the file is looked for in the login folder.
    QUrl u;
    u.setScheme(QStringLiteral("ftp"));
    u.setHost(m_endpoint.host);
    u.setPort(m_endpoint.port > 0 ? m_endpoint.port : 21);
    QString s = u.toString(QUrl::FullyEncoded) + QLatin1Char('/');
    // Encoding keeps special characters part of the name: "a b#1" becomes "a%20b%231", where a
    // bare "#" would begin a fragment.
    s += QString::fromLatin1(QUrl::toPercentEncoding(remote));
    return s;
}

void FtpClient::prepare(const QString &remote)
{
    CURL *h = static_cast<CURL *>(m_curl);
    if (!h) {
        h = curl_easy_init();
        m_curl = h;
    }
    // The reset clears options but keeps live connections. Without it, the NOBODY of a Size call
    // would still hold in the next Get.
    curl_easy_reset(h);
    // Emptied so that a text found here later belongs to this request; when it stays empty,
    // curl_easy_strerror supplies one.
    m_errorBuffer[0] = 0;
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    // libcurl copies string options, so these local byte arrays may go when prepare returns.
    const QByteArray address = url(remote).toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    const QByteArray user = m_endpoint.user.toUtf8();
    const QByteArray password = m_endpoint.password.toUtf8();
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    if (m_endpoint.tls) {
        // Demands TLS for both the control and the data connection; the request fails if the
        // server will not give it.
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        // The libcurl library does not read this variable by itself; the curl command-line tool
        // does.
        const QByteArray bundle = qgetenv("CURL_CA_BUNDLE");
        if (!bundle.isEmpty())
            curl_easy_setopt(h, CURLOPT_CAINFO, bundle.constData());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    // A transfer that stands still for a minute has lost its server.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, discard);
    // Without a write function libcurl would print the body to standard output. Get puts its own
    // in place.
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
}

bool FtpClient::perform(const QString &)
{
    const CURLcode rc = curl_easy_perform(static_cast<CURL *>(m_curl));
    if (rc == CURLE_OK) {
        m_error.clear();
        return true;
    }
    m_error = QString::fromUtf8(m_errorBuffer[0] ? m_errorBuffer : curl_easy_strerror(rc));
    return false;
}

bool FtpClient::Connect()
{
    // With an empty name the address ends at the login folder, and NOBODY keeps it from being
    // listed, so this only logs in.
    prepare(QString());
    curl_easy_setopt(static_cast<CURL *>(m_curl), CURLOPT_NOBODY, 1L);
    m_connected = perform(QString());
    return m_connected;
}

bool FtpClient::Size(const QString &remote, qint64 *size)
{
    *size = -1;
    if (!IsPlainFileName(remote)) {
        m_error = QStringLiteral("ugyldig filnavn");
        return false;
    }
    prepare(remote);
    CURL *h = static_cast<CURL *>(m_curl);
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(h);
    // A file that is not there is an answer, not a failure: the result is true with size -1.
    if (rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_FTP_COULDNT_RETR_FILE)
        return true;
    if (rc != CURLE_OK) {
        m_error = QString::fromUtf8(m_errorBuffer[0] ? m_errorBuffer : curl_easy_strerror(rc));
        m_connected = false;
        return false;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    *size = qint64(length);
    return true;
}

bool FtpClient::Get(const QString &remote, int fd, qint64 expected, const Progress &progress)
{
    if (!IsPlainFileName(remote)) {
        m_error = QStringLiteral("ugyldig filnavn");
        return false;
    }
    prepare(remote);
    CURL *h = static_cast<CURL *>(m_curl);
    Transfer t;
    t.fd = fd;
    t.progress = &progress;
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progressOf);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    if (!perform(remote)) {
        if (t.writeFailed)
            m_error = QStringLiteral("kan ikke skrive den lokale filen");
        return false;
    }
    // A negative expected skips this check. With 1000 expected and 600 written, Get fails although
    // libcurl reported success.
    if (expected >= 0 && t.done != expected) {
        m_error = QStringLiteral("overføringen stoppet etter %1 av %2 byte").arg(t.done).arg(expected);
        return false;
    }
    return true;
}

bool FtpClient::Put(int fd, qint64 size, const QString &remote, const Progress &progress)
{
    if (!IsPlainFileName(remote)) {
        m_error = QStringLiteral("ugyldig filnavn");
        return false;
    }
    prepare(remote);
    CURL *h = static_cast<CURL *>(m_curl);
    Transfer t;
    t.fd = fd;
    t.limit = size;
    t.progress = &progress;
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(h, CURLOPT_READDATA, &t);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    // libcurl leaves the progress function uncalled unless NOPROGRESS is turned off.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progressOf);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    if (!perform(remote))
        return false;
    // done counts what was read from fd, so a file that ended before size bytes does not pass as
    // sent.
    if (t.done != size) {
        m_error = QStringLiteral("sendte %1 av %2 byte").arg(t.done).arg(size);
        return false;
    }
    return true;
}

void FtpClient::Disconnect()
{
    // The cleanup sends QUIT on a connection that is still open.
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
    // Cleared so that a second call, such as the destructor's, does not free the handle again, and
    // so that prepare creates a new one when the client is used further.
    m_curl = nullptr;
    m_connected = false;
}
