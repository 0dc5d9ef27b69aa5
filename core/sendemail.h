#pragma once
// The one way windows below the tools send an e-mail: the program installs the real sender
// at start (the settings read fresh, an external mail program or the e-mail window over
// SMTP); until then nothing can be sent and the e-mail buttons stay disabled.
#include <QString>
#include <functional>

using SendEmailHandler = std::function<void(const QString &recipient, const QString &subject, const QString &body, const QString &attachment)>;
void SetSendEmailHandler(SendEmailHandler handler);   // app/main.cpp installs the real one
bool SendEmailAvailable();                              // false until installed: buttons stay disabled
void SendEmail(const QString &recipient, const QString &subject, const QString &body, const QString &attachment);
