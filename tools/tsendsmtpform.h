#pragma once
// The e-mail window "Ny epost": recipient, subject, text and one attachment, sent over SMTP
// with the user's mail settings. Modal; it closes after every send, sent or not.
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
};

// The instance made at start-up, reused by every send.
extern TSendSMTPForm *SendSMTPForm;
