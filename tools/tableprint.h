#pragma once
// The printed listing of a table through the line print job: the visible fields under a bold
// column heading, one line per record, the heading again on every new page.
#include <QString>

class Table;

// Chooses the printer (nothing is printed when the user cancels, false then) and prints the
// table from its first record to its end under the company name and `title`. The table is
// left at its end. A table that cannot be read to its end is reported, and the printout is
// thrown away (a PDF file of it removed); false then.
bool PrintTable(Table &table, const QString &title);

// Makes Ctrl+P in a table window (TableKeyCommand) print its table with the table name as
// title. Run once at start.
void InstallTablePrintKey();
