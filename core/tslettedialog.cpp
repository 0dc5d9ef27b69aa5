/*
 * Asks for a confirmation with everything leaning towards cancel: CancelBtn is the default button,
 * precedes OKBtn in the tab order and gets the focus at every showing. The answer is the dialog
 * result alone. The window asks for no close button, and Esc rejects through QDialog.
 */
#include "tslettedialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TSlettedialog::TSlettedialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Slettedialog"));
    setWindowTitle(QStringLiteral("Slett"));
    setFixedSize(363, 121);

    Label1 = new QLabel(QStringLiteral("Vil du slette denne fra filen?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A long question (a company's name) wraps instead of running off the window.
    Label1->setWordWrap(true);
    // Ends at 74, just above the buttons at 76, so there is no room for a taller question.
    Label1->setGeometry(0, 32, 363, 42);

    OKBtn = new QPushButton(QStringLiteral("O&k"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(88, 76, 77, 27);
    CancelBtn = new QPushButton(QStringLiteral("&Avbryt"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(196, 76, 77, 27);
    // Covers Enter while no button has the focus; a focused OKBtn still takes Enter itself.
    CancelBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(CancelBtn, OKBtn);
}

void TSlettedialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen, not on the window that asks.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Repeated at each showing, since the focus could otherwise still be on OKBtn from an earlier
    // one.
    CancelBtn->setFocus(Qt::OtherFocusReason);
}
