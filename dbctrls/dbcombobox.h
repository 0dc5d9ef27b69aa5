#pragma once
// A combo box bound to a text field: the field's text in an editable line, with a list of
// texts to pick from (the window fills it). Typing or picking puts the record into edit
// state first; a pick is written at once, typed text when the focus leaves and before the
// record is posted.
#include <QComboBox>

#include "fielddatalink.h"

class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    void SetDataSource(DataSource *source) { m_link.SetDataSource(source); }
    DataSource *Source() const { return m_link.Source(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    QString DataField() const { return m_link.FieldName(); }
    Field *GetField() const { return m_link.GetField(); }

    bool DBReadOnly() const { return m_readOnly; }
    void SetDBReadOnly(bool readOnly) { m_readOnly = readOnly; }

    bool UpdateRecord();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void reload();
    void picked(int index);

    FieldDataLink m_link;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_loading = false;
};
