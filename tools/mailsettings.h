#pragma once
// The user's mail settings (sections "Smtp" and "Email" of the user's own file), read fresh
// on every use, and the SMTP password of the run.
#include "smtpclient.h"

#include <QString>

struct MailSettings {
    bool externalProgram = false;
    QString mailProgram;
    bool logSmtp = false;
    QString senderAddress;
    QString senderName;
    SmtpServer server; // host from ServerName; port, TLS, user, certificates and time-out
};

// What SendEmail needs: ExternalProgram and MailProgram.
MailSettings ReadMailProgramSettings();
// Everything the e-mail window's send needs, with LastEmailAddress := `recipient` written on
// the way (the user's file).
MailSettings ReadSmtpSettings(const QString &recipient);

// The password of the SMTP user for this run: asked in the input window the first time it
// is needed, then kept in memory only. False when the user cancels.
bool SmtpPassword(const QString &user, const QString &host, QString &password);
// A refused login forgets the kept password, so that the next send asks again.
void ForgetSmtpPassword();
