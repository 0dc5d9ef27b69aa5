/*
 * Shows ten tool buttons in a row and turns their clicks into calls on the table behind a data
 * source. A click goes to BtnClick, which runs the hook, looks the table up again, acts on it and
 * then recomputes which buttons are enabled. Signals of the data source trigger the same
 * recomputation, so the buttons also follow moves and edits made elsewhere. The enum value doubles
 * as the index into the buttons, their names and their hints, so all of these must keep one order.
 */
#include "dbnavigator.h"

#include "abortoperation.h"
#include "boundcontrols.h"
#include "tableops.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// The button pictures, drawn rather than loaded, on a 16 x 16 grid.
QIcon glyph(DBNavigator::NavigateBtn b)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // x is the left edge in both directions: triangle(true, 7) has its tip at x = 7 and its
    // upright side at x = 12.
    auto triangle = [&](bool left, qreal x) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 5, 3);
            path.lineTo(x, 8);
            path.lineTo(x + 5, 13);
        } else {
            path.moveTo(x, 3);
            path.lineTo(x + 5, 8);
            path.lineTo(x, 13);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (b) {
    case DBNavigator::nbFirst:
        p.drawRect(QRectF(4, 3, 2, 10));
        triangle(true, 7);
        break;
    case DBNavigator::nbPrior:
        triangle(true, 5);
        break;
    case DBNavigator::nbNext:
        triangle(false, 6);
        break;
    case DBNavigator::nbLast:
        triangle(false, 4);
        p.drawRect(QRectF(10, 3, 2, 10));
        break;
    case DBNavigator::nbInsert:
        p.drawRect(QRectF(7, 3, 2, 10));
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case DBNavigator::nbDelete:
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case DBNavigator::nbEdit: {
        QPainterPath path;
        path.moveTo(3, 12);
        path.lineTo(8, 4);
        path.lineTo(13, 12);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case DBNavigator::nbPost: {
        p.setBrush(Qt::NoBrush);
        // The set-up above has no pen, which suits filled shapes only; a line drawn with it would
        // be invisible.
        p.setPen(QPen(ink, 2));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
        break;
    }
    case DBNavigator::nbCancel:
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case DBNavigator::nbRefresh: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at the top and runs 270 degrees to the right-hand side, which leaves the
        // upper right quarter open for the arrow head.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        QPainterPath head;
        head.moveTo(8, 0.5);
        head.lineTo(12, 3);
        head.lineTo(8, 5.5);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    }
    return QIcon(pm);
}

// A null table counts as not editing, so callers need no check of their own.
bool editing(const Table *t)
{
    return t && (t->State() == TableState::Edit || t->State() == TableState::Insert);
}

} // namespace

// SetHints indexes this list without a range check, so it needs one entry for every button.
QStringList DBNavigator::DefaultHints()
{
    return {QStringLiteral("First record"), QStringLiteral("Prior record"), QStringLiteral("Next record"),
            QStringLiteral("Last record"),  QStringLiteral("Insert record"), QStringLiteral("Delete record"),
            QStringLiteral("Edit record"),  QStringLiteral("Post edit"),     QStringLiteral("Cancel edit"),
            QStringLiteral("Refresh data")};
}

QStringList DBNavigator::ProgramHints()
{
    return {QStringLiteral("Første"), QStringLiteral("Forrige"), QStringLiteral("Neste"),
            QStringLiteral("Siste"),  QStringLiteral("Ny"),      QStringLiteral("Slett"),
            QStringLiteral("Rediger"), QStringLiteral("Lagre"),  QStringLiteral("Avbryt redigering"),
            QStringLiteral("Oppfrisk")};
}

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent), m_hints(DefaultHints())
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    static const char *const names[ButtonCount] = {"First", "Prior", "Next",  "Last",   "Insert",
                                                   "Delete", "Edit", "Post", "Cancel", "Refresh"};
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(names[i]));
        b->setIcon(glyph(NavigateBtn(i)));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(20, 20);
        // i is captured by value; a reference would point at a loop variable that is gone when the
        // click comes.
        connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(NavigateBtn(i)); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    applyHints();
    updateButtons();
}

