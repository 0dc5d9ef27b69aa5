#pragma once
// The e-mail window "Ny epost": recipient, subject, text and its attachments, sent over SMTP
// with the user's mail settings. Modal; it closes after every send, sent or not. Several
// files show in the one field separated by "; ", and each is sent as a file of its own.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class TSendSMTPForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSendSMTPForm(QWidget *parent = nullptr);
    ~TSendSMTPForm() override;

    static constexpr int ClientWidth = 612;
    static constexpr int ClientHeight = 336;
    // The preset entry of the recipient list.
    static QString SupportAddress() { return QStringLiteral("support@varnholt.no"); }

    QLabel *Label1 = nullptr;
    QComboBox *eMottager = nullptr;
    QPushButton *SendKnapp = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *eEmne = nullptr;
    QPlainTextEdit *eBody = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *eFilename = nullptr;
    QToolButton *BitBtn1 = nullptr;

    // The files to send: shown in eFilename, read back from it when sent.
    void SetAttachments(const QStringList &files);
    QStringList Attachments() const;

    // True while a message is on its way (the window is disabled then).
    bool Sending() const { return m_sending; }

public slots:
    void FormShow();
    void eMottagerChange(const QString &text);
    void BitBtn1Click();
    void SendKnappClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool m_sending = false;
    QStringList m_files; // as last set, so names holding "; " survive the field
};

// The instance made at start-up, reused by every send.
extern TSendSMTPForm *SendSMTPForm;
