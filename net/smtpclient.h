#pragma once
// Sending one message to an SMTP server through libcurl: port 25 with STARTTLS whenever the
// server offers it, or TLS from the first byte (port 465), and a login when a user name is
// given. The exchange may run on a worker thread; nothing here touches a window.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct SmtpServer {
    QString host;
    int port = 25;
    bool tlsOnConnect = false; // "smtps": TLS before the greeting
    QString user;              // empty: no login
    QString password;
    QString caFile;            // certificates to trust instead of the system's; empty: the system's
    int timeoutSeconds = 60;   // a server that stays silent this long ends the exchange
};

struct SmtpResult {
    bool ok = false;
    bool connected = false; // the connection was made, whatever happened after
    bool loginRefused = false;
    QString error;          // why it failed, with the server's last answer when there was one
};

// Sends `message` (a whole MIME text) from `sender` to every address of `recipients`. Any
// refused recipient fails the whole message, so that none of them gets it.
SmtpResult SendSmtpMessage(const SmtpServer &server, const QString &sender,
                           const QStringList &recipients, const QByteArray &message);

// The same on a worker thread, while the calling (GUI) thread goes on handling its events,
// so that the windows stay painted; returns when the exchange has ended.
SmtpResult SendSmtpMessageInBackground(const SmtpServer &server, const QString &sender,
                                       const QStringList &recipients, const QByteArray &message);
