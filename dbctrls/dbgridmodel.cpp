/*
 * Presents a table's records as model rows while holding only some of them: values are read in
 * pages and the least recently used page is dropped. The cursor's row normally comes from the live
 * fields, so unsaved edits show, and the other rows come from the pages. Signals from the data
 * source lead to relayout when the set of rows may differ, or to syncCurrent when only the cursor
 * or its record does; both renew m_currentRow. MoveToRow works the other way and moves the table's
 * cursor. During an insertion one extra row, m_insertRow, stands for the record not yet stored.
 */
#include "dbgridmodel.h"

#include "boundcontrols.h"
#include "datasource.h"
#include "field.h"
#include "table.h"

#include <QColor>

namespace {

// Upper limit on the pages kept in m_pages; page() makes room before it adds one.
constexpr int kMaxPages = 12;

bool editing(const Table *t)
{
    return t && (t->State() == TableState::Edit || t->State() == TableState::Insert);
}

} // namespace

DBGridModel::DBGridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

Table *DBGridModel::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

void DBGridModel::SetDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::LayoutChange, this, &DBGridModel::onLayoutChange);
        connect(source, &DataSource::StateChange, this, &DBGridModel::onStateChange);
        connect(source, &DataSource::DataChange, this, &DBGridModel::onDataChange);
        connect(source, &QObject::destroyed, this, [this] { relayout(); });
    }
    relayout();
}

void DBGridModel::SetColumns(const QList<DBGridColumn> &columns)
{
    m_given = columns;
    relayout();
}

QList<DBGridColumn> DBGridModel::Columns() const
{
    return m_columns;
}

// Keeps m_fieldIndex parallel to m_columns, with -1 for a column whose field is not found. m_given
// is left untouched, so default columns and empty titles are worked out again from the present
// table at each relayout.
void DBGridModel::resolveColumns()
{
    m_columns.clear();
    m_fieldIndex.clear();
    Table *t = DataSet();
    if (m_given.isEmpty()) {
        if (!t)
            return;
        for (Field *f : t->Fields()) {
            if (!f->Visible())
                continue;
            DBGridColumn c;
            c.FieldName = f->FieldName();
            m_columns << c;
        }
    } else {
        m_columns = m_given;
    }
    for (DBGridColumn &c : m_columns) {
        Field *f = t ? t->FindField(c.FieldName) : nullptr;
        m_fieldIndex << (f ? f->Index() : -1);
        if (c.Title.isEmpty())
            c.Title = f ? f->DisplayLabel() : c.FieldName;
    }
}

Field *DBGridModel::ColumnField(int column) const
{
    Table *t = DataSet();
    if (!t || column < 0 || column >= m_fieldIndex.size() || m_fieldIndex[column] < 0)
        return nullptr;
    return t->Fields().value(m_fieldIndex[column]);
}

// The first column showing the field, or -1 when none does.
int DBGridModel::ColumnOfField(const Field *field) const
{
    if (!field)
        return -1;
    return int(m_fieldIndex.indexOf(field->Index()));
}

void DBGridModel::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

// Record numbers start at 1 and rows at 0, so RecNo 5 is row 4. Insert state is tested before
// IsEmpty, because the first record being added to an empty table has a row too. In that state the
// answer is m_insertRow, so relayout must have set it first.
int DBGridModel::currentRowNow() const
{
    Table *t = DataSet();
    if (!t || !t->Active())
        return -1;
    if (t->State() == TableState::Insert)
        return m_insertRow;
    if (t->IsEmpty())
        return -1;
    const qint64 recNo = t->RecNo();
    return recNo > 0 ? int(recNo - 1) : -1;
}

