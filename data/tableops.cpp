#include "tableops.h"

#include "dialogs.h"
#include "errortexts.h"
#include "log.h"
#include "settings.h"
#include "datasource.h"
#include "dbengine.h"
#include "table.h"
#include "tableexport.h"
#include "tinfodialog.h"

#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QMessageBox>
#include <QPair>
#include <QSet>

namespace {

std::function<bool()> g_aliasDialog;
std::function<bool(Table &)> g_session;
std::function<void()> g_autoTimer;

using KeyId = QPair<int, int>; // modifiers, key
QHash<KeyId, TableKeyAction> &keyActions()
{
    static QHash<KeyId, TableKeyAction> actions;
    return actions;
}

constexpr Qt::KeyboardModifiers ModifierMask =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The table's own code where the error window has a text for it in its status bar (system
// errors, record rules such as 9729 "Key violation"); otherwise 0 with the operation's text.
int reportedCode(const DbError &error)
{
    const int code = error.code;
    if ((code >= 1 && code <= 216) || (code >= 9729 && code <= 9740))
        return code;
    return 0;
}

// Reports a failed step unless a handler stopped it silently; always false.
bool fail(Table &table, const QString &message)
{
    if (table.LastError().aborted)
        return false;
    // Another desk changed or deleted the record since it was read: say so, or the user
    // cannot tell why the change is refused (and that the other desk's change is kept).
    if (table.LastError().code == DbErrorCode::RecordChanged)
        DatabaseErrorText(DbErrorCode::RecordChanged, message,
                          table.TableName() + QStringLiteral(": ") + table.LastError().message);
    else if (table.DatabaseReadOnly())
        DatabaseErrorText(reportedCode(table.LastError()), message,
                          table.TableName() + QStringLiteral(": ") + table.LastError().message);
    else
        DatabaseErrorText(reportedCode(table.LastError()), message, table.TableName());
    return false;
}

bool pending(const Table &table)
{
    return table.State() == TableState::Edit || table.State() == TableState::Insert;
}

// Shows the hourglass for the lifetime of the object unless it was showing already.
class Hourglass {
public:
    Hourglass()
    {
        const QCursor *c = QApplication::overrideCursor();
        m_already = c && c->shape() == Qt::WaitCursor;
        if (!m_already)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Hourglass() { restore(); }
    void restore()
    {
        if (!m_already && !m_restored)
            QApplication::restoreOverrideCursor();
        m_restored = true;
    }

private:
    bool m_already = false;
    bool m_restored = false;
};

// Ctrl+F8: the table as an HTML page in the browser; a file that cannot be written is
// reported here, since the export itself shows nothing (a table it cannot read it reports
// itself).
void exportHtml(Table &table)
{
    QString error;
    if (ExportTableHtml(table, table.TableName(), &error) || error.isEmpty())
        return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("FEIL"), error, QMessageBox::Ok);
    box.exec();
}

// A database that may only be read is shown as it is; the user hears once per database that
// nothing in it can be changed, instead of learning it from the first refused change.
void tellReadOnlyOnce(Table &table)
{
    static QSet<QString> told;
    const QString where = table.Engine()->databaseName();
    if (told.contains(where))
        return;
    told.insert(where);
    WriteLog(QStringLiteral("ADVARSEL: Databasen ") + table.DatabaseName() + QStringLiteral(" er skrivebeskyttet (")
             + where + QStringLiteral("); den kan leses, men ikke endres"));
    ShowMessageWindow(QStringLiteral("Databasen er skrivebeskyttet"),
                      QStringLiteral("Registeret i ") + table.DatabaseName()
                          + QStringLiteral(" vises, men ingenting kan lagres eller endres."),
                      where, MsgInformation);
}

} // namespace

