#pragma once
// The main window: the frame of the complaint list, its menu and its stored placement.
// It is the first window created, and the program ends when it closes.
#include "ui_treklamasjonform.h"

#include <QMainWindow>
#include <QString>

class TReklamasjonform : public QMainWindow, public Ui::TReklamasjonform
{
    Q_OBJECT

public:
    explicit TReklamasjonform(QWidget *parent = nullptr);

    // Widest client area the window allows; no lower limit and no height limit.
    static constexpr int MaxClientWidth = 750;
    // Name of the stored placement in the user's settings file.
    static QString PlacementName() { return QStringLiteral("ReklamasjonForm"); }

signals:
    // The window has closed and saved its placement. Closing the main window ends the
    // program, whatever other windows are still open.
    void Closed();

public slots:
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormClose();

    // Menu "&Fil"
    void Kobletildatabase1Click();
    void Eksportertabell1Click();
    void Avslutt1Click();
    // Menu "Muligheter"
    void Status1Click();
    void Oppsett1Click();
    // Menu "Hjelp"
    void Systeminformasjon1Click();
    void Oppdaterdirektefrainternett1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

// The one main window of the program, set by the start-up.
extern TReklamasjonform *Reklamasjonform;
