/*
 * Lays out a prompt, a field and two buttons at fixed places and leaves the outcome to QDialog:
 * the buttons end it as accepted or rejected. Nothing here sets the prompt or clears the field, so
 * text from one showing remains for the next unless it is replaced.
 */
#include "tinputform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TInputForm *InputForm = nullptr;

TInputForm::TInputForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("InputForm"));
    setWindowTitle(QStringLiteral("Input:"));
    setFixedSize(353, 105);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(8, 8, 337, Label1->fontMetrics().height() + 2);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Holds for text set by the program too: QLineEdit cuts what is longer.
    Edit1->setMaxLength(255);
    Edit1->setGeometry(8, 28, 337, 21);
    // With a buddy, an "&" in the prompt is taken as a shortcut to the field.
    Label1->setBuddy(Edit1);

    OKBtn = new QPushButton(QStringLiteral("O&k"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(92, 66, 77, 27);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Avbryt"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(184, 66, 77, 27);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(Edit1, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
}

void TInputForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}