void DBGridModel::relayout()
{
    const QList<DBGridColumn> oldColumns = m_columns;
    const QList<int> oldFields = m_fieldIndex;
    const int oldRows = m_rows;
    const int oldInsertRow = m_insertRow;
    resolveColumns();
    Table *t = DataSet();
    int rows = 0;
    int insertRow = -1;
    // With the table closed or its controls disabled the row count stays 0, so the views show no
    // rows.
    if (t && t->Active() && !t->ControlsDisabled()) {
        const qint64 all = t->RecordCount();
        if (t->State() == TableState::Insert) {
            // The new record shows before the record the cursor stood on, or at the end.
            const qint64 at = m_appendNext ? 0 : t->RecNo();
            // With 10 records and the cursor on record 4, the new row is 3 and the model has 11
            // rows; when appending it is row 10.
            insertRow = int(at > 0 ? at - 1 : all);
            rows = int(all) + 1;
        } else {
            rows = int(all);
        }
    }
    // The append mark lasts as long as the insertion, so another relayout during it puts the new
    // row at the end again.
    if (!t || t->State() != TableState::Insert)
        m_appendNext = false;
    // The sizes are compared before the loop, which indexes both lists. Only field, title and name
    // count as a change here; width and alignment do not.
    bool sameColumns = oldFields == m_fieldIndex && oldColumns.size() == m_columns.size();
    for (int c = 0; sameColumns && c < m_columns.size(); ++c)
        sameColumns = oldColumns[c].Title == m_columns[c].Title && oldColumns[c].FieldName == m_columns[c].FieldName;
    // An empty model takes the reset branch, as there would be no valid last index to announce.
    if (sameColumns && rows == oldRows && insertRow == oldInsertRow && rows > 0) {
        // As many rows as before (a search or a sort moved through the same records): the
        // rows are read anew, but a reset would make the views rebuild an entry for each of
        // them, which at a million rows costs more than the reads.
        m_pages.clear();
        emit dataChanged(index(0, 0), index(rows - 1, int(m_columns.size()) - 1));
        // Only the current row's header holds anything (the indicator): the header is told of
        // the row it leaves and the row it comes to, since it walks every row it is told of.
        const int oldCurrent = m_currentRow;
        // Set before the header signals, because headerData compares each section with
        // m_currentRow when the views ask again.
        m_currentRow = currentRowNow();
        for (int r : {oldCurrent, m_currentRow})
            if (r >= 0 && r < rows)
                emit headerDataChanged(Qt::Vertical, r, r);
        emit RowsRenewed();
    } else {
        // Pages, row count and insert row change together inside the reset, since dbPosition and
        // pageSpan rely on their agreeing.
        beginResetModel();
        m_pages.clear();
        m_rows = rows;
        m_insertRow = insertRow;
        endResetModel();
    }
    // Worked out after m_insertRow is in place, which currentRowNow reads. The signal goes out
    // even for an unchanged row, because a reset makes the views lose their current index.
    m_currentRow = currentRowNow();
    emit CurrentRowChanged(m_currentRow);
}

void DBGridModel::onLayoutChange()
{
    relayout();
}

void DBGridModel::onStateChange()
{
    Table *t = DataSet();
    const bool inserting = t && t->State() == TableState::Insert;
    // Rows are laid out anew when the insert row must appear or go, when the table is missing or
    // closed, and when no rows are shown yet. Going from browsing to editing changes only the
    // current row and its indicator, so syncCurrent is enough.
    if (inserting != (m_insertRow >= 0) || !t || !t->Active() || (m_rows == 0 && t->Active()))
        relayout();
    else
        syncCurrent(true);
}

// A null field stands for the whole record; otherwise only that field's cell in the current row is
// announced.
void DBGridModel::onDataChange(Field *field)
{
    if (!field) {
        syncCurrent(true);
        return;
    }
    const int col = ColumnOfField(field);
    if (m_currentRow >= 0 && col >= 0) {
        const QModelIndex i = index(m_currentRow, col);
        emit dataChanged(i, i);
    }
}

// Brings m_currentRow in line with the table's cursor. While controls are disabled it keeps the
// old row, so a search running through the records does not drag the grid along.
void DBGridModel::syncCurrent(bool rowDataChanged)
{
    Table *t = DataSet();
    if (t && t->ControlsDisabled())
        return;
    const int old = m_currentRow;
    m_currentRow = currentRowNow();
    const int last = columnCount() - 1;
    if (last < 0)
        return;
    if (old != m_currentRow) {
        // The row left behind is announced too: its indicator goes, and its values now come from a
        // page instead of the fields. It may lie outside the present rows, hence the range test.
        if (old >= 0 && old < m_rows) {
            emit dataChanged(index(old, 0), index(old, last));
            emit headerDataChanged(Qt::Vertical, old, old);
        }
        emit CurrentRowChanged(m_currentRow);
    }
    if ((rowDataChanged || old != m_currentRow) && m_currentRow >= 0 && m_currentRow < m_rows) {
        emit dataChanged(index(m_currentRow, 0), index(m_currentRow, last));
        emit headerDataChanged(Qt::Vertical, m_currentRow, m_currentRow);
    }
}

// Turns a model row into a record position counted from 0. With the insert row at 3, row 2 is
// position 2, row 3 is -1 (nothing stored yet) and row 4 is position 3.
qint64 DBGridModel::dbPosition(int row) const
{
    if (m_insertRow < 0 || row < m_insertRow)
        return row;
    if (row == m_insertRow)
        return -1;
    return row - 1;
}

