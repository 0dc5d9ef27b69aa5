#pragma once
// The FTP server dialog "Oppsett FTP-server": the keys of section "SERVER-SETTING-FTP"
// (name, server, folder, username, password stored scrambled, port) and whether the
// transfer uses explicit FTPS (ssl). Loaded when shown, stored on OK. Created when first
// needed and kept.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TServerOppsettForm : public QDialog {
    Q_OBJECT
public:
    explicit TServerOppsettForm(QWidget *parent = nullptr);

    QLineEdit *navn = nullptr;
    QLineEdit *server = nullptr;
    QLineEdit *mappe = nullptr;
    QLineEdit *brukernavn = nullptr;
    QLineEdit *passord = nullptr;
    QLineEdit *port = nullptr;
    QCheckBox *SSLL = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // "FTP": the section "SERVER-SETTING-FTP".
    QString Kind = QStringLiteral("FTP");
    QString Section() const;

public slots:
    void FormShow();
    void FormClose(int result);
    void passordDblClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The dialog of the program: kept from its first use until the end.
extern TServerOppsettForm *ServerOppsettForm;

// Sets the dialog's caption and kind and shows it modally.
void RunServerSettingsDialog(const QString &caption, const QString &kind);
// Makes PrepareFtpSettings (net/ftptransfer.h) show this dialog.
void InstallServerSettingsDialog();
