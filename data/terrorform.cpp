/*
 * Shows a database error in a modal window from which the user can open the log or stop the
 * program. DatabaseErrorText is the way in: it builds an ErrorReport, puts it into a new
 * TErrorForm through ShowReport, logs the report's lines and waits in exec() until the window
 * closes. The button only closes the window, while both stopping menu entries end in
 * Avsluttprogram1Click. DatabaseErrorText returns nothing and does not look at how the window was
 * closed.
 */
#include "terrorform.h"

#include "dataflags.h"
#include "log.h"
#include "programstop.h"
#include "systemqueries.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

// The window flags ask for a title bar without the usual close button. Esc still closes the
// window, since QDialog maps it to reject().
TErrorForm::TErrorForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ErrorForm"));
    setWindowTitle(QStringLiteral("FEIL"));
    QFont font(QStringLiteral("Arial"), 10);
    font.setBold(true);
    setFont(font);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Handling1 = MainMenu1->addMenu(QStringLiteral("&Handling"));
    Handling1->setObjectName(QStringLiteral("Handling1"));
    Avsluttprogram1 = Handling1->addAction(QStringLiteral("Avslutt program"));
    Avsluttprogram1->setObjectName(QStringLiteral("Avsluttprogram1"));
    Avbrytprogram1 = Handling1->addAction(QStringLiteral("Avbryt program"));
    Avbrytprogram1->setObjectName(QStringLiteral("Avbrytprogram1"));
    Handling1->addSeparator();
    Visloggfil1 = Handling1->addAction(QStringLiteral("Vis loggfil"));
    Visloggfil1->setObjectName(QStringLiteral("Visloggfil1"));
    connect(Avsluttprogram1, &QAction::triggered, this, &TErrorForm::Avsluttprogram1Click);
    connect(Avbrytprogram1, &QAction::triggered, this, &TErrorForm::Avbrytprogram1Click);
    connect(Visloggfil1, &QAction::triggered, this, &TErrorForm::Visloggfil1Click);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: navy;"));

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    QFont smaller = font;
    smaller.setPointSize(8);
    Label2->setFont(smaller);
    Label2->setStyleSheet(QStringLiteral("color: black;"));

    BitBtn1 = new QPushButton(QStringLiteral("O&k"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // Width 0 marks the panel that takes the rest of the bar: it gets no fixed width and a stretch
    // of 1, while the first two stay at 75 and 50 pixels.
    const int widths[3] = {75, 50, 0};
    const Qt::Alignment aligns[3] = {Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter,
                                     Qt::AlignLeft | Qt::AlignVCenter};
    QFont panelFont = font;
    panelFont.setBold(false);
    panelFont.setPointSize(8);
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(StatusBar);
        StatusPanel[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        StatusPanel[i]->setAlignment(aligns[i]);
        StatusPanel[i]->setFont(panelFont);
        StatusPanel[i]->setFrameShape(QFrame::Panel);
        StatusPanel[i]->setFrameShadow(QFrame::Sunken);
        if (widths[i])
            StatusPanel[i]->setFixedWidth(widths[i]);
        StatusBar->addWidget(StatusPanel[i], widths[i] ? 0 : 1);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addStretch();

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 8);
    body->setSpacing(8);
    body->addWidget(Label1);
    body->addWidget(Label2);
    body->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setMenuBar(MainMenu1);
    outer->addLayout(body);
    outer->addWidget(StatusBar);
    // A fixed border: the window takes the size its contents need and cannot be resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    // A word-wrapped label can settle for a narrow, tall shape, and the window would then be sized
    // to it; the minimum keeps the heading at least 420 pixels wide.
    Label1->setMinimumWidth(420);
}

// Only fills the labels; the caller still has to run exec().
void TErrorForm::ShowReport(const ErrorReport &report)
{
    Label1->setText(report.heading);
    Label2->setText(report.secondLine);
    for (int i = 0; i < 3; ++i)
        StatusPanel[i]->setText(report.panel[i]);
}

QString TErrorForm::PanelText(int panel) const
{
    // A number outside 0 to 2 gives an empty text instead of reading past the array.
    return panel >= 0 && panel < 3 ? StatusPanel[panel]->text() : QString();
}

void TErrorForm::Avsluttprogram1Click()
{
    // Set before the stop request, so that code running while the event loops unwind already finds
    // the flag set.
    SetProgramEnding(true);
    // The stop request ends the event loops at their next turn without closing the windows
    // (so no close handler saves anything); closing this window ends its own loop also when
    // no main loop runs yet (start-up).
    RequestProgramStop();
    reject();
}

void TErrorForm::Avbrytprogram1Click()
{
    // The program's normal stop, as "Avslutt program": ending the process here would lose
    // the settings held in memory and the log's closing lines.
    Avsluttprogram1Click();
}

void TErrorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const QRect frame = frameGeometry();
        // Shifting by the distance between the two centres puts the whole frame, title bar
        // included, in the middle. With the centres at 960,520 and 700,400 the window moves 260
        // right and 120 down.
        move(pos() + area.center() - frame.center());
    }
}

void TErrorForm::Visloggfil1Click()
{
    OpenDocument(LogFileName());
}

void DatabaseErrorText(int code, const QString &message, const QString &detail)
{
    // While all tables are being opened this returns before a report is built, so neither a window
    // nor a log line comes from here.
    if (OpeningAllTables())
        return;
    const ErrorReport report = MakeErrorReport(code, message, detail);
    TErrorForm form;
    form.ShowReport(report);
    // Logged before exec(), which blocks until the window closes, so the lines have gone to the
    // log when the user picks "Vis loggfil".
    for (const QString &line : report.logLines)
        WriteLog(line);
    form.exec();
}
