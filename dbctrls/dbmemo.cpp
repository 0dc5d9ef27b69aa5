/*
 * Shows the bound field's text and writes edits back through the data link. The first changing
 * key, paste or drop puts the record into edit state; UpdateRecord then stores the text on leaving
 * the memo or before the record is posted. The document's modified flag marks input not yet
 * written.
 */
#include "dbmemo.h"

#include "boundkeys.h"
#include "field.h"

#include <QApplication>
#include <QKeyEvent>

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(&m_link, &FieldDataLink::Reload, this, &DBMemo::reload);
    connect(&m_link, &FieldDataLink::StateChanged, this, &DBMemo::reload);
    connect(&m_link, &FieldDataLink::WriteNow, this, [this] { UpdateRecord(); });
    reload();
}

void DBMemo::SetDBReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setReadOnly(readOnly);
}

void DBMemo::reload()
{
    // Typed text survives a reload only while the record is being edited; once that state ends,
    // the field's value replaces it.
    if (document()->isModified() && m_link.Editing())
        return;
    Field *f = m_link.GetField();
    const QString text = m_link.Active() ? f->AsString() : QString();
    // Setting equal text again would still reset the cursor and the undo history.
    if (text != toPlainText())
        setPlainText(text);
    document()->setModified(false);
}

bool DBMemo::UpdateRecord()
{
    if (!document()->isModified() || m_readOnly)
        return true;
    const QString typed = toPlainText();
    const bool ok = m_link.Write([&](Field &f) { return f.SetAsString(typed); });
    if (ok) {
        document()->setModified(false);
        // Shows what the field made of the text, which may differ from what was typed.
        reload();
    }
    return ok;
}

void DBMemo::keyPressEvent(QKeyEvent *event)
{
    // Escape drops only the unwritten text; with nothing modified it falls through to the base
    // class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && document()->isModified()) {
        document()->setModified(false);
        reload();
        event->accept();
        return;
    }
    const bool changes = IsTextChangingKey(event) || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (changes && !m_link.Editing() && (m_readOnly || !m_link.Edit())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData *source)
{
    // Paste from the context menu and drops never pass keyPressEvent, so edit state is requested
    // here too.
    if (!m_link.Editing() && (m_readOnly || !m_link.Edit()))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Switching windows or opening a popup is not leaving the memo, so the input stays pending.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    UpdateRecord();
}
