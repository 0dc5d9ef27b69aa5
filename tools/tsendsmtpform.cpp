/*
 * Modal window that composes one e-mail and sends it over SMTP. Showing it positions it, fills in
 * the last used recipient and sets whether sending is possible. Pressing Send gathers the fields
 * into a MIME message, checks recipients, sender, server and password in turn, and hands the text
 * to the SMTP client. The dialog then closes as accepted or rejected. A sending flag, shared by
 * the button, close and reject handlers, keeps the window open while a message is on its way.
 */
#include "tsendsmtpform.h"

#include "errorseam.h"
#include "log.h"
#include "mailaddress.h"
#include "mailsettings.h"
#include "mimemessage.h"
#include "settings.h"
#include "smtpclient.h"
#include "waitcursor.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

// Points to the first form constructed while no other is registered; null when there is none.
TSendSMTPForm *SendSMTPForm = nullptr;

TSendSMTPForm::TSendSMTPForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("SendSMTPForm"));
    setWindowTitle(QStringLiteral("Ny epost"));
    setFixedSize(ClientWidth, ClientHeight);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Mottager:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 20, 48, 16);
    eMottager = new QComboBox(this);
    eMottager->setObjectName(QStringLiteral("eMottager"));
    eMottager->setEditable(true);
    eMottager->setInsertPolicy(QComboBox::NoInsert);
    // Adding the first item to an empty combo box makes it current, so the index and text are
    // cleared afterwards. Otherwise FormShow would find the field filled and skip the stored
    // address.
    eMottager->addItem(SupportAddress());
    eMottager->setCurrentIndex(-1);
    eMottager->setEditText(QString());
    eMottager->setGeometry(56, 16, 441, 21);
    Label1->setBuddy(eMottager);
    SendKnapp = new QPushButton(QStringLiteral("Send"), this);
    SendKnapp->setObjectName(QStringLiteral("SendKnapp"));
    SendKnapp->setGeometry(512, 14, 81, 25);
    // Without this, Enter in a line edit of the dialog would press Send.
    SendKnapp->setAutoDefault(false);

    Label2 = new QLabel(QStringLiteral("Emne:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 52, 34, 16);
    eEmne = new QLineEdit(this);
    eEmne->setObjectName(QStringLiteral("eEmne"));
    eEmne->setGeometry(56, 48, 537, 21);
    eEmne->setMaxLength(255);
    Label2->setBuddy(eEmne);

    eBody = new QPlainTextEdit(this);
    eBody->setObjectName(QStringLiteral("eBody"));
    eBody->setGeometry(56, 72, 537, 209);
    eBody->setLineWrapMode(QPlainTextEdit::NoWrap);
    eBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    eBody->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Label3 = new QLabel(QStringLiteral("Vedlegg:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(8, 300, 46, 16);
    eFilename = new QLineEdit(this);
    eFilename->setObjectName(QStringLiteral("eFilename"));
    eFilename->setGeometry(56, 296, 489, 21);
    Label3->setBuddy(eFilename);
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(560, 296, 35, 21);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    BitBtn1->setToolTip(QStringLiteral("Velg vedlegg"));

    // The fields start right of the widest label, which in some fonts is wider than the
    // room the layout leaves; their right edges stay where they are.
    int labelWidth = 0;
    for (QLabel *l : {Label1, Label2, Label3})
        labelWidth = std::max(labelWidth, l->fontMetrics().horizontalAdvance(l->text()) + 2);
    // Example: a widest label of 60 pixels, margin included, gives 8 + 60 + 4 = 72, while one of
    // 40 gives 52 and the layout's 56 is kept.
    const int fieldLeft = std::max(56, 8 + labelWidth + 4);
    for (QLabel *l : {Label1, Label2, Label3}) {
        const int width = l->fontMetrics().horizontalAdvance(l->text()) + 2;
        // Right-aligns the labels, each ending 4 pixels before the fields.
        l->setGeometry(fieldLeft - 4 - width, l->y(), width, l->height());
    }
    for (QWidget *w : std::initializer_list<QWidget *>{eMottager, eEmne, eBody, eFilename}) {
        // QRect::right() is left + width - 1, hence the + 1 below. eMottager ends at 56 + 441 - 1
        // = 496, so with fieldLeft 72 its width becomes 496 - 72 + 1 = 425.
        const int right = w->geometry().right();
        w->setGeometry(fieldLeft, w->y(), right - fieldLeft + 1, w->height());
    }

    connect(eMottager, &QComboBox::editTextChanged, this, &TSendSMTPForm::eMottagerChange);
    connect(SendKnapp, &QPushButton::clicked, this, &TSendSMTPForm::SendKnappClick);
    connect(BitBtn1, &QToolButton::clicked, this, &TSendSMTPForm::BitBtn1Click);
    setTabOrder(eMottager, SendKnapp);
    setTabOrder(SendKnapp, eEmne);
    setTabOrder(eEmne, eBody);
    setTabOrder(eBody, eFilename);
    setTabOrder(eFilename, BitBtn1);
    SendKnapp->setEnabled(false);

    if (!SendSMTPForm)
        SendSMTPForm = this;
}

TSendSMTPForm::~TSendSMTPForm()
{
    // Only the registered form clears the pointer; destroying a second one leaves the first
    // reachable.
    if (SendSMTPForm == this)
        SendSMTPForm = nullptr;
}

void TSendSMTPForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. They must not move the window or refill the recipient.
    if (!event->spontaneous())
        FormShow();
}

void TSendSMTPForm::FormShow()
{
    if (parentWidget()) {
        // Centred on its owner.
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
    OpenUserSettings();
    // A recipient already entered or set before showing wins over the stored one.
    if (eMottager->currentText().isEmpty())
        eMottager->setEditText(ReadSetting(QStringLiteral("LastEmailAddress")));
    OpenMainSettings();
    eMottager->setFocus(Qt::OtherFocusReason);
    if (eMottager->lineEdit())
        eMottager->lineEdit()->selectAll();
    SendKnapp->setEnabled(!eMottager->currentText().isEmpty());
}

void TSendSMTPForm::eMottagerChange(const QString &text)
{
    SendKnapp->setEnabled(!text.isEmpty() && !m_sending);
}

// Replaces the whole list, dropping blank names. The list is kept beside the displayed text
// because joining with "; " cannot be undone reliably when a name itself holds a semicolon.
void TSendSMTPForm::SetAttachments(const QStringList &files)
{
    m_files.clear();
    for (const QString &f : files)
        if (!f.trimmed().isEmpty())
            m_files << f;
    eFilename->setText(m_files.join(QStringLiteral("; ")));
}

// Example: the set files "a;b.txt" and "c.txt" show as "a;b.txt; c.txt". Untouched, the field
// gives back those two; after an edit it is split at each semicolon, and the same text would give
// three parts. Blank parts are dropped.
QStringList TSendSMTPForm::Attachments() const
{
    const QString text = eFilename->text().trimmed();
    if (text.isEmpty())
        return {};
    // The files as set, unless the field was changed by hand since.
    if (!m_files.isEmpty() && text == m_files.join(QStringLiteral("; ")).trimmed())
        return m_files;
    // One file whose name holds a ";" stays one file.
    if (QFileInfo::exists(text))
        return {text};
    QStringList files;
    for (const QString &part : text.split(QLatin1Char(';')))
        if (!part.trimmed().isEmpty())
            files << part.trimmed();
    return files;
}

void TSendSMTPForm::BitBtn1Click()
{
    const QStringList current = Attachments();
    const QString start = current.isEmpty() ? QDir::homePath() : current.first();
    const QStringList chosen = QFileDialog::getOpenFileNames(this, QStringLiteral("Velg vedlegg"), start);
    // Cancelling keeps the present attachments; a choice replaces them instead of adding to them.
    if (chosen.isEmpty())
        return;
    QStringList files;
    for (const QString &f : chosen)
        files << QDir::toNativeSeparators(f);
    SetAttachments(files);
}

// The checks form one chain: the first that fails leaves its reason in why and skips the rest, so
// nothing is sent. Success ends in accept(), everything else in reject().
void TSendSMTPForm::SendKnappClick()
{
    if (m_sending || eMottager->currentText().isEmpty())
        return;
    const QString recipientText = eMottager->currentText();
    MailSettings settings = ReadSmtpSettings(recipientText);
    const QString host = settings.server.host;
    // Holds settings by reference and tests logSmtp at each call, so it must not outlive this
    // method.
    auto log = [&settings](const QString &line) {
        if (settings.logSmtp)
            WriteLog(QStringLiteral("SMTP: ") + line);
    };

    // The message is made anew for every send, so nothing of an earlier one carries over.
    MimeMessage message;
    message.fromAddress = settings.senderAddress;
    message.fromName = settings.senderName;
    message.subject = eEmne->text();
    message.body = eBody->toPlainText();
    message.attachments = Attachments();

    log(CurrentUserName() + QStringLiteral(" tillates tilgang"));
    log(QStringLiteral("fra ") + settings.senderAddress + QStringLiteral(" til ") + recipientText
        + QStringLiteral(" via ") + host);

    QString why;
    // Stays as constructed when a check fails, so its defaults must mean neither connected nor
    // sent.
    SmtpResult result;
    QByteArray text;
    if (!ParseRecipientList(recipientText, message.to, why)) {
    } else if (!IsMailAddress(settings.senderAddress)) {
        why = QStringLiteral("ugyldig avsender \"%1\" (PersonalEmail)").arg(settings.senderAddress);
    } else if (host.isEmpty()) {
        why = QStringLiteral("ingen SMTP-server (ServerName)");
    } else if (!settings.server.user.isEmpty()
               && !SmtpPassword(settings.server.user, host, settings.server.password)) {
        why = QStringLiteral("ingen passord for %1").arg(settings.server.user);
    } else if (BuildMimeMessage(message, text, why)) {
        WaitCursor wait;
        // Set before the send and cleared before accept() or reject() below, since reject() does
        // nothing while it is true.
        m_sending = true;
        setEnabled(false);
        result = SendSmtpMessageInBackground(settings.server, settings.senderAddress, message.to, text);
        setEnabled(true);
        m_sending = false;
        // A refused password is dropped so that the next attempt does not reuse it.
        if (result.loginRefused)
            ForgetSmtpPassword();
        why = result.error;
    }

    if (result.connected)
        log(QStringLiteral("tilkoblet ") + host);
    if (result.ok) {
        log(QStringLiteral("melding sendt"));
        log(QStringLiteral("koblet fra ") + host);
        accept();
        return;
    }
    log(QStringLiteral("Kan ikke sende melding til ") + host + QStringLiteral(": ") + why);
    // The reported failure has a fixed text; the reason in why goes to the log line above, written
    // only when logSmtp is on.
    ReportFailure(Failure{FailureKind::Network, QStringLiteral("Sending mislyktes "), {}, 0});
    reject();
}

void TSendSMTPForm::closeEvent(QCloseEvent *event)
{
    // A message on its way is not left behind by closing the window.
    if (m_sending) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape reaches reject() without a close event, so the test in closeEvent alone would not hold
// the window open during a send.
void TSendSMTPForm::reject()
{
    if (!m_sending)
        QDialog::reject();
}
