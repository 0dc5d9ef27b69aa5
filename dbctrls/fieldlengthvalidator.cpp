#include "fieldlengthvalidator.h"

#include "textlength.h"

#include <QApplication>
#include <QLineEdit>

FieldLengthValidator::FieldLengthValidator(QLineEdit *edit) : QValidator(edit), m_edit(edit)
{
    // Qt's own limit stays out of the way: at most two units a character.
    edit->setMaxLength(32767);
    edit->setValidator(this);
    m_last = edit->text();
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_last = text; });
}

int FieldLengthValidator::LimitOf(const QLineEdit *edit)
{
    const auto *v = edit ? qobject_cast<const FieldLengthValidator *>(edit->validator()) : nullptr;
    return v ? v->Limit() : 0;
}

FieldLengthValidator *FieldLengthValidator::On(QLineEdit *edit)
{
    if (auto *v = qobject_cast<FieldLengthValidator *>(const_cast<QValidator *>(edit->validator())))
        return v;
    return new FieldLengthValidator(edit);
}

QValidator::State FieldLengthValidator::validate(QString &input, int &pos) const
{
    if (m_limit <= 0)
        return Acceptable;
    qsizetype excess = CodePointCount(input) - m_limit;
    if (excess <= 0)
        return Acceptable;
    QApplication::beep();
    // What was typed or pasted ends at the cursor: its last characters go, whole ones.
    qsizetype from = qBound(qsizetype(0), qsizetype(pos), input.size());
    const qsizetype to = from;
    for (; excess > 0 && from > 0; --excess)
        from -= from >= 2 && input[from - 1].isLowSurrogate() && input[from - 2].isHighSurrogate() ? 2 : 1;
    QString cut = input;
    cut.remove(from, to - from);
    // Nothing of it fits: the change is refused, and the edit keeps its undo steps.
    if (cut == m_last)
        return Invalid;
    // Still too long (a text that came from elsewhere): it keeps its first characters.
    if (excess > 0)
        cut.truncate(CodePointPrefixSize(cut, m_limit));
    input = cut;
    pos = int(qMin<qsizetype>(from, input.size()));
    return Acceptable;
}
