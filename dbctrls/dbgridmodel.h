#pragma once
// The records of a bound table as a Qt table model. It never holds the table: rows are read
// a page at a time by position through the cursor and a few pages are kept, so a grid over a
// million records costs what a screenful costs. The current record is read from its fields
// (it may be being edited), and a record being inserted appears as an extra row at the
// place it is inserted.
#include "dbgridcolumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <functional>

#include "bookmark.h"
#include "datasource.h"
#include "table.h"


class DBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The selected cell's background when the cell-style hook gives one.
    static constexpr int SelectedBackgroundRole = Qt::UserRole + 1;
    // Text shown in the indicator column for the current row.
    static constexpr int IndicatorRole = Qt::UserRole + 2;
    // Rows read per page: a screenful and a half, since every filter or order change reads
    // the first page anew and should cost about what the screen shows.
    static constexpr int PageRows = 32;

    using CellStyleHook = std::function<void(int row, int column, DBGridCellStyle &style)>;

    explicit DBGridModel(QObject *parent = nullptr);

    void SetDataSource(DataSource *source);
    DataSource *Source() const { return m_source; }
    Table *DataSet() const;

    // Empty: one column per visible field of the table, in field order.
    void SetColumns(const QList<DBGridColumn> &columns);
    // The columns in force, with the field's label as title where none was given.
    QList<DBGridColumn> Columns() const;
    Field *ColumnField(int column) const;
    int ColumnOfField(const Field *field) const;

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    // The row of the current record; -1 when the table is closed or empty.
    int CurrentRow() const { return m_currentRow; }
    bool IsInsertRow(int row) const { return m_insertRow >= 0 && row == m_insertRow; }
    // Moves the cursor to the record shown in row. A record being edited or inserted is
    // finished first, as any move of the cursor does. False when the cursor could not move
    // (the failure has been reported).
    bool MoveToRow(int row);

    // The next record inserted is shown as the last row (an append) rather than before the
    // current one.
    void ExpectAppend() { m_appendNext = true; }

    // A field's value in the record shown in row, without moving the cursor.
    QVariant RowValue(int row, const QString &fieldName) const;
    QVariant RowValue(int row, int fieldIndex) const;

    // Called for every cell whose colours are asked for; row and column as in the model.
    CellStyleHook OnCellStyle;

    // Rows kept in memory at the moment.
    int CachedRows() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Whether the last setData failed because the field refused the text (a date the
    // calendar does not have), as opposed to a record that cannot be edited at all.
    bool ValueRefused() const { return m_valueRefused; }
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The current record moved to another row (also after the rows were laid out anew).
    void CurrentRowChanged(int row);
    // The rows were read anew in place, without a reset: as many as before, in another
    // order or after a search.
    void RowsRenewed();

private:
    struct Page {
        QList<QVariantList> rows;
        QList<Bookmark> marks;
        quint64 used = 0;
    };

    void onLayoutChange();
    void onStateChange();
    void onDataChange(Field *field);
    void relayout();
    void resolveColumns();
    int currentRowNow() const;
    void syncCurrent(bool rowDataChanged);
    // The database position (0-based) of a row, or -1 for the row being inserted.
    qint64 dbPosition(int row) const;
    // The page that holds the database position pos: its first position and its rows.
    void pageSpan(qint64 pos, qint64 &start, int &count) const;
    const Page *page(qint64 start, int count) const;
    bool rowData(int row, QVariantList &values, Bookmark *mark = nullptr) const;
    DBGridCellStyle styleOf(int row, int column) const;

    QPointer<DataSource> m_source;
    QList<DBGridColumn> m_given;
    QList<DBGridColumn> m_columns;     // in force
    QList<int> m_fieldIndex;           // field index per column, -1 unknown field
    bool m_readOnly = false;
    int m_rows = 0;
    int m_currentRow = -1;
    bool m_valueRefused = false;
    int m_insertRow = -1;
    bool m_appendNext = false;
    mutable QHash<qint64, Page> m_pages;   // by the page's first position
    mutable quint64 m_clock = 0;
};
