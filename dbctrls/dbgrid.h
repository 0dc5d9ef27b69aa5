#pragma once
// The bound grid: the records of a data source one per row, over DBGridModel, so it reads
// only the rows it shows. Moving in the grid moves the table's cursor (and so every control
// on the same source), and the grid follows the cursor when something else moves it.
//
// Keys as in the standard data grid: Up and Down move by a record (Down on the last record
// appends one when editing is allowed), PgUp and PgDn by a screen, Ctrl+Home and Ctrl+End to
// the first and last record, Insert inserts, Ctrl+Delete deletes, Esc cancels the edit,
// F2 or Enter opens the cell editor, Tab moves between cells when the Tabs option is on.
#include "dbgridcolumn.h"
#include "dbgridmodel.h"

#include <QHash>
#include <QTableView>
#include <functional>

class DBGridDelegate;
class DataSource;
class Field;
class Table;

class DBGrid : public QTableView {
    Q_OBJECT
public:
    enum Option {
        Editing = 0x1,
        Titles = 0x2,
        Indicator = 0x4,
        ColumnResize = 0x8,
        ColLines = 0x10,
        RowLines = 0x20,
        Tabs = 0x40,
        RowSelect = 0x80,
        ConfirmDelete = 0x100,
        CancelOnExit = 0x200,
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    void SetDataSource(DataSource *source);
    DataSource *Source() const;
    Table *DataSet() const;

    // Empty: every visible field with its label and display width.
    void SetColumns(const QList<DBGridColumn> &columns);
    QList<DBGridColumn> Columns() const { return m_model->Columns(); }
    Field *ColumnField(int column) const { return m_model->ColumnField(column); }

    Options GridOptions() const { return m_options; }
    void SetOptions(Options options);

    bool ReadOnly() const { return m_model->ReadOnly(); }
    void SetReadOnly(bool readOnly) { m_model->SetReadOnly(readOnly); }

    // The field of the selected column, and that column.
    Field *SelectedField() const;
    int SelectedIndex() const;
    void SetSelectedIndex(int column);

    // The cell colours, asked for every cell painted (row and column as in the model); read
    // the row's values with RowValue.
    void SetCellStyleHook(DBGridModel::CellStyleHook hook);
    QVariant RowValue(int row, const QString &fieldName) const { return m_model->RowValue(row, fieldName); }

    // The question before Ctrl+Delete deletes, with the ConfirmDelete option; true deletes.
    // Unset: a yes/no box.
    std::function<bool()> OnConfirmDelete;

    DBGridModel *GridModel() const { return m_model; }

signals:
    void TitleClick(int column, const QString &fieldName);
    void DblClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void updateGeometries() override;

public:
    // No search by typing: it would read every row of the table through the model.
    void keyboardSearch(const QString &search) override;
protected:

private:
    void followCursor(int row);
    bool moveToRow(int row, int column);
    void applyColumnLayout();
    // Widths a column needs: its title with room for the sort indicator; the widest value a
    // number column holds in the table (0 when that is not known without reading it).
    int titleWidth(int column) const;
    int numberWidth(int column) const;
    // A last column without a width of its own takes the room the others leave, so that the
    // columns end at the grid's edge and a scroll bar shows only when they do not fit.
    void fitLastColumn();
    // The title of the column the table is ordered by carries the sort indicator.
    void showSortIndicator();
    void focusChangedSomewhere(QWidget *old, QWidget *now);
    bool isOurs(QWidget *w) const;
    bool canModify() const;
    void deleteRecord();
    int visibleRows() const;

    DBGridModel *m_model;
    DBGridDelegate *m_delegate;
    Options m_options;
    bool m_following = false;
    bool m_settingIndicator = false;
    int m_fill = -1;          // the last column, when it takes the room left
    int m_fillNeed = 0;       // and the width it needs whatever room is left
    bool m_fitting = false;
    int m_column = 0;
    QList<int> m_widths;   // column widths kept over a new layout of the rows      // the selected column, kept while the view has no current cell
    QMetaObject::Connection m_focusConn;
    // The number widths found, valid while the table and its ChangeCount() are these: a
    // search or a sort lays the rows out anew but holds no other values.
    mutable QHash<int, int> m_numberWidths;
    mutable const Table *m_numberTable = nullptr;
    mutable qint64 m_numberChanges = -1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DBGrid::Options)
