#pragma once
// The database error window "FEIL": a heading, a second line, a status bar with the error's
// category, code and detail text, and the menu "&Handling" to end the program or look at the
// log. The data layer reaches it through DatabaseErrorText and the error seam (datawindows.h).
#include "errortexts.h"

#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;

class TErrorForm : public QDialog {
    Q_OBJECT
public:
    explicit TErrorForm(QWidget *parent = nullptr);

    // Fills the labels and the status bar panels.
    void ShowReport(const ErrorReport &report);
    QString PanelText(int panel) const;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanel[3] = {nullptr, nullptr, nullptr};
    QMenuBar *MainMenu1 = nullptr;
    QMenu *Handling1 = nullptr;
    QAction *Avsluttprogram1 = nullptr;
    QAction *Avbrytprogram1 = nullptr;
    QAction *Visloggfil1 = nullptr;

public slots:
    void Avsluttprogram1Click();
    void Avbrytprogram1Click();
    void Visloggfil1Click();

protected:
    // Centred on the screen once its size is final, whatever the font makes of the texts.
    void showEvent(QShowEvent *event) override;
};
