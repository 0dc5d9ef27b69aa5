/*
 * Asks a yes/no question and keeps the answer in Svar, apart from the dialog result. Svar goes in
 * as the default and decides which button showEvent focuses; a click or Esc overwrites it before
 * the dialog ends. After the title-bar button the result is a rejection even when Svar is still
 * true, so Svar is the value to read.
 */
#include "tjaneiform.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TJaNeiForm *JaNeiForm = nullptr;

namespace {
constexpr int DesignedWidth = 592;
constexpr int ClientHeight = 116;
} // namespace

TJaNeiForm::TJaNeiForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("JaNeiForm"));
    setWindowTitle(QStringLiteral("?"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);

    Label1 = new QLabel(QStringLiteral("Spørsmålet er ?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    JaKnapp = new QPushButton(QStringLiteral("&Ja"), this);
    JaKnapp->setObjectName(QStringLiteral("JaKnapp"));
    JaKnapp->setGeometry(160, 72, 137, 25);
    NeiKnapp = new QPushButton(QStringLiteral("&Nei"), this);
    NeiKnapp->setObjectName(QStringLiteral("NeiKnapp"));
    NeiKnapp->setGeometry(328, 72, 137, 25);
    connect(JaKnapp, &QPushButton::clicked, this, &TJaNeiForm::JaKnappClick);
    connect(NeiKnapp, &QPushButton::clicked, this, &TJaNeiForm::NeiKnappClick);

    setFixedSize(DesignedWidth, ClientHeight);
}

void TJaNeiForm::setQuestion(const QString &question)
{
    Label1->setText(question);
    // The label is centred, so the 50 leaves about 25 pixels on either side. A 600-pixel text
    // gives a 650-pixel window, while one of 500 needs 550 and leaves the 592. The window only
    // grows: a shorter question later does not narrow it.
    const int needed = Label1->fontMetrics().horizontalAdvance(question) + 50;
    if (needed > width())
        setFixedSize(needed, ClientHeight);
}

void TJaNeiForm::JaKnappClick()
{
    Svar = true;
    accept();
}

void TJaNeiForm::NeiKnappClick()
{
    Svar = false;
    reject();
}

void TJaNeiForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    (Svar ? JaKnapp : NeiKnapp)->setFocus(Qt::OtherFocusReason);
}

void TJaNeiForm::keyPressEvent(QKeyEvent *event)
{
    // Esc is a "no"; the close box (closeEvent) leaves the answer as it is.
    if (event->matches(QKeySequence::Cancel)) {
        // QDialog's own Esc handling would reject without touching Svar, and a default of yes
        // would then stand.
        NeiKnappClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TJaNeiForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Follows a widening by setQuestion, so that the question stays centred; the buttons keep
    // their places.
    Panel1->setGeometry(0, 0, width(), 25);
    Label1->setGeometry(0, 25, width(), 25);
}
