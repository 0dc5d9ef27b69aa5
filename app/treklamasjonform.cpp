#include "treklamasjonform.h"

#include "dataflags.h"
#include "programname.h"
#include "settings.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QShowEvent>

TReklamasjonform *Reklamasjonform = nullptr;

TReklamasjonform::TReklamasjonform(QWidget *parent)
    : QMainWindow(parent)
{
    setupUi(this);

    connect(Kobletildatabase1, &QAction::triggered, this, &TReklamasjonform::Kobletildatabase1Click);
    connect(Eksportertabell1, &QAction::triggered, this, &TReklamasjonform::Eksportertabell1Click);
    connect(Avslutt1, &QAction::triggered, this, &TReklamasjonform::Avslutt1Click);
    connect(Status1, &QAction::triggered, this, &TReklamasjonform::Status1Click);
    connect(Oppsett1, &QAction::triggered, this, &TReklamasjonform::Oppsett1Click);
    connect(Systeminformasjon1, &QAction::triggered, this, &TReklamasjonform::Systeminformasjon1Click);
    connect(Oppdaterdirektefrainternett1, &QAction::triggered, this,
            &TReklamasjonform::Oppdaterdirektefrainternett1Click);

    FormCreate();
}

void TReklamasjonform::FormCreate()
{
    ProgramName = QStringLiteral("Reklamasjon og Avvik");
    setWindowTitle(ProgramName);
    // Tell the window manager about the width limit as well, so that a drag stops at the
    // limit instead of the window jumping back when it is let go.
    setMaximumWidth(MaxClientWidth);
}

void TReklamasjonform::FormShow()
{
    // A stored position beyond the current screen is pulled back onto it.
    RestoreWindowPlacement(this, PlacementName());
    // The complaint list opens its table and applies the default status filter here.
}

void TReklamasjonform::FormResize()
{
    // A maximized or full-screen window has its size from the window manager; asking it for
    // another would only start a tug of war with it.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (width() > MaxClientWidth)
        resize(MaxClientWidth, height());
}

void TReklamasjonform::FormClose()
{
    SaveWindowPlacement(this, PlacementName(), QString());
}

// The items below whose windows are not part of the program yet are disabled in the form,
// so they cannot be chosen; each handler gets its command when its window comes.

void TReklamasjonform::Kobletildatabase1Click()
{
    // Moves the company table to the database chosen in the alias dialog.
}

void TReklamasjonform::Eksportertabell1Click()
{
    // Exports the complaint table to a text file.
}

void TReklamasjonform::Avslutt1Click()
{
    close();
}

void TReklamasjonform::Status1Click()
{
    // Shows the status summary.
}

void TReklamasjonform::Oppsett1Click()
{
    // Runs the setup dialog.
}

void TReklamasjonform::Systeminformasjon1Click()
{
    // Runs the about window.
}

void TReklamasjonform::Oppdaterdirektefrainternett1Click()
{
    // Starts the updater and stops the program.
}

void TReklamasjonform::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system (e.g. after a minimize); the
    // window is only "shown" when the program shows it.
    if (!event->spontaneous())
        FormShow();
}

void TReklamasjonform::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TReklamasjonform::closeEvent(QCloseEvent *event)
{
    // A program told to stop (login cancelled, the error window's commands) closes its
    // windows without their own close steps, so the placement is not saved then.
    if (!ProgramEnding())
        FormClose();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}
