#pragma once
// Keeps the bound controls of a table still while it is walked record by record: they hear
// of no move until the object goes, and then of the record the walk ended on.
#include "table.h"

class FrozenControls {
public:
    explicit FrozenControls(Table &table) : m_table(table) { m_table.DisableControls(); }
    ~FrozenControls() { m_table.EnableControls(); }
    FrozenControls(const FrozenControls &) = delete;
    FrozenControls &operator=(const FrozenControls &) = delete;

private:
    Table &m_table;
};
