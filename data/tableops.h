#pragma once
// The guarded table operations. Each catches the table's failure, reports it through
// DatabaseErrorText (the database error window and the log), and returns false, so that the caller can
// simply stop. An event handler's silent abort stays silent: the operation returns false
// without a report.
//
// Also the two confirmations of the table rules and the function-key commands of the table
// windows. Pieces that later parts of the program provide (the alias dialog, the session
// that knows the aliases, the print key, the auto-close countdown) are hooks: until one is set,
// its part does nothing and says so by its result.
#include "dataflags.h"
#include "databaseerror.h"

#include <QString>
#include <Qt>
#include <functional>

class Table;

bool TableOpen(Table &table);
void TableClose(Table &table);
bool TableEdit(Table &table);
bool TablePost(Table &table);
bool TableInsert(Table &table);
bool TableFirst(Table &table);
bool TableFilter(Table &table, const QString &filter);
void TableSetIndex(Table &table, const QString &name);

struct IndexOptions {
    bool unique = false;
    bool descending = false;
    bool caseInsensitive = false;
};
// fields: field names joined by ';'.
void TableAddIndex(Table &table, const QString &name, const QString &fields,
                   IndexOptions options = IndexOptions());

// "Koble til database": runs the alias dialog; when it closes with OK, moves the table to the
// alias in Database_SistBrukt and opens it there. True when the table is open on that alias.
bool TableChangeAlias(Table &table);

// True when a delete may go ahead: at once when Bekreft_Slett is "Nei", otherwise the user's
// answer to "slette denne posten ?".
bool ConfirmDelete();
// True when a freshly filled new record is to be posted at once (LagreNyPost is not "Nei").
bool ConfirmSaveNew();

// The function keys of a table window (key: a Qt::Key; the modifiers must match exactly).
// Ctrl+F8 writes the table's HTML page and opens it; an action set for a key below takes its
// place (the program sets Shift+F1 to the table information window, datawindows.h).
void TableKeyCommand(Table &table, int key, Qt::KeyboardModifiers modifiers);

// --- Hooks -----------------------------------------------------------------------------------

// Shows the database alias dialog modally; true when it closed with OK (it has then stored
// the chosen alias in Database_SistBrukt). Without it TableChangeAlias returns false.
void SetAliasDialogHook(std::function<bool()> dialog);

// Gives a table the connection of its alias (its database name) just before TableOpen opens
// it; false when the session does not know the alias. Without it a table opens on the
// connection it has.
void SetSessionHook(std::function<bool(Table &)> connect);

// The action of a key of TableKeyCommand that another part of the program provides:
// Ctrl+P (print), Ctrl+F8 (HTML export), Ctrl+F11 (open all tables), Shift+F1 (table
// information). An empty action removes it.
using TableKeyAction = std::function<void(Table &)>;
void SetTableKeyAction(Qt::KeyboardModifiers modifiers, int key, TableKeyAction action);

// Restarts the auto-close countdown; run after every key of TableKeyCommand.
void SetAutoTimerHook(std::function<void()> restart);
