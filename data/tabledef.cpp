#include "tabledef.h"

int TableDef::fieldIndex(const QString &name) const
{
    // Asked for every painted cell: the length sorts out most names before the comparison.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.size() == name.size() && fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const FieldDef *TableDef::field(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &fields[i];
}

const LinkedFieldDef *TableDef::linkedField(const QString &name) const
{
    for (const LinkedFieldDef &l : linkedFields)
        if (l.field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}
