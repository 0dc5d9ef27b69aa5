#pragma once
// A lookup list bound to a field of a data source: the field holds a key of another table
// (the list source), the box shows the list field of the record with that key, and the
// drop-down list shows the list source's records in its list columns. Opening the list
// moves the list table to the record whose key field equals the stored value; picking a
// record moves the list table there and stores its key in the field (putting the record
// into edit state first); CloseUp follows every closing of the list, picked or not.
//
// The open list is as wide as its longest entries (within the screen), so that names are
// read whole. Typing letters in the box opens the list; in the open list they move it to the
// first entry whose shown text starts with the letters typed so far (without regard to case);
// a pause starts a new search, Backspace takes the last letter back.
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include "fielddatalink.h"

class DBGrid;
class QFrame;

class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    ~DBLookupComboBox() override;

    void SetDataSource(DataSource *source) { m_link.SetDataSource(source); }
    DataSource *Source() const { return m_link.Source(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    QString DataField() const { return m_link.FieldName(); }
    Field *GetField() const { return m_link.GetField(); }

    void SetListSource(DataSource *source);
    DataSource *ListSource() const { return m_listSource; }
    void SetKeyField(const QString &name);
    QString KeyField() const { return m_keyField; }
    // Field names separated by ';'; the first is the one the box shows. Empty: the key field.
    void SetListField(const QString &names);
    QString ListField() const { return m_listField; }
    QStringList ListColumns() const;

    // Width of the open list in pixels; 0: as wide as the box.
    int DropDownWidth() const { return m_dropDownWidth; }
    void SetDropDownWidth(int width) { m_dropDownWidth = width; }
    int DropDownRows() const { return m_dropDownRows; }
    void SetDropDownRows(int rows) { m_dropDownRows = qMax(1, rows); }

    bool DBReadOnly() const { return m_readOnly; }
    void SetDBReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The stored value, and the text the box shows for it.
    QVariant KeyValue() const;
    QString DisplayValue() const { return itemText(0); }

    void DropDown();
    // Closes the list; accept stores the list table's current record.
    void CloseList(bool accept);
    bool ListVisible() const;
    // The open list, while it is open.
    DBGrid *ListGrid() const { return m_grid; }

    void showPopup() override;
    void hidePopup() override;

    // The letters the open list was last searched for.
    QString SearchText() const { return m_typed; }

signals:
    void CloseUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reload();
    // Column widths of the open list for its longest entries; the list's width for them.
    int layoutListColumns();
    // A key typed into the open list that searches it; false for other keys.
    bool searchKey(const QKeyEvent *key);

    FieldDataLink m_link;
    QPointer<DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    int m_dropDownWidth = 0;
    int m_dropDownRows = 7;
    bool m_readOnly = false;
    QFrame *m_popup = nullptr;
    DBGrid *m_grid = nullptr;
    bool m_closing = false;
    QString m_typed;
    QElapsedTimer m_typedAt;
};