bool TableOpen(Table &table)
{
    if (ProgramEnding())
        return false;
    if (table.Active())
        TableClose(table);
    if (table.DatabaseName().isEmpty()) {
        const QString alias = ReadNetAlias();
        table.SetDatabaseName(alias.isEmpty() ? QStringLiteral("Verkstua") : alias);
    }
    const QString alias = table.DatabaseName();
    // Whether the session knows the alias: the session hook says so, or else the table has a
    // connection that is open.
    const bool known = g_session ? g_session(table) : table.Engine() && table.Engine()->isOpen();
    if (known && table.Open()) {
        WriteLog(QStringLiteral("DB: ") + alias + QStringLiteral(":") + table.TableName()
                 + QStringLiteral(" åpnes av ") + CurrentUserName());
        if (table.DatabaseReadOnly())
            tellReadOnlyOnce(table);
        return true;
    }
    if (known && table.LastError().aborted)
        return false;
    if (OpeningAllTables()) {
        WriteLog(QStringLiteral("FEIL UNDER ÅPNING AV TABELL! DB: ") + alias + QStringLiteral(":")
                 + table.TableName());
    } else if (known) {
        DatabaseErrorText(4100, table.TableName(), QStringLiteral("Alias:") + alias);
    } else {
        DatabaseErrorText(4101, alias, QString());
    }
    return false;
}

void TableClose(Table &table)
{
    if (!table.Active())
        return;
    table.Close();
    if (table.Active()) {
        DatabaseErrorText(0, QStringLiteral("Feil under lukking av tabellen"), table.TableName());
        return;
    }
    WriteLog(QStringLiteral("DB: ") + table.DatabaseName() + QStringLiteral(":") + table.TableName()
             + QStringLiteral(" lukkes av ") + CurrentUserName());
}

bool TableEdit(Table &table)
{
    // A record being inserted is already being edited.
    if (pending(table))
        return true;
    if (table.Edit() && pending(table))
        return true;
    return fail(table, QStringLiteral("Kan ikke redigere denne posten"));
}

bool TablePost(Table &table)
{
    if (table.State() == TableState::Browse)
        return true;
    if (table.Post() && table.State() == TableState::Browse)
        return true;
    return fail(table, QStringLiteral("Kan ikke lagre denne posten"));
}

bool TableInsert(Table &table)
{
    if (!table.Active() && !TableOpen(table))
        return false;
    if (table.ReadOnly()) {
        DatabaseErrorText(0, QStringLiteral("Kan ikke sette inn ny post i skrivebeskyttet tabell"),
                          table.TableName());
        return false;
    }
    if (pending(table))
        return true;
    // The new-record rules may post the record at once and edit it again: either state counts.
    if (table.Insert() && pending(table))
        return true;
    return fail(table, QStringLiteral("Kan ikke sette inn ny post"));
}

bool TableFirst(Table &table)
{
    if (!table.Active() && !TableOpen(table))
        return false;
    if (table.First())
        return true;
    return fail(table, QStringLiteral("Kan ikke gå til start av tabell"));
}

bool TableFilter(Table &table, const QString &filter)
{
    if (!table.Active() && !TableOpen(table))
        return false;
    if (filter.isEmpty())
        return false;
    if (!table.Filtered() && table.IsEmpty())
        return false;
    if (table.Filtered() && table.Filter() == filter)
        return true;
    Hourglass hourglass;
    if (table.SetFiltered(false) && table.SetFilter(filter) && table.SetFiltered(true))
        return true;
    hourglass.restore();
    return fail(table, QStringLiteral("Ingenting å filtrere"));
}

void TableSetIndex(Table &table, const QString &name)
{
    if (!table.Active())
        return;
    if (table.SetIndexName(name))
        return;
    TableAddIndex(table, name, name, IndexOptions());
    if (table.Active())
        table.SetIndexName(name);
}