void DBNavigator::SetDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    // Cuts all connections from the old source to this navigator, the lambda included because this
    // is its context object. Otherwise the old source would go on triggering updates here.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::StateChange, this, &DBNavigator::updateButtons);
        // A change reported for one particular field does not recompute the buttons; only a
        // DataChange without a field does.
        connect(source, &DataSource::DataChange, this, [this](Field *f) {
            if (!f)
                updateButtons();
        });
        connect(source, &DataSource::LayoutChange, this, &DBNavigator::updateButtons);
        connect(source, &DataSource::RecordMoved, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::SetVisibleButtons(const QList<NavigateBtn> &buttons)
{
    // Buttons missing from the list are hidden, so an empty list hides all ten. The order in the
    // list does not move them.
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setVisible(buttons.contains(NavigateBtn(i)));
}

bool DBNavigator::ButtonVisible(NavigateBtn button) const
{
    // isHidden looks at the button's own setting; isVisible would also be false while the window
    // is not shown.
    return !m_buttons[button]->isHidden();
}

void DBNavigator::SetHints(const QStringList &hints)
{
    const QStringList defaults = DefaultHints();
    m_hints.clear();
    // value(i) is empty past the end of a short list, so hints[i] is read only where it exists. A
    // list with one text sets the first button and leaves the other nine at their defaults.
    for (int i = 0; i < ButtonCount; ++i)
        m_hints << (hints.value(i).isEmpty() ? defaults[i] : hints[i]);
    applyHints();
}

void DBNavigator::SetShowHint(bool show)
{
    m_showHint = show;
    applyHints();
}

void DBNavigator::applyHints()
{
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setToolTip(m_showHint ? m_hints.value(i) : QString());
}

void DBNavigator::SetFlat(bool flat)
{
    m_flat = flat;
    for (QToolButton *b : m_buttons)
        b->setAutoRaise(flat);
}

void DBNavigator::updateButtons()
{
    Table *t = m_source ? m_source->DataSet() : nullptr;
    // Every condition below tests active first, so a null t is never followed. While the table's
    // controls are disabled, all ten buttons are off.
    const bool active = isEnabled() && t && t->Active() && !(t->ControlsDisabled());
    const bool canModify = active && !t->ReadOnly();
    const bool inEdit = active && editing(t);
    const bool up = active && !t->Bof();
    const bool down = active && !t->Eof();
    m_buttons[nbFirst]->setEnabled(up);
    m_buttons[nbPrior]->setEnabled(up);
    m_buttons[nbNext]->setEnabled(down);
    m_buttons[nbLast]->setEnabled(down);
    m_buttons[nbInsert]->setEnabled(canModify);
    // Standing at both ends at once is taken to mean that there is no record to delete.
    m_buttons[nbDelete]->setEnabled(canModify && !(t->Bof() && t->Eof()));
    m_buttons[nbEdit]->setEnabled(canModify && !inEdit);
    m_buttons[nbPost]->setEnabled(canModify && inEdit);
    m_buttons[nbCancel]->setEnabled(canModify && inEdit);
    m_buttons[nbRefresh]->setEnabled(active);
}

// Without an active table the hook and the action are skipped, but Click is still emitted. A hook
// that throws AbortOperation, or leaves no active table behind, ends the call without Click; other
// exceptions pass on to the caller.
void DBNavigator::BtnClick(NavigateBtn button)
{
    Table *t = m_source ? m_source->DataSet() : nullptr;
    if (t && t->Active()) {
        try {
            if (BeforeAction)
                BeforeAction(button);
        } catch (const AbortOperation &) {
            updateButtons();
            return;
        }
        // The hook may have closed or replaced the table.
        t = m_source ? m_source->DataSet() : nullptr;
        if (!t || !t->Active()) {
            updateButtons();
            return;
        }
        switch (button) {
        case nbFirst:
            TableFirst(*t);
            break;
        case nbPrior:
            if (!t->Prior())
                ReportTableFailure(*t, QString());
            break;
        case nbNext:
            if (!t->Next())
                ReportTableFailure(*t, QString());
            break;
        case nbLast:
            if (!t->Last())
                ReportTableFailure(*t, QString());
            break;
        case nbInsert:
            // "Ny" always starts a new record: one being edited is finished first, as a move
            // would finish it (posted when changed, dropped when untouched).
            if (editing(t)) {
                if (!t->Insert())
                    ReportTableFailure(*t, QStringLiteral("Kan ikke sette inn ny post"));
            } else {
                TableInsert(*t);
            }
            break;
        case nbDelete: {
            // OnConfirmDelete replaces the message box when it is set. A no keeps the record and
            // is not reported as a failure.
            bool go = true;
            if (m_confirmDelete)
                go = OnConfirmDelete ? OnConfirmDelete()
                                     : QMessageBox::question(this, window()->windowTitle(), QStringLiteral("Slette posten?"))
                        == QMessageBox::Yes;
            if (go && !t->Delete())
                ReportTableFailure(*t, QStringLiteral("Kan ikke slette posten"));
            break;
        }
        case nbEdit:
            TableEdit(*t);
            break;
        case nbPost:
            TablePost(*t);
            break;
        case nbCancel:
            if (!t->Cancel())
                ReportTableFailure(*t, QString());
            break;
        case nbRefresh:
            if (!t->Refresh())
                ReportTableFailure(*t, QString());
            break;
        }
    }
    // The buttons are brought up to date before Click, so its receivers see them as they are after
    // the action. Click also follows a delete that the user declined.
    updateButtons();
    emit Click(button);
}
