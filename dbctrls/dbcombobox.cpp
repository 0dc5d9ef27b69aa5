/*
 * Keeps an editable combo box and a field in step. The link's signals lead to reload, which copies
 * the field's text into the box unless unwritten input is pending. Typing sets m_modified, and
 * UpdateRecord writes the text when the focus leaves or the link signals WriteNow; a pick uses the
 * same write at once. m_loading marks changes made by reload, so that they are not taken for
 * input.
 */
#include "dbcombobox.h"

#include "boundkeys.h"
#include "field.h"
#include "fieldlengthvalidator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(&m_link, &FieldDataLink::Reload, this, &DBComboBox::reload);
    connect(&m_link, &FieldDataLink::StateChanged, this, &DBComboBox::reload);
    connect(&m_link, &FieldDataLink::WriteNow, this, [this] { UpdateRecord(); });
    connect(this, &QComboBox::activated, this, &DBComboBox::picked);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_loading)
            m_modified = true;
    });
    reload();
}

void DBComboBox::reload()
{
    // A redraw during an edit must not wipe typed text; outside edit state the pending input is
    // dropped.
    if (m_modified && m_link.Editing())
        return;
    const QString text = m_link.Active() ? m_link.GetField()->AsString() : QString();
    m_loading = true;
    // Each of these puts the cursor at the end and drops the selection even when nothing
    // changes; the first key of an edit on demand redraws the box and must still land where
    // the user put the cursor.
    const Field *f = m_link.GetField();
    FieldLengthValidator::On(lineEdit())->SetLimit(f && f->DataType() == FieldType::String && f->Size() > 0 ? f->Size() : 0);
    // The text need not be one of the items.
    if (const int index = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive); index != currentIndex())
        setCurrentIndex(index);
    if (text != currentText())
        setEditText(text);
    m_loading = false;
    m_modified = false;
}

void DBComboBox::picked(int index)
{
    if (m_loading || index < 0)
        return;
    // Taken before Edit(), since a state change runs reload, which can put the field's old text
    // back in the box.
    const QString text = itemText(index);
    if (m_readOnly || !m_link.Edit()) {
        reload();
        return;
    }
    m_modified = true;
    setEditText(text);
    UpdateRecord();
}

// True also when there is nothing to write; after a refusal m_modified stays set, so the next call
// tries again.
bool DBComboBox::UpdateRecord()
{
    if (!m_modified || m_readOnly)
        return true;
    const QString typed = currentText();
    const bool ok = m_link.Write([&](Field &f) { return f.SetAsString(typed); });
    if (ok) {
        m_modified = false;
        reload();
    }
    return ok;
}

void DBComboBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_modified) {
        // Cleared first, otherwise reload would return early during an edit and keep the typed
        // text.
        m_modified = false;
        reload();
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    // These keys can change the choice without typing, so they too need edit state first.
    const bool picks = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down
        || event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    if ((IsTextChangingKey(event) || picks) && !m_link.Editing() && (m_readOnly || !m_link.Edit())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!UpdateRecord()) {
        setFocus();
        lineEdit()->selectAll();
    }
}
