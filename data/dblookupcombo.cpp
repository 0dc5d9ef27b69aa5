#include "dblookupcombo.h"

#include "boundcontrols.h"
#include "dbgrid.h"
#include "field.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent)
{
    addItem(QString());
    connect(&m_link, &FieldDataLink::Reload, this, &DBLookupComboBox::reload);
    connect(&m_link, &FieldDataLink::StateChanged, this, &DBLookupComboBox::reload);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_grid = new DBGrid(m_popup);
    m_grid->SetOptions(DBGrid::RowSelect);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);
    m_popup->installEventFilter(this);
    m_grid->installEventFilter(this);
    // A click on a record picks it.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            CloseList(true);
    });
}

DBLookupComboBox::~DBLookupComboBox()
{
    m_closing = true;
}

void DBLookupComboBox::SetListSource(DataSource *source)
{
    m_listSource = source;
    reload();
}

void DBLookupComboBox::SetKeyField(const QString &name)
{
    m_keyField = name;
    reload();
}

void DBLookupComboBox::SetListField(const QString &names)
{
    m_listField = names;
    reload();
}

QStringList DBLookupComboBox::ListColumns() const
{
    QStringList cols;
    for (const QString &n : m_listField.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        cols << n.trimmed();
    if (cols.isEmpty() && !m_keyField.isEmpty())
        cols << m_keyField;
    return cols;
}

QVariant DBLookupComboBox::KeyValue() const
{
    const Field *f = m_link.GetField();
    return m_link.Active() ? f->Value() : QVariant();
}

void DBLookupComboBox::reload()
{
    QString text;
    Table *list = m_listSource ? m_listSource->DataSet() : nullptr;
    const QStringList cols = ListColumns();
    const QVariant key = KeyValue();
    if (!key.isNull() && list && list->Active() && !cols.isEmpty()) {
        const QVariant shown = LookupValue(*list, m_keyField, key, cols.first());
        if (const Field *lf = list->FindField(cols.first()); lf && shown.isValid())
            text = lf->DisplayTextOf(shown);
    }
    setItemText(0, text);
}

bool DBLookupComboBox::ListVisible() const
{
    return m_popup && m_popup->isVisible();
}

void DBLookupComboBox::showPopup()
{
    DropDown();
}

void DBLookupComboBox::hidePopup()
{
    CloseList(false);
}

void DBLookupComboBox::DropDown()
{
    if (ListVisible())
        return;
    Table *list = m_listSource ? m_listSource->DataSet() : nullptr;
    if (!list || !list->Active())
        return;
    // The list opens on the record of the stored value; with none, the list stays put.
    const QVariant key = KeyValue();
    if (!key.isNull())
        LocateRecord(*list, m_keyField, key);
    QList<DBGridColumn> columns;
    for (const QString &name : ListColumns()) {
        DBGridColumn c;
        c.FieldName = name;
        columns << c;
    }
    m_grid->SetDataSource(m_listSource);
    m_grid->SetColumns(columns);
    m_typed.clear();
    const int rowHeight = m_grid->verticalHeader()->defaultSectionSize();
    // At least the width asked for (or the box's), and as wide as the longest entries.
    int width = qMax(m_dropDownWidth > 0 ? m_dropDownWidth : this->width(), layoutListColumns());
    const QRect avail = screen() ? screen()->availableGeometry() : QRect();
    if (avail.isValid())
        width = qMin(width, avail.width());   // the last column gives way, its texts cut at the right
    m_popup->resize(width, rowHeight * m_dropDownRows + 4);
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (avail.isValid()) {
        if (at.y() + m_popup->height() > avail.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(qBound(avail.left(), at.x(), qMax(avail.left(), avail.right() + 1 - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_grid->setFocus(Qt::PopupFocusReason);
    const int row = m_grid->GridModel()->CurrentRow();
    if (row >= 0)
        m_grid->scrollTo(m_grid->GridModel()->index(row, 0), QAbstractItemView::PositionAtCenter);
    // The entries are read from their start, whatever cell the view brought into sight.
    m_grid->horizontalScrollBar()->setValue(0);
}

int DBLookupComboBox::layoutListColumns()
{
    Table *list = m_listSource ? m_listSource->DataSet() : nullptr;
    const QStringList cols = ListColumns();
    if (!list || cols.isEmpty())
        return 0;
    // Advances are fractions of a pixel: a name rounded down to its cell would be cut.
    const QFontMetricsF fm(m_grid->font());
    // A cell's text has the focus frame's margin on each side and the column line beside it.
    const int margins = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) + 1;
    int total = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const Field *f = list->FindField(cols[i]);
        qreal text = 0;
        if (f && f->IsText()) {
            // Widths are not proportional to lengths: every name is measured.
            for (const QString &t : DistinctTexts(*list, cols[i]))
                text = qMax(text, fm.horizontalAdvance(t));
        } else {
            text = (f ? f->DisplayWidth() : 10) * fm.horizontalAdvance(QLatin1Char('0'));
        }
        const int w = qMax(int(std::ceil(text)) + margins, 2 * margins);
        m_grid->horizontalHeader()->resizeSection(i, w);
        total += w;
    }
    const int frame = 2 * m_grid->frameWidth() + 2 * m_popup->frameWidth()
        + m_popup->layout()->contentsMargins().left() + m_popup->layout()->contentsMargins().right();
    const int bar = m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    return total + frame + bar;
}

bool DBLookupComboBox::searchKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::NoModifier)
        return false;
    QString typed = m_typed;
    if (key->key() == Qt::Key_Backspace) {
        if (typed.isEmpty())
            return true;
        typed.chop(1);
    } else {
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        // After a pause the letters start a new search, as in any list.
        if (!m_typedAt.isValid() || m_typedAt.elapsed() > QApplication::keyboardInputInterval())
            typed.clear();
        typed += text;
    }
    m_typedAt.start();
    Table *list = m_listSource ? m_listSource->DataSet() : nullptr;
    const QStringList cols = ListColumns();
    if (!list || cols.isEmpty())
        return true;
    // Letters that no entry starts with are not taken; the list stays on the last match.
    if (typed.isEmpty() || LocatePrefix(*list, cols.first(), typed))
        m_typed = typed;
    const int row = m_grid->GridModel()->CurrentRow();
    if (row >= 0)
        m_grid->scrollTo(m_grid->GridModel()->index(row, 0));
    m_grid->horizontalScrollBar()->setValue(0);
    return true;
}

void DBLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    // A letter in the closed box opens the list and searches it, so that the pick goes
    // through the list and its close-up like a pick with the mouse.
    const QString text = event->text();
    const bool letter = !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (letter && !m_readOnly && !ListVisible()) {
        DropDown();
        if (ListVisible()) {
            searchKey(event);
            event->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupComboBox::CloseList(bool accept)
{
    if (m_closing)
        return;
    m_closing = true;
    const bool wasOpen = ListVisible();
    m_popup->hide();
    m_grid->SetDataSource(nullptr);
    if (accept && wasOpen && !m_readOnly) {
        Table *list = m_listSource ? m_listSource->DataSet() : nullptr;
        Field *key = list && list->Active() && !list->IsEmpty() ? list->FindField(m_keyField) : nullptr;
        if (key) {
            const QVariant v = key->Value();
            m_link.Write([&](Field &f) { return f.SetValue(v); });
        }
    }
    reload();
    m_closing = false;
    if (wasOpen)
        emit CloseUp();
}

bool DBLookupComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup && event->type() == QEvent::Hide && !m_closing) {
        // Closed by a click outside the list: nothing picked.
        m_closing = true;
        m_grid->SetDataSource(nullptr);
        reload();
        m_closing = false;
        emit CloseUp();
        return false;
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            CloseList(true);
            return true;
        case Qt::Key_Escape:
            CloseList(false);
            return true;
        case Qt::Key_F4:
            CloseList(false);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (k->modifiers() & Qt::AltModifier) {
                CloseList(true);
                return true;
            }
            m_typed.clear();   // moved by hand: the next letter starts a new search
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            m_typed.clear();
            break;
        default:
            if (searchKey(k))
                return true;
            break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
