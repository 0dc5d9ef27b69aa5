#pragma once
// What a single-field bound control (edit, memo, check box, lookup combo) shares: the data
// source and field name it is bound to, the field looked up on demand, edit on demand, and
// one signal when the control should show the field anew and one when it should write its
// pending input (before the record is posted).
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "datasource.h"
#include "table.h"

class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject *parent = nullptr);

    void SetDataSource(DataSource *source);
    DataSource *Source() const { return m_source; }
    Table *DataSet() const { return m_source ? m_source->DataSet() : nullptr; }

    void SetFieldName(const QString &name);
    QString FieldName() const { return m_fieldName; }
    // The bound field; nullptr while there is no source, table or field of that name.
    Field *GetField() const;

    bool Active() const;      // the table is open and the field exists
    bool Editing() const;     // the table is in edit or insert state
    // Whether the control may write into the field at all (open, not read-only).
    bool CanModify() const;
    // Edit on demand: true when the record can take the control's input now.
    bool Edit();

    // The control writes its input; false when the field refused it (reported already).
    bool Write(const std::function<bool(Field &)> &write);

signals:
    // Show the field's value anew (another record, a change of the field, open or close).
    void Reload();
    // Write pending input now (the record is about to be posted).
    void WriteNow();
    void StateChanged();

private:
    QPointer<DataSource> m_source;
    QString m_fieldName;
};
