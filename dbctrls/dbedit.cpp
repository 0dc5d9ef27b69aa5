#include "dbedit.h"

#include "boundkeys.h"
#include "field.h"
#include "fieldlengthvalidator.h"

#include <QApplication>
#include <QKeyEvent>

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), m_limit(new FieldLengthValidator(this))
{
    connect(&m_link, &FieldDataLink::Reload, this, &DBEdit::reload);
    connect(&m_link, &FieldDataLink::WriteNow, this, [this] { UpdateRecord(); });
    connect(&m_link, &FieldDataLink::StateChanged, this, &DBEdit::reload);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    reload();
}

void DBEdit::SetDBReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setReadOnly(readOnly);
}

void DBEdit::reload()
{
    // The user's unwritten input stays while the record it belongs to stays.
    if (m_modified && m_link.Editing())
        return;
    Field *f = m_link.GetField();
    const bool active = m_link.Active();
    QString text;
    if (active)
        text = hasFocus() ? f->Text() : f->DisplayText();
    m_limit->SetLimit(active && f->DataType() == FieldType::String && f->Size() > 0 ? f->Size() : 0);
    m_loading = true;
    // This puts the cursor at the end and drops the selection even when nothing changes; the
    // first key of an edit on demand redraws the field and must still land where the user
    // put the cursor.
    if (text != this->text())
        setText(text);
    m_loading = false;
    m_modified = false;
}

void DBEdit::onTextEdited()
{
    if (m_loading)
        return;
    // Input that did not come through a key (the context menu's paste): edit on demand now.
    if (!m_link.Editing()) {
        const QString typed = text();
        m_modified = false;
        if (m_readOnly || !m_link.Edit()) {
            reload();
            return;
        }
        m_loading = true;
        setText(typed);
        m_loading = false;
    }
    m_modified = true;
}

bool DBEdit::UpdateRecord()
{
    if (!m_modified || m_readOnly)
        return true;
    const QString typed = text();
    const bool ok = m_link.Write([&](Field &f) { return f.SetAsString(typed); });
    if (ok) {
        m_modified = false;
        reload();
    }
    return ok;
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_modified) {
        m_modified = false;
        reload();
        selectAll();
        event->accept();
        return;
    }
    if (IsTextChangingKey(event) && !m_link.Editing()) {
        if (m_readOnly || !m_link.Edit()) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    // The edit text first, so that the line's own focus handling (Tab selects all, a click
    // places the cursor) acts on the text that is then edited.
    if (!m_modified)
        reload();
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!UpdateRecord()) {
        // Refused input keeps the focus, so that it can be put right.
        setFocus();
        selectAll();
        return;
    }
    reload();
}
