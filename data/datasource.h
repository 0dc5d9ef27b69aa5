#pragma once
// Connects bound controls (and detail tables) to a table: tells them when the cursor moves,
// when the record's data or a field changes, when the state changes and when the set or
// order of records changes; asks them to write pending input before a post; and puts a
// browsing record into edit state when a control starts writing into it.
#include <QObject>
#include <QPointer>

class Field;
class Table;
enum class TableState;

Q_DECLARE_OPAQUE_POINTER(Field *)
Q_DECLARE_METATYPE(Field *)

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(Table *table, QObject *parent = nullptr);
    ~DataSource() override;

    Table *DataSet() const { return m_table; }
    void SetDataSet(Table *table);

    // A disabled source tells its controls nothing; enabling it again refreshes them.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }

    TableState State() const;

    // Edit on demand: a control about to write into the record calls this. True when the
    // table is in edit or insert state afterwards (a browsing record is put into edit state
    // when AutoEdit is on).
    bool Edit();

signals:
    void StateChange();
    // field is nullptr when the whole record changed (moved, reloaded, posted).
    void DataChange(Field *field);
    void RecordMoved();
    // The records or their order changed: open, close, filter, index, refresh, insert, delete.
    void LayoutChange();
    // Before a post: controls write their pending text into the fields.
    void UpdateData();

private:
    friend class Table;
    QPointer<Table> m_table;
    bool m_enabled = true;
    bool m_autoEdit = true;
};
