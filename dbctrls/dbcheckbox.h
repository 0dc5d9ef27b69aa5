#pragma once
// A check box bound to a field of a data source. On a boolean field it shows the field's
// value; on a text field it is checked when the text is one of ValueChecked's texts and
// unchecked when it is one of ValueUnchecked's (texts separated by ';', the first is the one
// written). A click puts the record into edit state and writes the new value at once; a
// record that cannot be edited keeps the box as it was.
#include <QCheckBox>

#include "fielddatalink.h"

class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);

    void SetDataSource(DataSource *source) { m_link.SetDataSource(source); }
    DataSource *Source() const { return m_link.Source(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    QString DataField() const { return m_link.FieldName(); }
    Field *GetField() const { return m_link.GetField(); }

    QString ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString &texts);
    QString ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString &texts);

    bool DBReadOnly() const { return m_readOnly; }
    void SetDBReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // An empty field or an unknown text shows the third state instead of unchecked.
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool allow);

protected:
    void nextCheckState() override;

private:
    void reload();
    Qt::CheckState stateOfField() const;

    FieldDataLink m_link;
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_readOnly = false;
    bool m_allowGrayed = false;
};
