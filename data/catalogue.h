#pragma once
// The table catalogue of the shared database: every table of the suite with its layout, indexes,
// master link, settings group and handlers, built once from catalogue.def.
#include "tabledef.h"

// All tables in catalogue order.
const QList<TableDef> &TableCatalogue();

// The table whose component is named component ("ReklamasjonTable"), or null.
const TableDef *FindTableDef(const QString &component);

// The table stored under tableName ("reklamasjon"), without regard to case, or null.
const TableDef *FindTableDefByName(const QString &tableName);

// Tables whose settings group is group ("Salg", "Varer", ...), in catalogue order.
QList<const TableDef *> TablesOfGroup(const QString &group);

// This program's own tables beside the suite's (owntables.def): not opened as components.
const QList<TableDef> &OwnTableCatalogue();
const TableDef *FindOwnTableDef(const QString &component);
