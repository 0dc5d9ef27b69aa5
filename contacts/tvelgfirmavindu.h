#pragma once
// The question window "Registrer nytt firma": which kind of company the new record is.
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TVelgFirmaVindu : public QDialog {
    Q_OBJECT
public:
    explicit TVelgFirmaVindu(QWidget *parent = nullptr);

    QGroupBox *NyvalgKnott = nullptr;
    QRadioButton *Item1 = nullptr;
    QRadioButton *Item2 = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    bool Customer() const;

    // Asks modally; true with customer set for "O&k", false for "&Avbryt" and Esc.
    static bool Ask(bool &customer, QWidget *parent = nullptr);

public slots:
    void OKBtnClick();
    void CancelBtnClick();
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};
