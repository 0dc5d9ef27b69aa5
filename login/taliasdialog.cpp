/*
 * Lets the user pick or type a database alias and stores it as a setting. Each showing refills the
 * list and preselects the current alias. One button only stores the choice, the other also closes
 * and reopens all files. Every ending, accepted or cancelled, passes through done(), which records
 * the combo's text for the caller's use.
 */
#include "taliasdialog.h"

#include "serversession.h"
#include "settings.h"
#include "tdatafiler.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TAliasdialog *Aliasdialog = nullptr;

TAliasdialog::TAliasdialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Aliasdialog"));
    setWindowTitle(QStringLiteral("Koble til database:"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label2 = new QLabel(QStringLiteral("Velg hvilken database du vil koble deg til. Velg å endre alle hvis du vil "
                                       "lukke alle tabeller i gjeldende database og bruke tabeller fra den nye "
                                       "databasen."),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label1 = new QLabel(QStringLiteral("Database:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Aliasnavn = new QComboBox(this);
    Aliasnavn->setObjectName(QStringLiteral("Aliasnavn"));
    Aliasnavn->setEditable(true);
    // Typed text stays in the edit line and is not added to the list on Enter.
    Aliasnavn->setInsertPolicy(QComboBox::NoInsert);
    Label1->setBuddy(Aliasnavn);
    BrukKnapp = new QPushButton(QStringLiteral("Endre alle tabeller"), this);
    BrukKnapp->setObjectName(QStringLiteral("BrukKnapp"));
    BrukKnapp->setDefault(true);
    OkBtn = new QPushButton(QStringLiteral("Endre valgt tabell"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // An auto-default button becomes the default when it gets the focus; switching that off here
    // and on CancelBtn keeps Enter on BrukKnapp.
    OkBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("&Avbryt"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    auto *choice = new QHBoxLayout;
    choice->addWidget(Label1);
    choice->addWidget(Aliasnavn, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BrukKnapp);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(Label2);
    outer->addLayout(choice);
    outer->addLayout(buttons);
    setMinimumWidth(420);

    connect(OkBtn, &QPushButton::clicked, this, &TAliasdialog::OKBtnClick);
    connect(BrukKnapp, &QPushButton::clicked, this, &TAliasdialog::BrukKnappClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TAliasdialog::CancelBtnClick);
}

void TAliasdialog::FormShow()
{
    // The dialog object can be shown repeatedly, so names from the previous showing go first.
    Aliasnavn->clear();
    QStringList names;
    // Without an active session the list stays empty, but an alias can still be typed.
    if (DataFiler && DataFiler->Serversession && DataFiler->Serversession->Active())
        DataFiler->Serversession->GetAliasNames(names);
    Aliasnavn->addItems(names);
    // Must follow addItems: filling an empty combo selects its first entry, which this replaces
    // with the current alias.
    GetBrukerData();
    Aliasnavn->setFocus();
    Aliasnavn->lineEdit()->selectAll();
}

void TAliasdialog::GetBrukerData()
{
    Aliasnavn->setCurrentText(ReadNetAlias());
}

void TAliasdialog::OKBtnClick()
{
    // Open tables are left alone here; an accepted result tells the caller to go on.
    WriteSetting(QStringLiteral("Net_Alias"), Aliasnavn->currentText());
    accept();
}

void TAliasdialog::BrukKnappClick()
{
    // Stored before the files are reopened, so whatever reads Net_Alias while they open gets the
    // new value.
    WriteSetting(QStringLiteral("Net_Alias"), Aliasnavn->currentText());
    if (DataFiler) {
        DataFiler->CloseAllFiles();
        DataFiler->OpenAllFiles();
    }
    accept();
}

void TAliasdialog::CancelBtnClick()
{
    reject();
}

void TAliasdialog::reject()
{
    // Esc and the close box cancel like "&Avbryt": the current alias goes back in.
    GetBrukerData();
    // QDialog::reject calls done(), which stores the combo's text. The alias therefore has to be
    // restored before this call, or a cancelled choice would be recorded as last used.
    QDialog::reject();
}

void TAliasdialog::FormClose()
{
    // TableChangeAlias moves its table to this alias: the one typed or picked last.
    WriteSetting(QStringLiteral("Database_SistBrukt"), Aliasnavn->currentText());
}

void TAliasdialog::done(int result)
{
    // Runs before the base class ends exec(), so the setting is in place when the caller
    // continues.
    FormClose();
    QDialog::done(result);
}

void TAliasdialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // refilling then would discard what the user has typed.
    if (!event->spontaneous())
        FormShow();
    // Centred on its owner.
    if (QWidget *owner = parentWidget())
        move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
}

bool RunAliasDialog()
{
    // Uses the shared dialog when one exists. Otherwise a temporary one without a parent serves,
    // and it is not centred on an owner.
    if (Aliasdialog)
        return Aliasdialog->exec() == QDialog::Accepted;
    TAliasdialog dialog;
    return dialog.exec() == QDialog::Accepted;
}
