/*
 * Paints the grid's cells and runs the one-line editor that opens in them. Painting goes through
 * paintCell first, and the row and column lines are then drawn over the finished cell along its
 * bottom and right edges. Editing is a round trip: createEditor sets up a QLineEdit from the
 * column's field, setEditorData fills it from the model's EditRole, and setModelData hands the
 * text back and marks the editor with whether the model refused the value.
 */
#include "dbgriddelegate.h"

#include "dbgridmodel.h"
#include "field.h"
#include "fieldlengthvalidator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

DBGridDelegate::DBGridDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

// Only stores the flags and asks for no repaint, so a cell shows the change when it is next
// painted.
void DBGridDelegate::SetLines(bool rowLines, bool colLines)
{
    m_rowLines = rowLines;
    m_colLines = colLines;
}

void DBGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    paintCell(painter, option, index);
    if (!m_rowLines && !m_colLines)
        return;
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    // The style hint gives the colour as a packed RGB value in an int, hence the cast.
    const QColor line = QColor::fromRgb(uint(style->styleHint(QStyle::SH_Table_GridLineColor, &option, w)));
    painter->save();
    painter->setPen(line);
    const QRect r = option.rect;
    if (m_rowLines)
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (m_colLines)
        painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}

void DBGridDelegate::paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool highlighted = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    const QVariant selected = index.data(DBGridModel::SelectedBackgroundRole);
    if (!highlighted || !selected.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The hook's background instead of the system highlight, with the row's font colour.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // With these flags left on, the style would paint the system highlight and focus frame over
    // the hook's background.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    opt.backgroundBrush = QBrush(selected.value<QColor>());
    const QVariant fg = index.data(Qt::ForegroundRole);
    if (fg.isValid())
        opt.palette.setColor(QPalette::Text, fg.value<QColor>());
    painter->fillRect(option.rect, selected.value<QColor>());
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
}

QWidget *DBGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    auto *e = new QLineEdit(parent);
    e->setFrame(false);
    const auto *m = qobject_cast<const DBGridModel *>(index.model());
    // The cast is null when the view's model is another class, such as a proxy; the editor then
    // gets neither a length limit nor the column's alignment.
    if (const Field *f = m ? m->ColumnField(index.column()) : nullptr) {
        if (f->DataType() == FieldType::String && f->Size() > 0)
            FieldLengthValidator::On(e)->SetLimit(f->Size());
        const QVariant a = index.data(Qt::TextAlignmentRole);
        if (a.isValid())
            e->setAlignment(a.value<Qt::Alignment>());
    }
    return e;
}

void DBGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *e = qobject_cast<QLineEdit *>(editor);
    if (!e)
        return;
    // An editor already holding the user's text keeps it when the row is repainted.
    if (e->isModified())
        return;
    // Nor is the same text set again: that would drop the selection the editor opened with
    // when the record goes into edit state right after.
    const QString text = index.data(Qt::EditRole).toString();
    if (text != e->text())
        e->setText(text);
}

void DBGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *e = qobject_cast<QLineEdit *>(editor);
    if (!e)
        return;
    // The outcome is read from ValueRefused right after the call, since the next setData resets
    // it. A failure to enter edit state leaves the property false.
    model->setData(index, e->text(), Qt::EditRole);
    const auto *m = qobject_cast<const DBGridModel *>(model);
    e->setProperty(RefusedProperty, m && m->ValueRefused());
}
