#pragma once
// A one-line field bound to a field of a data source. It shows the field's display text, or
// its edit text while it has the focus; the first key that changes the text puts the record
// into edit state (a key the record cannot take is refused); a text field takes as many
// characters as its size; the text is written into the field when the focus leaves and
// before the record is posted. Esc gives back the field's value.
#include <QLineEdit>

#include "fielddatalink.h"

class FieldLengthValidator;

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

    void SetDataSource(DataSource *source) { m_link.SetDataSource(source); }
    DataSource *Source() const { return m_link.Source(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    QString DataField() const { return m_link.FieldName(); }
    Field *GetField() const { return m_link.GetField(); }

    // Read-only: shows the field, never writes it.
    bool DBReadOnly() const { return m_readOnly; }
    void SetDBReadOnly(bool readOnly);

    // Writes the text into the field when it was changed; false when the field refused it.
    bool UpdateRecord();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void reload();
    void onTextEdited();

    FieldDataLink m_link;
    FieldLengthValidator *m_limit;   // the field's size in characters
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_loading = false;
};
