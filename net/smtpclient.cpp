/*
 * Sends one finished message over SMTP with a fresh libcurl handle for each call. SendSmtpMessage
 * turns the server settings into options, then curl_easy_perform runs the whole exchange, pulling
 * the text through readMessage and passing the server's replies to keepResponses. Both callbacks
 * work on locals of that call. The background variant runs the same function on a thread and waits
 * in a local event loop.
 */
#include "smtpclient.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <thread>

namespace {

struct Upload {
    const QByteArray *data = nullptr;
    qsizetype offset = 0;
};

// Copies the next piece of the message into libcurl's buffer and moves the offset on. A 20000-byte
// message with room for 16384 gives 16384, then 3616; after that the result is 0, which libcurl
// takes as the end.
size_t readMessage(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const qsizetype room = static_cast<qsizetype>(size * count);
    const qsizetype left = upload->data->size() - upload->offset;
    const qsizetype n = std::min(room, left);
    memcpy(buffer, upload->data->constData() + upload->offset, static_cast<size_t>(n));
    upload->offset += n;
    return static_cast<size_t>(n);
}

// The server's answers, kept so that a failure can tell what the server said last.
int keepResponses(CURL *, curl_infotype type, char *data, size_t size, void *userData)
{
    // Each reply replaces the one before; its length comes from `size`, as the data has no closing
    // zero.
    if (type == CURLINFO_HEADER_IN) {
        auto *last = static_cast<QByteArray *>(userData);
        *last = QByteArray(data, static_cast<qsizetype>(size)).trimmed();
    }
    return 0;
}

void initCurlOnce()
{
    // A static local is set up once even when threads meet here, and a failed set-up is not tried
    // again.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

} // namespace

SmtpResult SendSmtpMessage(const SmtpServer &server, const QString &sender,
                           const QStringList &recipients, const QByteArray &message)
{
    initCurlOnce();
    SmtpResult result;
    if (server.host.trimmed().isEmpty()) {
        result.error = QStringLiteral("ingen SMTP-server er satt opp");
        return result;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.error = QStringLiteral("libcurl kan ikke startes");
        return result;
    }
    CURL *c = curl.get();
    QUrl url;
    url.setScheme(server.tlsOnConnect ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(server.host.trimmed());
    // A port above 0 is used as given; 0 becomes 465 with TLS from the start and 25 without.
    url.setPort(server.port > 0 ? server.port : (server.tlsOnConnect ? 465 : 25));
    const QByteArray urlText = url.toEncoded();
    const QByteArray from = '<' + sender.toUtf8() + '>';
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = server.caFile.toLocal8Bit();

    curl_slist *rcpt = nullptr;
    for (const QString &r : recipients)
        rcpt = curl_slist_append(rcpt, ('<' + r.toUtf8() + '>').constData());
    // libcurl copies the address strings but not the list, so the list must live until the
    // transfer is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptGuard(rcpt, &curl_slist_free_all);

    Upload upload{&message, 0};
    QByteArray lastAnswer;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(c, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // No signals for timeouts, since the transfer may run on a worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, keepResponses);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &lastAnswer);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L); // feeds keepResponses only
    // At least 1 second: libcurl reads 0 as its own default or as no limit.
    const long timeout = std::max(1, server.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // A server that takes the message but stops reading it.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeout);
    // STARTTLS whenever the server offers it; with a login TLS is required, so that the
    // password never crosses the network in clear.
    if (!server.tlsOnConnect)
        curl_easy_setopt(c, CURLOPT_USE_SSL, user.isEmpty() ? static_cast<long>(CURLUSESSL_TRY)
                                                            : static_cast<long>(CURLUSESSL_ALL));
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    const CURLcode code = curl_easy_perform(c);
    curl_off_t connectTime = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectTime);
    // The connect time stays 0 when no connection was made, so a send refused later still counts
    // as connected.
    result.connected = connectTime > 0;
    result.ok = code == CURLE_OK;
    result.loginRefused = code == CURLE_LOGIN_DENIED;
    if (!result.ok) {
        result.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        // After a timeout the last answer belongs to an earlier step and does not explain the
        // failure.
        if (!lastAnswer.isEmpty() && code != CURLE_OPERATION_TIMEDOUT)
            result.error += QStringLiteral(" (serveren svarte: %1)").arg(QString::fromUtf8(lastAnswer));
    }
    return result;
}

SmtpResult SendSmtpMessageInBackground(const SmtpServer &server, const QString &sender,
                                       const QStringList &recipients, const QByteArray &message)
{
    initCurlOnce(); // on the calling thread: libcurl's set-up is not for two threads at once
    SmtpResult result;
    QEventLoop loop;
    QObject guard;
    std::thread worker([&] {
        result = SendSmtpMessage(server, sender, recipients, message);
        // `guard` lives on the calling thread, so the quit runs there. Being queued, it also waits
        // for a loop that has not started yet.
        QMetaObject::invokeMethod(&guard, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // The caller's window is modal and keeps its controls disabled meanwhile.
    loop.exec();
    // The thread works on this function's locals by reference, so it must be done before they go
    // and before `result` is read.
    worker.join();
    return result;
}
