#pragma once
// A mail message in MIME form (RFC 5322, 2045-2047, 2231): UTF-8 text, encoded-word headers,
// a quoted-printable body and base64 attachments, ready to hand to an SMTP server.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct MimeMessage {
    QString fromAddress;
    QString fromName;
    QStringList to;          // addresses only
    QString subject;
    QString body;            // lines separated by LF or CR LF
    QStringList attachments; // file paths, each read and attached whole
    QDateTime date;          // when empty, the time of building
    QString messageId;       // without brackets; when empty, one is made up
};

// Builds the message text with CR LF line ends. False, with the reason in `why`, when an
// attachment cannot be read (missing, a folder, unreadable): the message is then not built,
// so that it can never go out without the file it was meant to carry.
bool BuildMimeMessage(const MimeMessage &message, QByteArray &out, QString &why);

// The pieces, for the tests and for anyone building headers.
QByteArray EncodeHeaderWord(const QString &text);   // RFC 2047 where needed, else as is
QByteArray EncodeQuotedPrintable(const QByteArray &data); // lines of at most 76 characters
QByteArray EncodeBase64Lines(const QByteArray &data);     // 76-character lines, CR LF
QByteArray MailDate(const QDateTime &when);               // "Tue, 22 Dec 2026 11:12:38 +0100"
