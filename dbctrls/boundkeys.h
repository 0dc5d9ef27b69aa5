#pragma once
// Which keys change the text of an edit control: the ones that must put the record into
// edit state before they act.
#include <QKeyEvent>

inline bool IsTextChangingKey(const QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo)
        || e->matches(QKeySequence::Redo) || e->matches(QKeySequence::DeleteEndOfWord)
        || e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfLine))
        return true;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString t = e->text();
    if (t.isEmpty())
        return false;
    // An emoji's key sends both halves of its surrogate pair.
    if (t.size() > 1 && t.at(0).isHighSurrogate() && t.at(1).isLowSurrogate())
        return QChar::isPrint(QChar::surrogateToUcs4(t.at(0), t.at(1)));
    return t.at(0).isPrint() || t.at(0) == QLatin1Char('\t');
}
