#pragma once
// The program's e-mail sender behind SendEmail (core/sendemail.h): the e-mail window over
// SMTP, or the user's external mail program, as the user's settings say at that moment.
#include <QString>
#include <QStringList>

void SendEmailWithSettings(const QString &recipient, const QString &subject, const QString &body,
                           const QString &attachment);
void SendEmailWithSettings(const QString &recipient, const QString &subject, const QString &body,
                           const QStringList &attachments);

// Installs SendEmailWithSettings as the program's sender. Run once at start.
void InstallMailSender();
