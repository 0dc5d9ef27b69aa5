/*
 * Shows a field as a check state and writes clicks back to it. The link's signals and the setters
 * here end in reload, which takes the state from stateOfField. A click runs nextCheckState, which
 * writes the field and reloads, so the box follows the field and not Qt's own toggle.
 */
#include "dbcheckbox.h"

#include "field.h"

DBCheckBox::DBCheckBox(QWidget *parent) : QCheckBox(parent)
{
    connect(&m_link, &FieldDataLink::Reload, this, &DBCheckBox::reload);
    connect(&m_link, &FieldDataLink::StateChanged, this, &DBCheckBox::reload);
    reload();
}

void DBCheckBox::SetValueChecked(const QString &texts)
{
    m_valueChecked = texts;
    reload();
}

void DBCheckBox::SetValueUnchecked(const QString &texts)
{
    m_valueUnchecked = texts;
    reload();
}

void DBCheckBox::SetAllowGrayed(bool allow)
{
    m_allowGrayed = allow;
    setTristate(allow);
    reload();
}

Qt::CheckState DBCheckBox::stateOfField() const
{
    const Field *f = m_link.GetField();
    const Qt::CheckState unknown = m_allowGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
    // Active() is tested first, so f is not dereferenced while the link is inactive.
    if (!m_link.Active() || f->IsNull())
        return unknown;
    if (f->DataType() == FieldType::Boolean)
        return f->AsBoolean() ? Qt::Checked : Qt::Unchecked;
    const QString text = f->Text();
    // Whole texts are compared, ignoring case: with "Ja;J", the text "j" matches but "Jan" does
    // not.
    auto isOneOf = [&](const QString &texts) {
        for (const QString &t : texts.split(QLatin1Char(';')))
            if (t.compare(text, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (isOneOf(m_valueChecked))
        return Qt::Checked;
    if (isOneOf(m_valueUnchecked))
        return Qt::Unchecked;
    return unknown;
}

void DBCheckBox::reload()
{
    setCheckState(stateOfField());
}

void DBCheckBox::nextCheckState()
{
    if (m_readOnly || !m_link.Edit())
        return;
    // A grayed box counts as not checked, so a click on it checks it.
    const bool check = checkState() != Qt::Checked;
    Field *f = m_link.GetField();
    const bool ok = m_link.Write([&](Field &field) {
        if (field.DataType() == FieldType::Boolean)
            return field.SetAsBoolean(check);
        return field.SetAsString((check ? m_valueChecked : m_valueUnchecked).section(QLatin1Char(';'), 0, 0));
    });
    Q_UNUSED(f);
    Q_UNUSED(ok);
    reload();
}
