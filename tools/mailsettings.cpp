#include "mailsettings.h"

#include "settings.h"
#include "tinputform.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace {

// Never written anywhere: the process's memory is the only place it lives.
QString g_password;
QString g_passwordFor;

} // namespace

MailSettings ReadMailProgramSettings()
{
    MailSettings s;
    OpenUserSettings();
    SelectSettingsSection(QStringLiteral("Smtp"));
    s.mailProgram = ReadSetting(QStringLiteral("MailProgram")).left(30);
    s.externalProgram = ReadSettingBool(QStringLiteral("ExternalProgram"));
    OpenMainSettings();
    ResetSettingsSection();
    return s;
}

MailSettings ReadSmtpSettings(const QString &recipient)
{
    MailSettings s;
    OpenUserSettings();
    WriteSetting(QStringLiteral("LastEmailAddress"), recipient);
    SelectSettingsSection(QStringLiteral("Smtp"));
    s.logSmtp = ReadSettingBool(QStringLiteral("LogSMTP"));
    s.server.host = ReadSetting(QStringLiteral("ServerName")).trimmed();
    // Optional keys for servers of today: TLS from the first byte (465), another port, a
    // login, the certificates to trust, how long a silent server is waited for.
    s.server.tlsOnConnect = ReadSettingBool(QStringLiteral("TlsOnConnect"));
    const int port = ReadSettingInt(QStringLiteral("Port"));
    s.server.port = port > 0 && port < 65536 ? port : (s.server.tlsOnConnect ? 465 : 25);
    s.server.user = ReadSetting(QStringLiteral("UserName")).trimmed();
    s.server.caFile = ReadSetting(QStringLiteral("CaFile")).trimmed();
    const int timeout = ReadSettingInt(QStringLiteral("Timeout"));
    s.server.timeoutSeconds = timeout > 0 ? timeout : 60;
    SelectSettingsSection(QStringLiteral("Email"));
    s.senderAddress = ReadSetting(QStringLiteral("PersonalEmail")).trimmed();
    s.senderName = ReadSetting(QStringLiteral("EmailName"));
    ResetSettingsSection();
    OpenMainSettings();
    return s;
}

bool SmtpPassword(const QString &user, const QString &host, QString &password)
{
    const QString key = user + QLatin1Char('@') + host;
    if (g_passwordFor == key && !g_password.isEmpty()) {
        password = g_password;
        return true;
    }
    // The input window, hiding what is typed; the start-up instance when there is one.
    std::unique_ptr<TInputForm> own;
    TInputForm *form = InputForm;
    if (!form) {
        own = std::make_unique<TInputForm>(QApplication::activeWindow());
        form = own.get();
    }
    form->Label1->setText(QStringLiteral("Passord for %1 på %2:").arg(user, host).left(255));
    form->Edit1->setEchoMode(QLineEdit::Password);
    form->Edit1->clear();
    const bool ok = form->exec() == QDialog::Accepted;
    const QString typed = form->Edit1->text();
    // Nothing of it stays in the window.
    form->Edit1->clear();
    form->Edit1->setEchoMode(QLineEdit::Normal);
    form->hide();
    if (!ok || typed.isEmpty())
        return false;
    g_password = typed;
    g_passwordFor = key;
    password = typed;
    return true;
}

void ForgetSmtpPassword()
{
    g_password.clear();
    g_passwordFor.clear();
}