void DBGridModel::pageSpan(qint64 pos, qint64 &start, int &count) const
{
    // Pages start at multiples of PageRows in the first half of the rows and end at
    // multiples from the last row in the second half, so that the first screen and the last
    // (where Last and a search without a hit end) are each one page, not parts of two.
    const qint64 all = m_rows - (m_insertRow >= 0 ? 1 : 0);
    // Rounded down to a whole number of pages, so every page before the split is full. If PageRows
    // were 100, 1050 records would split at 500, and position 250 would lie in the page from 200
    // to 299.
    const qint64 split = all / 2 / PageRows * PageRows;
    if (pos < split) {
        start = pos / PageRows * PageRows;
        count = PageRows;
        return;
    }
    // Counted back from the last record. In the same example position 1049 gives end 1050 and
    // start 950, and position 949 gives end 950 and start 850.
    const qint64 end = all - (all - 1 - pos) / PageRows * PageRows;
    // The page next to the split is cut short so that no record lies in two pages: position 520
    // gives end 550 and start 500, a page of 50.
    start = qMax(split, end - PageRows);
    count = int(end - start);
}

// The pointer leads into m_pages and holds only until the map is next changed, so callers copy
// what they need at once. The start alone serves as key because the pages are cleared whenever the
// row count changes.
const DBGridModel::Page *DBGridModel::page(qint64 start, int count) const
{
    auto it = m_pages.find(start);
    if (it != m_pages.end()) {
        // Each use stamps the page with a rising counter; the lowest stamp marks the page to drop.
        it->used = ++m_clock;
        return &*it;
    }
    Table *t = DataSet();
    // While the cursor is frozen (a search moving through the table) nothing is read.
    if (!t || !t->Active() || t->ControlsDisabled())
        return nullptr;
    if (m_pages.size() >= kMaxPages) {
        auto oldest = m_pages.begin();
        for (auto p = m_pages.begin(); p != m_pages.end(); ++p)
            if (p->used < oldest->used)
                oldest = p;
        m_pages.erase(oldest);
    }
    // Positions count from 0 but records from 1, hence start + 1 in the read.
    Page p;
    // A failed read keeps an empty page, so that painting does not retry it on every cell.
    t->ReadRows(start + 1, count, p.rows, &p.marks);
    p.used = ++m_clock;
    return &*m_pages.insert(start, p);
}

// Returns false for the insert row, when nothing may be read now, and when the page came back
// shorter than asked or empty. The bookmark is filled in only when the caller passes one.
bool DBGridModel::rowData(int row, QVariantList &values, Bookmark *mark) const
{
    const qint64 pos = dbPosition(row);
    if (pos < 0)
        return false;
    qint64 start = 0;
    int count = 0;
    pageSpan(pos, start, count);
    const Page *p = page(start, count);
    const int at = int(pos - start);
    if (!p || at >= p->rows.size())
        return false;
    values = p->rows[at];
    if (mark)
        *mark = p->marks.value(at);
    return true;
}

// fieldIndex is the field's place in the table, not the column's place in the grid.
QVariant DBGridModel::RowValue(int row, int fieldIndex) const
{
    Table *t = DataSet();
    if (!t || row < 0 || row >= m_rows || fieldIndex < 0 || fieldIndex >= t->FieldCount())
        return QVariant();
    // With controls disabled and no edit going on, the cursor may stand on another record than
    // m_currentRow, and the fields would give that record's values; the pages are used instead.
    if (row == m_currentRow && (editing(t) || !t->ControlsDisabled()))
        return t->Fields()[fieldIndex]->Value();
    QVariantList values;
    if (!rowData(row, values))
        return QVariant();
    return values.value(fieldIndex);
}

QVariant DBGridModel::RowValue(int row, const QString &fieldName) const
{
    Table *t = DataSet();
    Field *f = t ? t->FindField(fieldName) : nullptr;
    return f ? RowValue(row, f->Index()) : QVariant();
}

int DBGridModel::CachedRows() const
{
    int n = 0;
    for (const Page &p : m_pages)
        n += int(p.rows.size());
    return n;
}

int DBGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Runs the hook anew for each colour role asked for, so painting one cell can call it several
// times.
DBGridCellStyle DBGridModel::styleOf(int row, int column) const
{
    DBGridCellStyle s;
    if (OnCellStyle)
        OnCellStyle(row, column, s);
    return s;
}

