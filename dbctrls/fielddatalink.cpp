/*
 * Connects one control to one field by name and turns the data source's signals into Reload,
 * StateChanged and WriteNow. The field is looked up at each use, never stored, so a closed table
 * or changed name leaves no stale pointer. Write goes through Edit, which goes through CanModify,
 * before the control's function touches the field.
 */
#include "fielddatalink.h"

#include "boundcontrols.h"
#include "field.h"

FieldDataLink::FieldDataLink(QObject *parent) : QObject(parent)
{
}

void FieldDataLink::SetDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    // Without this the old source would keep driving the control.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::DataChange, this, [this](Field *f) {
            // A null field means the whole record changed; other fields' changes are ignored.
            if (!f || f == GetField())
                emit Reload();
        });
        connect(source, &DataSource::StateChange, this, [this] {
            emit StateChanged();
        });
        connect(source, &DataSource::UpdateData, this, &FieldDataLink::WriteNow);
        // QPointer is already null when destroyed is emitted, so the control finds no source and
        // can empty itself.
        connect(source, &QObject::destroyed, this, [this] {
            emit StateChanged();
            emit Reload();
        });
    }
    emit StateChanged();
    emit Reload();
}

void FieldDataLink::SetFieldName(const QString &name)
{
    m_fieldName = name;
    emit StateChanged();
    emit Reload();
}

Field *FieldDataLink::GetField() const
{
    Table *t = DataSet();
    return t && !m_fieldName.isEmpty() ? t->FindField(m_fieldName) : nullptr;
}

bool FieldDataLink::Active() const
{
    Table *t = DataSet();
    return t && t->Active() && GetField();
}

bool FieldDataLink::Editing() const
{
    Table *t = DataSet();
    return t && (t->State() == TableState::Edit || t->State() == TableState::Insert);
}

bool FieldDataLink::CanModify() const
{
    Table *t = DataSet();
    Field *f = GetField();
    // Calculated and auto-increment fields get their values elsewhere, so input is refused even in
    // an open, writable table.
    return t && t->Active() && f && !t->ReadOnly() && !f->ReadOnly() && !f->Calculated()
        && f->DataType() != FieldType::AutoInc;
}

bool FieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (Editing())
        return true;
    Table *t = DataSet();
    if (!m_source->Edit()) {
        // With AutoEdit off, refusing to start an edit is expected, so it is not reported.
        if (m_source->AutoEdit())
            ReportTableFailure(*t, QStringLiteral("Kan ikke redigere denne posten"));
        return false;
    }
    return true;
}

bool FieldDataLink::Write(const std::function<bool(Field &)> &write)
{
    Field *f = GetField();
    Table *t = DataSet();
    // Edit state must be reached first; a refusal there ends the write before the function runs.
    if (!f || !t || !Edit())
        return false;
    if (!write(*f))
        return ReportTableFailure(*t, t->LastError().message);
    return true;
}
