#pragma once
// "Program informasjon": the version, who makes the program, and the ways on to the system
// information and the program update.
#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *Version = nullptr, *Dato = nullptr, *Comments = nullptr;
    QPushButton *OKButton = nullptr, *Button1 = nullptr, *Button2 = nullptr;

public slots:
    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
};

// A fresh about box, shown modally and released.
void ShowAbout(QWidget *parent = nullptr);