void TableAddIndex(Table &table, const QString &name, const QString &fields, IndexOptions options)
{
    if (!table.Active())
        return;
    const bool wasExclusive = table.Exclusive();
    // Reopening runs the table's open events, which may move the cursor (the complaint table
    // goes to its last record): the user stays on the record they were on. The bound
    // controls wait meanwhile instead of showing the records the reopening passes through.
    const Bookmark here = table.IsEmpty() ? Bookmark() : table.GetBookmark();
    table.DisableControls();
    auto release = [&] {
        if (here.isValid() && table.Active() && table.GetBookmark() != here)
            table.GotoBookmark(here);
        table.EnableControls();
    };
    bool ok = true;
    if (!wasExclusive) {
        table.Close();
        table.SetExclusive(true);
        ok = table.Open();
        if (!ok && !table.LastError().aborted) {
            // Another desk holds the table: no index now, but the table the user was working
            // in stays open as it was instead of going blank and asking to be exclusive later.
            const DbError why = table.LastError();
            table.SetExclusive(false);
            table.Open();
            release();
            DatabaseErrorText(reportedCode(why),
                              QStringLiteral("Kan ikke lage index: ") + name + QStringLiteral(" (felt:")
                                  + fields + QStringLiteral(")"),
                              table.TableName());
            return;
        }
    }
    ok = ok && table.AddIndex(name, fields, options.unique, options.descending, options.caseInsensitive);
    if (ok && !wasExclusive) {
        table.Close();
        table.SetExclusive(false);
        ok = table.Open();
    }
    const DbError why = table.LastError();
    release();
    if (!ok && !why.aborted)
        DatabaseErrorText(reportedCode(why), QStringLiteral("Kan ikke lage index: ") + name + QStringLiteral(" (felt:")
                                                 + fields + QStringLiteral(")"),
                          table.TableName());
}

bool TableChangeAlias(Table &table)
{
    if (!g_aliasDialog || !g_aliasDialog())
        return false;
    TableClose(table);
    table.SetIndexName(QString());
    table.SetDatabaseName(ReadSetting(QStringLiteral("Database_SistBrukt")));
    return TableOpen(table);
}

bool ConfirmDelete()
{
    if (ReadSetting(QStringLiteral("Bekreft_Slett")) == QLatin1String("Nei"))
        return true;
    return AskYesNo(QStringLiteral("slette denne posten ?"));
}

bool ConfirmSaveNew()
{
    return ReadSetting(QStringLiteral("LagreNyPost")) != QLatin1String("Nei");
}

void TableKeyCommand(Table &table, int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods = modifiers & ModifierMask;
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_F2:
            TableEdit(table);
            break;
        case Qt::Key_F3:
            TablePost(table);
            break;
        case Qt::Key_F4:
            TableInsert(table);
            break;
        case Qt::Key_F11:
            if (table.Active())
                TableClose(table);
            else
                TableOpen(table);
            break;
        case Qt::Key_Cancel:
            if (pending(table))
                table.Cancel();
            break;
        default:
            break;
        }
    } else if (mods == Qt::ControlModifier || mods == Qt::ShiftModifier) {
        const auto it = keyActions().constFind(KeyId(int(mods.toInt()), key));
        if (it != keyActions().constEnd() && *it)
            (*it)(table);
        else if (mods == Qt::ControlModifier && key == Qt::Key_F8)
            exportHtml(table);
        else if (mods == Qt::ShiftModifier && key == Qt::Key_F1)
            ShowTableInfo(table);
    }
    if (g_autoTimer)
        g_autoTimer();
}

void SetAliasDialogHook(std::function<bool()> dialog)
{
    g_aliasDialog = std::move(dialog);
}

void SetSessionHook(std::function<bool(Table &)> connect)
{
    g_session = std::move(connect);
}

void SetTableKeyAction(Qt::KeyboardModifiers modifiers, int key, TableKeyAction action)
{
    const KeyId id(int((modifiers & ModifierMask).toInt()), key);
    if (action)
        keyActions().insert(id, std::move(action));
    else
        keyActions().remove(id);
}

void SetAutoTimerHook(std::function<void()> restart)
{
    g_autoTimer = std::move(restart);
}
