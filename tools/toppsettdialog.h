#pragma once
// "Oppsett": every setting the programs of the suite share, on eleven tabs. Nothing is
// written until "O&k" or "Bruk"; "Hent" reads the settings file again.
#include "setupkeys.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;

class TOppsettDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TOppsettDialog(QWidget *parent = nullptr);

    bool Saved() const { return m_saved; }
    // A control by its name ("bNavn", "topp", "SlettPost"), for the keys of the catalogue.
    QWidget *Control(const QString &name) const { return m_controls.value(name); }

    QTabWidget *PageControl1 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *BitBtn1 = nullptr, *BitBtn3 = nullptr;
    QComboBox *Skriver = nullptr, *BrevSkriver = nullptr;
    QCheckBox *StandardSkriver = nullptr, *StandardBrev = nullptr, *Orientering = nullptr, *cHosts = nullptr;
    QRadioButton *Kroner = nullptr, *Prosent = nullptr;
    QLineEdit *ArbeidStart = nullptr, *Standard = nullptr, *intranett = nullptr;
    QTableWidget *Grid = nullptr;
    QPlainTextEdit *Memo = nullptr, *SdtTekst = nullptr, *StdTekst2 = nullptr, *Bransjetekst = nullptr,
                   *Leveringstekst = nullptr;
    QPushButton *BitBtn9 = nullptr, *BitBtn10 = nullptr;

    // The standard-text files, memo by memo, in the order of their tabs.
    QList<std::pair<QPlainTextEdit *, QString>> TextFiles() const;
    // The files "Send til server" and "Hent fra server" move, in their order.
    QStringList TransferFiles() const;

public slots:
    void FormShow();
    void Les();
    void Skriv();
    void OKBtnClick();
    void CancelBtnClick();
    void BitBtn1Click();
    void BitBtn3Click();
    void StandardSkriverClick();
    void StandardBrevClick();
    void OrienteringClick();
    void DefKnapp1Click();
    void Def2Click();
    void Def3Click();
    void Button1Click();
    void Button2Click();
    void FontHeaderDblClick();
    void BitBtn9Click();
    void BitBtn10Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTabs();
    QWidget *makeControl(const SetupKey &key, QWidget *parent);
    void chooseFile(QLineEdit *field, int filter);
    void chooseFolder(QLineEdit *field);
    bool workingTimeMissing() const;
    void setTransferConnection();

    QHash<QString, QWidget *> m_controls;
    QList<QLineEdit *> m_folderFields;
    bool m_saved = false;
    // A stored printer index that names no printer of this machine is kept unless the user
    // chooses another, so that a desk without that printer does not lose it for the others.
    int m_storedIndex = -1, m_storedIndexBrev = -1;
    bool m_printerTouched = false, m_brevTouched = false;
};

// Runs the setup dialog modally; true when it saved.
bool ShowSetupDialog(QWidget *parent = nullptr);
