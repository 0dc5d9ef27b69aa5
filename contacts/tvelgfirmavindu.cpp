/*
 * Asks a two-way question with radio buttons, the first of which means customer. Ask builds the
 * window, runs it and reads the answer only after it was accepted. The button texts come from the
 * settings and are filled in at showing, not at construction.
 */
#include "tvelgfirmavindu.h"

#include "settings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

TVelgFirmaVindu::TVelgFirmaVindu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VelgFirmaVindu"));
    setWindowTitle(QStringLiteral("Registrer nytt firma"));
    setModal(true);
    // Child widgets inherit the window's font, so this one change makes the whole window bold.
    QFont f = font();
    f.setBold(true);
    setFont(f);
    auto *layout = new QVBoxLayout(this);
    NyvalgKnott = new QGroupBox(QStringLiteral("Velg:"), this);
    NyvalgKnott->setObjectName(QStringLiteral("NyvalgKnott"));
    auto *items = new QVBoxLayout(NyvalgKnott);
    Item1 = new QRadioButton(NyvalgKnott);
    Item2 = new QRadioButton(NyvalgKnott);
    items->addWidget(Item1);
    items->addWidget(Item2);
    // With the first item checked from the start, pressing Enter at once answers customer, as
    // OKBtn is the default button.
    Item1->setChecked(true);
    layout->addWidget(NyvalgKnott);
    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("O&k"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Avbryt"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TVelgFirmaVindu::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TVelgFirmaVindu::CancelBtnClick);
}

bool TVelgFirmaVindu::Customer() const
{
    // Radio buttons with the same parent exclude each other, so asking the first one settles both.
    return Item1->isChecked();
}

void TVelgFirmaVindu::OKBtnClick()
{
    accept();
}

void TVelgFirmaVindu::CancelBtnClick()
{
    reject();
}

void TVelgFirmaVindu::FormShow()
{
    Item1->setText(ReadSetting(QStringLiteral("FirmaDef1")));
    Item2->setText(ReadSetting(QStringLiteral("FirmaDef2")));
}

void TVelgFirmaVindu::showEvent(QShowEvent *event)
{
    FormShow();
    // In the middle of the screen, whichever window asked.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

// customer is written only on acceptance; after a cancel the caller's variable keeps its old
// value.
bool TVelgFirmaVindu::Ask(bool &customer, QWidget *parent)
{
    TVelgFirmaVindu w(parent);
    if (w.exec() != QDialog::Accepted)
        return false;
    customer = w.Customer();
    return true;
}
