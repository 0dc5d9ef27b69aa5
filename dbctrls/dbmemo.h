#pragma once
// A multi-line text bound to a (memo) field of a data source; edits, writes and gives back
// its text as DBEdit does. Tab moves the focus on, as in the other fields of a form.
#include <QPlainTextEdit>

#include "fielddatalink.h"

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

    void SetDataSource(DataSource *source) { m_link.SetDataSource(source); }
    DataSource *Source() const { return m_link.Source(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    QString DataField() const { return m_link.FieldName(); }
    Field *GetField() const { return m_link.GetField(); }

    bool DBReadOnly() const { return m_readOnly; }
    void SetDBReadOnly(bool readOnly);

    bool UpdateRecord();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void reload();

    FieldDataLink m_link;
    bool m_readOnly = false;
};
