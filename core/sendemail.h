#pragma once
// The one way windows send an e-mail. The report window and the company register cannot
// link the mail window and its transport, so they call through here; the program installs
// the real sender at start (the mail window over SMTP, or the user's external mail program).
// Until one is installed nothing can be sent: buttons that send stay disabled.
#include <QString>

#include <functional>

using SendEmailHandler = std::function<void(const QString &recipient, const QString &subject,
                                            const QString &body, const QString &attachment)>;

// Installs the sender (an empty function takes it away again).
void SetSendEmailHandler(SendEmailHandler handler);
// True once a sender is installed.
bool SendEmailAvailable();
// Hands the message to the installed sender; does nothing when none is installed. Recipient
// and subject are cut to 255 characters; body and attachment may be empty.
void SendEmail(const QString &recipient, const QString &subject, const QString &body,
               const QString &attachment);
