/*
 * Builds the about box in code and shows it modally. The constructor lays out the fixed texts and
 * connects the buttons, while the version, the date and the state of the update button are filled
 * in at each show. The two lower buttons lead on to the system information window and to the
 * update function the program has registered, if there is one.
 */
#include "taboutbox.h"

#include "tsysinfoform.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Program informasjon"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(392, 411);

    auto *v = new QVBoxLayout(this);
    auto *header = new QFrame(this);
    auto *hh = new QHBoxLayout(header);
    auto *image = new QLabel(header);
    image->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    hh->addWidget(image);
    auto *names = new QVBoxLayout;
    auto *suite = new QLabel(QStringLiteral("Varnholt"), header);
    QFont big = suite->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    suite->setFont(big);
    names->addWidget(suite);
    names->addWidget(new QLabel(QStringLiteral("Verkstua"), header));
    hh->addLayout(names, 1);
    v->addWidget(header);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto *pv = new QVBoxLayout(panel);
    // Version and Dato are created without text and stay blank until FormShow fills them.
    Version = new QLabel(panel);
    Version->setObjectName(QStringLiteral("Version"));
    Dato = new QLabel(panel);
    Dato->setObjectName(QStringLiteral("Dato"));
    Comments = new QLabel(QStringLiteral("Client / Server"), panel);
    Comments->setObjectName(QStringLiteral("Comments"));
    pv->addWidget(Version);
    pv->addWidget(Dato);
    pv->addWidget(Comments);
    // These labels need no later access, so no pointer is kept; the panel owns and deletes them.
    for (const QString &line : {QStringLiteral("Utvikling: Varnholt programvare"),
                                QStringLiteral("Kundestøtte: support@varnholt.no"),
                                QStringLiteral("Databaser: SQLite og PostgreSQL"),
                                QStringLiteral("Utviklingsverktøy: C++ og Qt 6")})
        pv->addWidget(new QLabel(line, panel));
    pv->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("System informasjon"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Oppdater fra internett"), panel);
    Button2->setObjectName(QStringLiteral("Button2"));
    pv->addWidget(Button1);
    pv->addWidget(Button2);
    v->addWidget(panel, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    v->addWidget(OKButton, 0, Qt::AlignHCenter);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &TAboutBox::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAboutBox::Button2Click);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the box on the part of the screen that panels and task bars leave free. For a free
    // area of 1920 x 1040 from the origin the centre is (959, 519); a box of 392 x 411 has its own
    // at (195, 205), so it moves to (764, 314).
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    FormShow();
    // Focus returns to OK at each show, so that the keyboard closes the box at once.
    OKButton->setFocus();
}

void TAboutBox::FormShow()
{
    Version->setText(QStringLiteral("Verkstua versjon 4.98-364"));
    Dato->setText(QStringLiteral("30.01.2011"));
    // The update comes with the file transfer; until then the button cannot pretend to work.
    Button2->setEnabled(bool(ProgramUpdate()));
}

void TAboutBox::Button1Click()
{
    ShowSysInfo(this);
}

void TAboutBox::Button2Click()
{
    // Tested again here because the slot is public and can be called while the button is disabled;
    // calling an empty function would throw.
    if (ProgramUpdate())
        ProgramUpdate()();
}

void ShowAbout(QWidget *parent)
{
    // exec returns only when the box is closed, so a box on the stack lives just long enough.
    TAboutBox box(parent);
    box.exec();
}
