#pragma once
// The one way windows send an e-mail. The report window and the company register cannot
// link the mail window and its transport, so they call through here; the program installs
// the real sender at start (the mail window over SMTP, or the user's external mail program).
// Until one is installed nothing can be sent: buttons that send stay disabled.
#include <QString>
#include <QStringList>

#include <functional>

using SendEmailHandler = std::function<void(const QString &recipient, const QString &subject,
                                            const QString &body, const QString &attachment)>;
// A sender that takes several files, each sent as a file of its own.
using SendEmailFilesHandler = std::function<void(const QString &recipient, const QString &subject,
                                                 const QString &body, const QStringList &attachments)>;

// Installs the sender (an empty function takes it away again). A one-file sender given
// several files receives them as one text, separated by "; ", as the mail window shows them.
void SetSendEmailHandler(SendEmailHandler handler);
void SetSendEmailFilesHandler(SendEmailFilesHandler handler);
// True once a sender is installed.
bool SendEmailAvailable();
// Hands the message to the installed sender; does nothing when none is installed. Recipient
// and subject are cut to 255 characters; body and attachment may be empty.
void SendEmail(const QString &recipient, const QString &subject, const QString &body,
               const QString &attachment);
// The same with any number of files (empty names are left out).
void SendEmail(const QString &recipient, const QString &subject, const QString &body,
               const QStringList &attachments);
