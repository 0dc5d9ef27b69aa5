/*
 * Holds the controls for several kinds of message in one window, laid out at preset heights. The
 * constructor puts the labels and buttons at provisional places; sizing them to a message is
 * helped by autoSizeLabel and setWindowWidth. Typed text runs through LetStrChange, which changes
 * it only while m_upperCase is set. MsgFormInstance creates the window on demand, and the
 * application's quit signal schedules its deletion, after which the QPointer MsgForm is null by
 * itself.
 */
#include "tmsgform.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

QPointer<TMsgForm> MsgForm;

namespace {
constexpr int DesignedClientWidth = 194;
constexpr int ClientHeight = 116;
constexpr int ButtonTop = 83;
constexpr int ButtonWidth = 64;
constexpr int ButtonHeight = 25;
// Texts handed to the window are at most 255 characters; the input answer too.
constexpr int MaxInputLength = 255;
} // namespace

TMsgForm::TMsgForm(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MsgForm"));
    setWindowTitle(QStringLiteral("Melding"));
    setModal(true);

    FeilMsg = new QLabel(this);
    FeilMsg->setObjectName(QStringLiteral("FeilMsg"));
    QFont heading(QStringLiteral("Arial"));
    // Given in pixels because the rows are too: the heading starts at 9 and Msg1 at 31, which
    // leaves 22 for a line of this size.
    heading.setPixelSize(16);
    FeilMsg->setFont(heading);
    QPalette maroon = FeilMsg->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    FeilMsg->setPalette(maroon);

    Msg1 = new QLabel(this);
    Msg1->setObjectName(QStringLiteral("Msg1"));
    Msg2 = new QLabel(this);
    Msg2->setObjectName(QStringLiteral("Msg2"));
    for (QLabel *l : {FeilMsg, Msg1, Msg2}) {
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Keeps a message that contains "<" or "&lt;" from being read as markup.
        l->setTextFormat(Qt::PlainText);
        l->setMargin(0);
    }
    FeilMsg->move(0, 9);
    Msg1->move(0, 31);
    Msg2->move(0, 47);

    LetLabel = new QLabel(QStringLiteral("Søkekriterie"), this);
    LetLabel->setObjectName(QStringLiteral("LetLabel"));
    LetLabel->move(8, 8);
    // No layout manages these controls, so a label has to be resized by hand after its text or
    // font changes.
    autoSizeLabel(LetLabel);

    LetStr = new QLineEdit(this);
    LetStr->setObjectName(QStringLiteral("LetStr"));
    LetStr->setMaxLength(MaxInputLength);
    LetStr->setGeometry(8, 24, 177, 21);
    // textEdited comes from the user's edits and not from setText. LetStrChange can therefore call
    // setText without calling itself, and text set by the program is not converted on this path.
    connect(LetStr, &QLineEdit::textEdited, this, &TMsgForm::LetStrChange);

    Hurtig = new QCheckBox(QStringLiteral("Hurtigsøk"), this);
    Hurtig->setObjectName(QStringLiteral("Hurtig"));
    Hurtig->move(8, 52);
    Hurtig->adjustSize();
    FraStart = new QCheckBox(QStringLiteral("Søk fra start"), this);
    FraStart->setObjectName(QStringLiteral("FraStart"));
    FraStart->move(112, 52);
    FraStart->adjustSize();
    FraStart->setChecked(true);

    const auto makeButton = [this](const char *name, const QString &text, QStyle::StandardPixmap glyph) {
        auto *b = new QPushButton(style()->standardIcon(glyph), text, this);
        b->setObjectName(QString::fromLatin1(name));
        // The buttons all start at x 0, on top of each other, until they are given places of their
        // own.
        b->setGeometry(0, ButtonTop, ButtonWidth, ButtonHeight);
        return b;
    };
    JaKnapp = makeButton("JaKnapp", QStringLiteral("Ja"), QStyle::SP_DialogYesButton);
    OkKnapp = makeButton("OkKnapp", QStringLiteral("Ok"), QStyle::SP_DialogOkButton);
    NeiKnapp = makeButton("NeiKnapp", QStringLiteral("Nei"), QStyle::SP_DialogNoButton);
    connect(JaKnapp, &QPushButton::clicked, this, &QDialog::accept);
    connect(OkKnapp, &QPushButton::clicked, this, &QDialog::accept);
    connect(NeiKnapp, &QPushButton::clicked, this, &QDialog::reject);

    // LetStr first, so that the input and the search start in the field.
    setTabOrder(LetStr, Hurtig);
    setTabOrder(Hurtig, FraStart);
    setTabOrder(FraStart, JaKnapp);
    setTabOrder(JaKnapp, OkKnapp);
    setTabOrder(OkKnapp, NeiKnapp);

    setFixedSize(DesignedClientWidth, ClientHeight);

    // Kept to the end of the program; the event loop's last turn releases it.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
}

void TMsgForm::setUpperCase(bool on)
{
    // Set before the call below, since LetStrChange returns at once while the flag is off.
    // Switching it off leaves the capitals already made.
    m_upperCase = on;
    if (on)
        LetStrChange(LetStr->text());
}

void TMsgForm::LetStrChange(const QString &text)
{
    if (!m_upperCase)
        return;
    // Upper case can be longer than the original: "ß" becomes "SS", so 255 characters may turn
    // into 256 and have to be cut again.
    const QString upper = text.toUpper().left(MaxInputLength);
    // Leaving unchanged text alone matters because setText drops the selection and the undo
    // history.
    if (upper == text)
        return;
    // setText moves the cursor to the end. Without putting it back, a letter typed in the middle
    // of a word would send the next one to the end; qMin keeps the position inside a shortened
    // text.
    const int pos = LetStr->cursorPosition();
    LetStr->setText(upper);
    LetStr->setCursorPosition(qMin(pos, int(upper.size())));
}

void TMsgForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The input and the search start in the field, its text selected so that typing
    // replaces the default answer or the last criterion and Enter takes it as it is.
    if (!LetStr->isHidden()) {
        LetStr->setFocus(Qt::OtherFocusReason);
        LetStr->selectAll();
    }
}

int TMsgForm::labelTextWidth(const QLabel *label)
{
    if (label->text().isEmpty())
        return 0;
    // Counts the text alone, without a label margin; the constructor sets that margin to 0 for the
    // three message labels.
    return label->fontMetrics().horizontalAdvance(label->text());
}

void TMsgForm::autoSizeLabel(QLabel *label)
{
    label->resize(labelTextWidth(label), label->fontMetrics().height());
}

void TMsgForm::setWindowWidth(int width)
{
    setFixedSize(width, ClientHeight);
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The frame includes the title bar, and move places the frame's corner, so the whole
        // window is centred: a frame 200 wide on an area 1920 wide starts at 860.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TMsgForm *MsgFormInstance()
{
    // Null before the first call and again once the window has been deleted. The window has no
    // parent, so no other window takes it along when destroyed.
    if (!MsgForm)
        MsgForm = new TMsgForm();
    return MsgForm;
}