QVariant DBGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return QVariant();
    Field *f = ColumnField(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (!f)
            return QVariant();
        // The current record from its fields (it may be being edited), the others from the pages.
        const QVariant v = RowValue(index.row(), f->Index());
        // The editor gets the field's plain text rather than its display text, since setData
        // compares what comes back with the field's text.
        if (role == Qt::EditRole)
            return f->TextOf(v);
        QString text = f->DisplayTextOf(v);
        if (f->DataType() == FieldType::Memo) {
            // One line per row: a memo shows its text with the line breaks as blanks.
            text.replace(QLatin1String("\r\n"), QLatin1String(" "));
            // Done after the pairs are replaced; otherwise a "\r\n" would become two blanks.
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        }
        return text;
    }
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = m_columns[index.column()].Alignment;
        // The column's own alignment wins, and each direction is filled in separately: a column
        // that sets only the vertical one still gets right for numbers and left for the rest.
        if (!(a & Qt::AlignHorizontal_Mask))
            a |= f && f->IsNumeric() && !f->Def().leftAligned ? Qt::AlignRight : Qt::AlignLeft;
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return QVariant::fromValue(a);
    }
    case Qt::ForegroundRole: {
        const QColor c = styleOf(index.row(), index.column()).Font;
        // An invalid variant leaves the colour to the view's palette.
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::BackgroundRole: {
        const QColor c = styleOf(index.row(), index.column()).Background;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case SelectedBackgroundRole: {
        const QColor c = styleOf(index.row(), index.column()).SelectedBackground;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Table *t = DataSet();
    Field *f = ColumnField(index.column());
    // The grid, the table, the field and the column can each forbid editing, and so can the
    // field's type. The row plays no part here; setData checks that.
    if (t && f && !m_readOnly && !t->ReadOnly() && !f->ReadOnly() && !f->Calculated()
        && !m_columns[index.column()].ReadOnly && f->DataType() != FieldType::AutoInc
        && f->DataType() != FieldType::Graphic && f->DataType() != FieldType::Blob)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DBGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Reset at every call, so ValueRefused speaks only of the latest one.
    m_valueRefused = false;
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Table *t = DataSet();
    Field *f = ColumnField(index.column());
    // The fields hold the record under the cursor, so text meant for another row would end up in
    // the wrong record.
    if (!t || !f || index.row() != m_currentRow)
        return false;
    const QString text = value.toString();
    // Leaving a cell unchanged does not make the record changed.
    if (text == f->Text())
        return true;
    // The table must be in edit state before the field is changed.
    if (!m_source->Edit())
        return ReportTableFailure(*t, QStringLiteral("Kan ikke redigere denne posten"));
    // Only a value the field turns down sets the flag; the delegate passes it on to the editor.
    if (!f->SetAsString(text)) {
        m_valueRefused = true;
        return ReportTableFailure(*t, t->LastError().message);
    }
    return true;
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
            return m_columns[section].Title;
        return QVariant();
    }
    if (role == Qt::DisplayRole || role == IndicatorRole) {
        // Rows other than the current one have an empty header, which is why the code announces
        // header changes only for the row left and the row reached.
        if (section != m_currentRow)
            return QString();
        Table *t = DataSet();
        if (!t)
            return QString();
        // The record's state, as the indicator column shows it.
        switch (t->State()) {
        case TableState::Insert: return QStringLiteral("*");
        case TableState::Edit: return QStringLiteral("I");
        default: return QString(QChar(0x25B6));
        }
    }
    return QVariant();
}

// Moves the table's cursor to a model row, first ending any edit in progress. It does not set
// m_currentRow itself; that follows from the data source's signals.
bool DBGridModel::MoveToRow(int row)
{
    Table *t = DataSet();
    if (!t || !t->Active() || row < 0 || row >= m_rows)
        return false;
    // Staying on the same row leaves the table alone, so an edit in progress there is not posted.
    if (row == m_currentRow)
        return true;
    if (editing(t)) {
        // Where to go is known by the record, not the row: finishing the edit lays the rows out anew.
        Bookmark target;
        QVariantList values;
        // Without a bookmark to go to, it gives up before the edit is touched.
        if (!rowData(row, values, &target) || !target.isValid())
            return false;
        t->MoveBy(0);   // posts a changed record, cancels an untouched new one
        // Still in edit or insert state means the record could not be posted, so the cursor stays
        // with it.
        if (editing(t))
            return ReportTableFailure(*t, QStringLiteral("Kan ikke lagre denne posten"));
        if (!t->GotoBookmark(target))
            return ReportTableFailure(*t, QString());
        return true;
    }
    // With no current row there is nothing to count from, so the record number is set directly.
    if (m_currentRow < 0)
        return t->SetRecNo(row + 1) || ReportTableFailure(*t, QString());
    // A signed distance: from row 7 to row 4 it is -3.
    const qint64 want = row - m_currentRow;
    const qint64 moved = t->MoveBy(want);
    // A move that falls short counts as a failure only when the table also holds an error.
    if (moved != want && (t->LastError().code != 0 || !t->LastError().message.isEmpty()))
        return ReportTableFailure(*t, QString());
    return true;
}
