#include "dbgrid.h"

#include "boundcontrols.h"
#include "datasource.h"
#include "dbgriddelegate.h"
#include "field.h"
#include "table.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <cmath>

namespace {

bool editing(const Table *t)
{
    return t && (t->State() == TableState::Edit || t->State() == TableState::Insert);
}

constexpr Qt::KeyboardModifiers kModifierMask =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The row header holds only the indicator and has a fixed width. QHeaderView's own size hint
// measures the first and last hundred rows' headers again each time the indicator moves to
// another row (a search, a jump); the view only uses the width, which is fixed.
class IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}
    QSize sizeHint() const override
    {
        if (minimumWidth() != maximumWidth())
            return QHeaderView::sizeHint();
        return QSize(minimumWidth(), defaultSectionSize());
    }
};

// The column titles: their size hint is measured again only when the titles, the font or
// the style change. QHeaderView forgets its own at every layout of the view (a search, a
// jump) and measures every title anew.
class TitleHeader : public QHeaderView {
public:
    explicit TitleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}
    QSize sizeHint() const override
    {
        QStringList titles;
        QAbstractItemModel *m = model();
        for (int i = 0; m && i < count(); ++i)
            titles << (isSectionHidden(i) ? QString() : m->headerData(i, Qt::Horizontal).toString());
        if (!m_hint.isValid() || titles != m_titles || font() != m_font || isSortIndicatorShown() != m_sortShown) {
            m_hint = QHeaderView::sizeHint();
            m_titles = titles;
            m_font = font();
            m_sortShown = isSortIndicatorShown();
        }
        return m_hint;
    }

protected:
    void changeEvent(QEvent *e) override
    {
        if (e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange)
            m_hint = QSize();
        QHeaderView::changeEvent(e);
    }

private:
    mutable QSize m_hint;
    mutable QStringList m_titles;
    mutable QFont m_font;
    mutable bool m_sortShown = false;
};

} // namespace

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new DBGridModel(this))
{
    setModel(m_model);
    setVerticalHeader(new IndicatorHeader(this));
    setHorizontalHeader(new TitleHeader(this));
    verticalHeader()->setHighlightSections(true);
    m_delegate = new DBGridDelegate(this);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Fixed row heights: the view then never measures a million rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setFixedWidth(16);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const QList<DBGridColumn> cols = m_model->Columns();
        if (section >= 0 && section < cols.size())
            emit TitleClick(section, cols[section].FieldName);
    });
    connect(m_model, &DBGridModel::CurrentRowChanged, this, &DBGrid::followCursor);
    // The rows are laid out anew on every filter, order or post: the columns keep their widths.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_widths.clear();
        for (int i = 0; i < horizontalHeader()->count(); ++i)
            m_widths << horizontalHeader()->sectionSize(i);
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        showSortIndicator();
        if (m_widths.size() != m_model->columnCount()) {
            applyColumnLayout();
            return;
        }
        // A number column grows when the table came to hold a wider value.
        for (int i = 0; i < m_widths.size(); ++i)
            horizontalHeader()->resizeSection(i, qMax(m_widths[i], numberWidth(i)));
        fitLastColumn();
    });
    // Read anew in place (another order of the same records): the indicator follows the
    // order, and a number column still grows to a wider value.
    connect(m_model, &DBGridModel::RowsRenewed, this, [this] {
        showSortIndicator();
        for (int i = 0; i < horizontalHeader()->count(); ++i)
            horizontalHeader()->resizeSection(i, qMax(horizontalHeader()->sectionSize(i), numberWidth(i)));
        fitLastColumn();
    });
    // The header turns its indicator on a click by itself; the indicator shows the table's
    // order, which a title click may or may not change.
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] {
        if (!m_settingIndicator)
            QMetaObject::invokeMethod(this, [this] { showSortIndicator(); }, Qt::QueuedConnection);
    });
    m_focusConn = connect(qApp, &QApplication::focusChanged, this, &DBGrid::focusChangedSomewhere);
    SetOptions(Editing | Titles | Indicator | ColumnResize | ColLines | RowLines | Tabs | ConfirmDelete | CancelOnExit);
}

DBGrid::~DBGrid()
{
    disconnect(m_focusConn);
}

void DBGrid::SetDataSource(DataSource *source)
{
    m_widths.clear();
    m_numberTable = nullptr;
    m_model->SetDataSource(source);
    applyColumnLayout();
}

