#pragma once
// The database alias dialog "Koble til database:": moves one table, or every table, to
// another database of the same server, and remembers the choice in the settings.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TAliasdialog : public QDialog {
    Q_OBJECT
public:
    explicit TAliasdialog(QWidget *parent = nullptr);

    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *Aliasnavn = nullptr;
    QPushButton *BrukKnapp = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

public slots:
    void FormShow();
    void GetBrukerData();
    void OKBtnClick();
    void BrukKnappClick();
    void CancelBtnClick();
    void FormClose();

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};

// The start-up instance.
extern TAliasdialog *Aliasdialog;

// Shows the alias dialog modally (the start-up instance, or one of its own when there is
// none); true when it closed with OK. The hook of TableChangeAlias.
bool RunAliasDialog();
