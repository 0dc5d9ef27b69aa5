/*
 * Sends a message by the way the user has chosen, reading the settings anew for each message.
 * Either the external program is started and the call returns, or the e-mail window is filled in
 * and run until it closes. InstallMailSender puts this behind the general send handler.
 */
#include "mailsender.h"

#include "mailprogram.h"
#include "mailsettings.h"
#include "sendemail.h"
#include "tsendsmtpform.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

void SendEmailWithSettings(const QString &recipient, const QString &subject, const QString &body,
                           const QString &attachment)
{
    // An empty name becomes an empty list, not a list holding one empty name.
    SendEmailWithSettings(recipient, subject, body, attachment.isEmpty() ? QStringList() : QStringList{attachment});
}

void SendEmailWithSettings(const QString &recipient, const QString &subject, const QString &body,
                           const QStringList &attachments)
{
    const MailSettings settings = ReadMailProgramSettings();
    if (settings.externalProgram) {
        StartMailProgram(ExternalMailCall(settings.mailProgram, recipient, subject, body, attachments));
        return;
    }
    // Owns a window made just for this message and destroys it on return, after exec; an existing
    // SendSMTPForm is reused and left alive.
    std::unique_ptr<TSendSMTPForm> own;
    TSendSMTPForm *form = SendSMTPForm;
    if (!form) {
        own = std::make_unique<TSendSMTPForm>(QApplication::activeWindow());
        form = own.get();
    }
    form->eMottager->setEditText(recipient);
    form->SetAttachments(attachments);
    form->eBody->setPlainText(body);
    form->eEmne->setText(subject);
    form->exec();
}

void InstallMailSender()
{
    SetSendEmailFilesHandler([](const QString &recipient, const QString &subject, const QString &body,
                                const QStringList &attachments) {
        SendEmailWithSettings(recipient, subject, body, attachments);
    });
}