DataSource *DBGrid::Source() const
{
    return m_model->Source();
}

Table *DBGrid::DataSet() const
{
    return m_model->DataSet();
}

void DBGrid::SetColumns(const QList<DBGridColumn> &columns)
{
    m_widths.clear();
    m_numberTable = nullptr;
    m_model->SetColumns(columns);
    applyColumnLayout();
}

void DBGrid::SetOptions(Options options)
{
    m_options = options;
    horizontalHeader()->setVisible(options & Titles);
    verticalHeader()->setVisible(options & Indicator);
    horizontalHeader()->setSectionResizeMode((options & ColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    // The view draws both kinds of line or none; one kind alone is the delegate's.
    const bool both = (options & ColLines) && (options & RowLines);
    setShowGrid(both);
    m_delegate->SetLines(!both && (options & RowLines), !both && (options & ColLines));
    setTabKeyNavigation(options & Tabs);
    setSelectionBehavior((options & RowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setEditTriggers((options & Editing) ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::SelectedClicked)
                                        : QAbstractItemView::NoEditTriggers);
}

void DBGrid::showSortIndicator()
{
    const Table *t = DataSet();
    const Field *f = t ? t->OrderField() : nullptr;
    const int column = m_model->ColumnOfField(f);
    QHeaderView *h = horizontalHeader();
    m_settingIndicator = true;
    h->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        h->setSortIndicator(column, t->OrderDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_settingIndicator = false;
}

void DBGrid::applyColumnLayout()
{
    m_numberTable = nullptr;   // measured anew, in the font of now
    showSortIndicator();
    const QList<DBGridColumn> cols = m_model->Columns();
    const QFontMetrics fm(font());
    for (int i = 0; i < cols.size(); ++i) {
        int w = cols[i].Width;
        if (w <= 0) {
            // As wide as the field's display width in digits, and at least the title.
            const Field *f = m_model->ColumnField(i);
            const int chars = f ? f->DisplayWidth() : 10;
            w = qMax(chars * fm.horizontalAdvance(QLatin1Char('0')) + 4, titleWidth(i));
        }
        horizontalHeader()->resizeSection(i, qMax(w, numberWidth(i)));
    }
    m_fill = !cols.isEmpty() && cols.last().Width <= 0 ? int(cols.size()) - 1 : -1;
    m_fillNeed = m_fill >= 0 ? horizontalHeader()->sectionSize(m_fill) : 0;
    fitLastColumn();
}

int DBGrid::titleWidth(int column) const
{
    const QHeaderView *h = horizontalHeader();
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.text = m_model->Columns().value(column).Title;
    opt.section = column;
    opt.sortIndicator = QStyleOptionHeader::SortDown;
    const QSize size = h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h);
    // The header adds the indicator's room beside the text as it does for a sorted column.
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, h);
    return size.width() + size.height() + margin;
}

int DBGrid::numberWidth(int column) const
{
    const Field *f = m_model->ColumnField(column);
    Table *t = DataSet();
    if (!f || !t || !f->IsNumeric())
        return 0;
    if (m_numberTable != t || m_numberChanges != t->ChangeCount()) {
        m_numberWidths.clear();
        m_numberTable = t;
        m_numberChanges = t->ChangeCount();
    }
    const auto known = m_numberWidths.constFind(column);
    if (known != m_numberWidths.constEnd())
        return known.value();
    QVariant lo, hi;
    if (!IndexedRange(*t, f->FieldName(), lo, hi))
        return m_numberWidths[column] = 0;
    // Advances are fractions of a pixel: a text rounded down to its cell would be cut.
    const QFontMetricsF fm(font());
    const qreal text = qMax(fm.horizontalAdvance(f->DisplayTextOf(lo)), fm.horizontalAdvance(f->DisplayTextOf(hi)));
    // The text has the focus frame's margin on each side, and the column line takes a pixel.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
    return m_numberWidths[column] = int(std::ceil(text)) + margins;
}

void DBGrid::fitLastColumn()
{
    QHeaderView *h = horizontalHeader();
    if (m_fitting || m_fill < 0 || m_fill >= m_model->columnCount() || h->stretchLastSection())
        return;
    int others = 0;
    for (int i = 0; i < m_fill; ++i)
        if (!h->isSectionHidden(i))
            others += h->sectionSize(i);
    const int w = qMax(m_fillNeed, viewport()->width() - others);
    if (w == h->sectionSize(m_fill))
        return;
    m_fitting = true;
    h->resizeSection(m_fill, w);
    m_fitting = false;
}

void DBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    fitLastColumn();
}

Field *DBGrid::SelectedField() const
{
    return m_model->ColumnField(SelectedIndex());
}

int DBGrid::SelectedIndex() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : (m_model->columnCount() > 0 ? 0 : -1);
}

