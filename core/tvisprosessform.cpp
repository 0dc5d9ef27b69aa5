#include "tvisprosessform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

QPointer<TVisProsessForm> VisProsessForm;

TVisProsessForm::TVisProsessForm(QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("VisProsessForm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(469, 98);
    setFocusPolicy(Qt::StrongFocus);

    VisLabel = new QLabel(this);
    VisLabel->setObjectName(QStringLiteral("VisLabel"));
    VisLabel->setTextFormat(Qt::PlainText);
    VisLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    VisLabel->setGeometry(8, 16, 449, VisLabel->fontMetrics().height() + 2);

    Shape = new QProgressBar(this);
    Shape->setObjectName(QStringLiteral("Shape"));
    Shape->setRange(0, 100);
    Shape->setValue(0);
    Shape->setTextVisible(false);
    Shape->setGeometry(32, 56, 409, 17);
}

bool TVisProsessForm::isAbortKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_Escape
           && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

void TVisProsessForm::keyPressEvent(QKeyEvent *event)
{
    if (isAbortKey(event->key(), event->modifiers())) {
        event->accept();
        if (!m_aborted) {
            m_aborted = true;
            m_handlingKey = true;
            QPointer<TVisProsessForm> self(this);
            emit aborted();
            if (self)
                m_handlingKey = false;
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void TVisProsessForm::closeEvent(QCloseEvent *event)
{
    // Only the operation closes its progress window (CloseProgress releases it).
    event->ignore();
}

void TVisProsessForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen *screen = this->screen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
}

void TVisProsessForm::deliverPendingEvents()
{
    QPointer<TVisProsessForm> self(this);
    qApp->installEventFilter(this);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // A window released meanwhile has taken its filter along.
    if (self)
        qApp->removeEventFilter(this);
}

bool TVisProsessForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        // A window closed by the program itself is none of our business.
        if (!event->spontaneous())
            return false;
        break;
    case QEvent::Shortcut:
        // Menu accelerators and shortcuts of other windows reach their action, not a widget.
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        // The platform hands input to a window object first, which passes it on to the
        // widget under it; the widget decides.
        if (!watched->isWidgetType())
            return false;
        break;
    default:
        return false;
    }
    // Only the progress window takes input while the operation runs; a click on another
    // window now would act in the middle of the operation.
    const auto *w = watched->isWidgetType() ? static_cast<const QWidget *>(watched) : nullptr;
    return !(w && w->window() == this);
}
