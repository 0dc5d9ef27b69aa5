/*
 * Edits one server's settings section in a modal dialog that is built once and reused.
 * RunServerSettingsDialog sets the caption and Kind, then exec leads through showEvent to
 * FormShow, which fills the fields from the section. The finished signal carries the result to
 * FormClose, which writes the fields back only when the dialog was accepted. Both ends select the
 * section first and reset it last, since the selection lives in the settings module and outlasts
 * the call.
 */
#include "tserveroppsettform.h"

#include "ftptransfer.h"
#include "settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Null until RunServerSettingsDialog first needs it.
TServerOppsettForm *ServerOppsettForm = nullptr;

TServerOppsettForm::TServerOppsettForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ServerOppsettForm"));
    setWindowTitle(QStringLiteral("Oppsett på server"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(449, 283);

    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    navn = edit("navn");
    server = edit("server");
    mappe = edit("mappe");
    brukernavn = edit("brukernavn");
    passord = edit("passord");
    passord->setEchoMode(QLineEdit::Password);
    passord->setToolTip(QStringLiteral("Dobbelklikk for å skjule/vise passord i klartekst"));
    passord->installEventFilter(this);
    port = edit("port");
    // Limits typing, but an empty field or "0" can still stand when OK is pressed, so FormClose
    // checks the range again.
    port->setValidator(new QIntValidator(1, 65535, port));
    SSLL = new QCheckBox(QStringLiteral("SSL"), this);
    SSLL->setObjectName(QStringLiteral("SSLL"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Navn:"), navn);
    form->addRow(QStringLiteral("Server:"), server);
    form->addRow(QStringLiteral("Mappe:"), mappe);
    form->addRow(QStringLiteral("Brukernavn:"), brukernavn);
    form->addRow(QStringLiteral("Passord:"), passord);
    form->addRow(QStringLiteral("Port:"), port);
    form->addRow(QString(), SSLL);

    auto *buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("&Avbryt"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // One connection serves both OK and cancel; FormClose tells them apart by the result.
    connect(this, &QDialog::finished, this, &TServerOppsettForm::FormClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(buttons);
}

// The kind is upper-cased, so "ftp" and "FTP" reach the same section, and an empty kind falls back
// to FTP.
QString TServerOppsettForm::Section() const
{
    // Only the FTP server is kept so far; its section carries the kind in its name.
    return QStringLiteral("SERVER-SETTING-") + (Kind.isEmpty() ? QStringLiteral("FTP") : Kind.toUpper());
}

void TServerOppsettForm::FormShow()
{
    SelectSettingsSection(Section());
    navn->setText(ReadSetting(QStringLiteral("name")));
    server->setText(ReadSetting(QStringLiteral("server")));
    mappe->setText(ReadSetting(QStringLiteral("folder")));
    brukernavn->setText(ReadSetting(QStringLiteral("username")));
    passord->setText(UnscramblePassword(ReadSetting(QStringLiteral("password"))));
    const int p = ReadSettingInt(QStringLiteral("port"));
    // A stored port outside 1 to 65535 shows as 21: 0 and 70000 both become 21, while 2121 is
    // kept.
    port->setText(QString::number(p > 0 && p < 65536 ? p : 21));
    SSLL->setChecked(ReadSettingBool(QStringLiteral("ssl")));
    ResetSettingsSection();
    // The dialog is reused, so a password left in clear text last time must be masked again.
    passord->setEchoMode(QLineEdit::Password);
    navn->setFocus();
}

void TServerOppsettForm::FormClose(int result)
{
    // Cancel writes nothing; the edited text left in the fields is replaced by FormShow next time.
    if (result != QDialog::Accepted)
        return;
    SelectSettingsSection(Section());
    WriteSetting(QStringLiteral("name"), navn->text());
    WriteSetting(QStringLiteral("server"), server->text().trimmed());
    WriteSetting(QStringLiteral("folder"), mappe->text());
    WriteSetting(QStringLiteral("username"), brukernavn->text());
    WriteSetting(QStringLiteral("password"), ScramblePassword(passord->text()));
    // toInt gives 0 for an empty field, which is then stored as 21.
    const int p = port->text().toInt();
    WriteSettingInt(QStringLiteral("port"), p > 0 && p < 65536 ? p : 21);
    WriteSettingBool(QStringLiteral("ssl"), SSLL->isChecked());
    ResetSettingsSection();
}

void TServerOppsettForm::passordDblClick()
{
    passord->setEchoMode(passord->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
}

void TServerOppsettForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // loading then would overwrite unsaved edits.
    if (!event->spontaneous())
        FormShow();
}

bool TServerOppsettForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == passord && event->type() == QEvent::MouseButtonDblClick) {
        passordDblClick();
        // Consumed, so the line edit doesn't also select text on the double click.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RunServerSettingsDialog(const QString &caption, const QString &kind)
{
    if (!ServerOppsettForm)
        ServerOppsettForm = new TServerOppsettForm(nullptr); // kept past the window that asked first
    ServerOppsettForm->setWindowTitle(caption);
    // Must be set before exec, because the section loaded on show and the one stored on OK are
    // both derived from it.
    ServerOppsettForm->Kind = kind;
    ServerOppsettForm->exec();
}

void InstallServerSettingsDialog()
{
    // Only the function is handed over; the dialog is built when it is first called.
    SetServerSettingsDialog(RunServerSettingsDialog);
}