void DBGrid::SetSelectedIndex(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    const int row = m_model->CurrentRow();
    if (row < 0)
        return;
    m_following = true;
    setCurrentIndex(m_model->index(row, column));
    m_following = false;
}

void DBGrid::SetCellStyleHook(DBGridModel::CellStyleHook hook)
{
    m_model->OnCellStyle = std::move(hook);
    viewport()->update();
}

void DBGrid::followCursor(int row)
{
    const QModelIndex cur = currentIndex();
    if (state() == QAbstractItemView::EditingState && cur.isValid() && cur.row() != row) {
        // The cursor moved elsewhere: what the editor held belonged to another record.
        if (QWidget *ed = indexWidget(cur))
            QTableView::closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
    m_following = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        // The column stays when the rows are laid out anew.
        const int col = cur.isValid() ? cur.column() : qMax(0, m_column);
        const QModelIndex target = m_model->index(row, qMin(col, m_model->columnCount() - 1));
        if (target != cur || !selectionModel()->isSelected(target))
            setCurrentIndex(target);
        scrollTo(target);
    }
    m_following = false;
}

bool DBGrid::moveToRow(int row, int column)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    const bool ok = m_model->MoveToRow(row);
    followCursor(m_model->CurrentRow());
    if (ok && column >= 0)
        SetSelectedIndex(column);
    return ok;
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        m_column = current.column();
    if (m_following || !current.isValid() || current.row() == m_model->CurrentRow())
        return;
    // A change of cell that did not come through the grid's own keys and clicks: the cursor
    // follows once the view is done with it.
    const int row = current.row();
    const int col = current.column();
    QMetaObject::invokeMethod(this, [this, row, col] { moveToRow(row, col); }, Qt::QueuedConnection);
}

bool DBGrid::canModify() const
{
    const Table *t = DataSet();
    return (m_options & Editing) && !ReadOnly() && t && t->Active() && !t->ReadOnly();
}

int DBGrid::visibleRows() const
{
    const int h = verticalHeader()->defaultSectionSize();
    return qMax(1, h > 0 ? viewport()->height() / h : 1);
}

void DBGrid::deleteRecord()
{
    Table *t = DataSet();
    if (!canModify() || !t || t->IsEmpty())
        return;
    if (m_options & ConfirmDelete) {
        const bool yes = OnConfirmDelete
            ? OnConfirmDelete()
            : QMessageBox::question(this, windowTitle(), QStringLiteral("Slette posten?")) == QMessageBox::Yes;
        if (!yes)
            return;
    }
    if (!t->Delete())
        ReportTableFailure(*t, QStringLiteral("Kan ikke slette posten"));
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    Table *t = DataSet();
    if (!t || !t->Active()) {
        QTableView::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & kModifierMask;
    const QModelIndex cur = currentIndex();
    const int row = cur.isValid() ? cur.row() : m_model->CurrentRow();
    const int col = cur.isValid() ? cur.column() : 0;
    const int rows = m_model->rowCount();
    const int cols = m_model->columnCount();
    auto accept = [event] { event->accept(); };
    auto appendAtEnd = [&] {
        // Past the last record: a new one, as the standard grid does.
        if (!canModify() || (t->State() == TableState::Insert && !t->Modified()))
            return;
        m_model->ExpectAppend();
        if (!t->Append())
            ReportTableFailure(*t, QStringLiteral("Kan ikke sette inn ny post"));
        else
            SetSelectedIndex(0);
    };
    if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
        switch (event->key()) {
        case Qt::Key_Up:
            if (t->State() == TableState::Insert && !t->Modified() && row == rows - 1) {
                // Leaving an untouched record appended at the end gives it up.
                t->Cancel();
            } else if (row > 0) {
                moveToRow(row - 1, col);
            }
            return accept();
        case Qt::Key_Down:
            if (row + 1 < rows)
                moveToRow(row + 1, col);
            else
                appendAtEnd();
            return accept();
        case Qt::Key_PageUp:
            if (rows > 0)
                moveToRow(qMax(0, row - visibleRows()), col);
            return accept();
        case Qt::Key_PageDown:
            if (rows > 0)
                moveToRow(qMin(rows - 1, row + visibleRows()), col);
            return accept();
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!(m_options & Tabs))
                break;
            if (cols <= 0)
                return accept();
            if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
                if (col + 1 < cols)
                    SetSelectedIndex(col + 1);
                else if (row + 1 < rows)
                    moveToRow(row + 1, 0);
                else
                    appendAtEnd();
            } else {
                if (col > 0)
                    SetSelectedIndex(col - 1);
                else if (row > 0)
                    moveToRow(row - 1, cols - 1);
            }
            return accept();
        case Qt::Key_Escape:
            if (editing(t)) {
                t->Cancel();
                return accept();
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (cur.isValid() && state() != QAbstractItemView::EditingState && (m_options & Editing)) {
                edit(cur, QAbstractItemView::AllEditTriggers, event);
                return accept();
            }
            break;
        case Qt::Key_Insert:
            if (mods == Qt::NoModifier && canModify()) {
                if (!t->Insert())
                    ReportTableFailure(*t, QStringLiteral("Kan ikke sette inn ny post"));
                return accept();
            }
            break;
        default:
            break;
        }
    } else if (mods == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Home:
            if (!t->First())
                ReportTableFailure(*t, QStringLiteral("Kan ikke gå til start av tabell"));
            return accept();
        case Qt::Key_End:
            if (!t->Last())
                ReportTableFailure(*t, QString());
            return accept();
        case Qt::Key_Delete:
            deleteRecord();
            return accept();
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

bool DBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!QTableView::edit(index, trigger, event))
        return false;
    // The editor is open: the record goes into edit state now, as it does on the first key.
    Table *t = DataSet();
    if (t && !editing(t) && Source() && !Source()->Edit()) {
        if (QWidget *ed = indexWidget(index))
            QTableView::closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
        ReportTableFailure(*t, QStringLiteral("Kan ikke redigere denne posten"));
        return false;
    }
    return true;
}

void DBGrid::keyboardSearch(const QString &search)
{
    Q_UNUSED(search);
}

void DBGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at.row() != m_model->CurrentRow()) {
        if (!moveToRow(at.row(), at.column())) {
            event->accept();
            return;
        }
        // A click on another record selects its cell; it does not open the editor.
        m_following = true;
        selectionModel()->clearSelection();
        m_following = false;
    }
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}

void DBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Text the field refused stays in the open editor, so that it can be put right; Esc
    // still gives it up.
    if (editor && editor->property(DBGridDelegate::RefusedProperty).toBool()) {
        editor->setProperty(DBGridDelegate::RefusedProperty, false);
        if (hint != QAbstractItemDelegate::RevertModelCache) {
            editor->setFocus();
            if (auto *line = qobject_cast<QLineEdit *>(editor))
                line->selectAll();
            return;
        }
    }
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Tab in the editor: on to the next cell; within the record the editor follows.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return;
    const int cols = m_model->columnCount();
    const int rows = m_model->rowCount();
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    int row = cur.row();
    int col = cur.column() + (forward ? 1 : -1);
    if (col >= cols) {
        col = 0;
        ++row;
    } else if (col < 0) {
        col = cols - 1;
        --row;
    }
    if (row < 0 || row >= rows)
        return;
    if (row != cur.row()) {
        moveToRow(row, col);
        return;
    }
    SetSelectedIndex(col);
    const QModelIndex next = m_model->index(row, col);
    if (m_model->flags(next) & Qt::ItemIsEditable)
        edit(next, QAbstractItemView::AllEditTriggers, nullptr);
}

bool DBGrid::isOurs(QWidget *w) const
{
    return w && (w == this || isAncestorOf(w));
}

void DBGrid::focusChangedSomewhere(QWidget *old, QWidget *now)
{
    // Only a move to another control of the same window leaves the grid; going to another
    // window (the record window opened on the new record) does not.
    if (!(m_options & CancelOnExit) || !isOurs(old) || !now || isOurs(now) || now->window() != window())
        return;
    Table *t = DataSet();
    if (!t || t->State() != TableState::Insert)
        return;
    // A new record the user left untouched is not kept when the grid is left. Text typed into
    // a bound control of another window (the record window) is written first, as before a
    // move, so that it counts.
    if (DataSource *s = Source())
        emit s->UpdateData();
    if (t->State() == TableState::Insert && !t->Modified())
        t->Cancel();
}
