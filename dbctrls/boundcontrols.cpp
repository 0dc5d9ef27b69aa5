#include "boundcontrols.h"

#include "dbengine.h"
#include "field.h"
#include "norwegiancollation.h"
#include "table.h"
#include "databaseerror.h"
#include "textcase.h"

namespace {

// The table's own code where the error window has a text for it; otherwise 0 with the
// operation's text.
int reportedCode(const Table &table)
{
    const int code = table.LastError().code;
    if ((code >= 1 && code <= 216) || (code >= 9729 && code <= 9740))
        return code;
    return 0;
}

// The record ids whose field equals the value, in id order. Identifiers come from the
// layout and are quoted; the value is bound.
bool idsWithValue(Table &table, const Field &field, const QVariant &value, int limit, QList<qint64> &ids)
{
    ids.clear();
    DbEngine *engine = table.Engine();
    if (!engine || !engine->isOpen())
        return false;
    QVariant typed;
    if (!field.Convert(value, typed) || typed.isNull())
        return true;
    const SqlDialect &d = engine->dialect();
    const QString sql = QStringLiteral("SELECT ") + SqlDialect::rowIdColumn() + QStringLiteral(" FROM ")
        + d.quote(table.TableName()) + QStringLiteral(" WHERE ") + d.quote(field.FieldName())
        + QStringLiteral(" = ? ORDER BY ") + SqlDialect::rowIdColumn() + d.limit(limit);
    return engine->query(sql, {d.toDb(typed)}, [&](const QVariantList &row) {
        ids << row.value(0).toLongLong();
        return true;
    });
}

// The fields of the index the table reads in, by name or as given by field names.
QStringList currentIndexFields(Table &table)
{
    if (!table.IndexFieldNames().isEmpty())
        return table.IndexFieldNames();
    if (table.IndexName().isEmpty() || !table.Engine())
        return {};
    QList<IndexDef> list;
    if (!table.Engine()->indexes(table.TableName(), list))
        return {};
    for (const IndexDef &x : list)
        if (DbEngine::normalIndexName(x.name) == DbEngine::normalIndexName(table.IndexName()))
            return x.fields;
    return {};
}

} // namespace

bool ReportTableFailure(Table &table, const QString &message)
{
    if (!table.LastError().aborted) {
        QString heading = message;
        if (heading.isEmpty())
            heading = table.LastError().message;
        DatabaseErrorText(reportedCode(table), heading, table.TableName());
    }
    return false;
}

bool LocateRecord(Table &table, const QString &fieldName, const QVariant &value)
{
    if (!table.Active())
        return false;
    Field *field = table.FindField(fieldName);
    if (!field || field->Calculated())
        return false;
    // On an index that leads with the field, the index finds it in the current order.
    const QStringList indexFields = currentIndexFields(table);
    if (!indexFields.isEmpty() && indexFields.first().compare(fieldName, Qt::CaseInsensitive) == 0)
        return table.FindKey({value});
    // Otherwise by the record's identity; the filter and the master link still decide
    // whether the cursor may stand there.
    QList<qint64> ids;
    if (!idsWithValue(table, *field, value, 50, ids))
        return false;
    for (qint64 id : ids) {
        if (table.BookmarkValid(Bookmark{id}))
            return table.GotoBookmark(Bookmark{id});
    }
    return false;
}

QVariant LookupValue(Table &table, const QString &keyField, const QVariant &key, const QString &resultField)
{
    Field *kf = table.FindField(keyField);
    Field *rf = table.FindField(resultField);
    if (!kf || !rf || kf->Calculated() || rf->Calculated())
        return QVariant();
    if (kf == rf) {
        QVariant typed;
        return kf->Convert(key, typed) ? typed : QVariant();
    }
    DbEngine *engine = table.Engine();
    if (!engine || !engine->isOpen())
        return QVariant();
    QVariant typed;
    if (!kf->Convert(key, typed) || typed.isNull())
        return QVariant();
    const SqlDialect &d = engine->dialect();
    const QString sql = QStringLiteral("SELECT ") + d.quote(rf->FieldName()) + QStringLiteral(" FROM ")
        + d.quote(table.TableName()) + QStringLiteral(" WHERE ") + d.quote(kf->FieldName())
        + QStringLiteral(" = ? ORDER BY ") + SqlDialect::rowIdColumn() + d.limit(1);
    QVariant out;
    bool found = false;
    if (!engine->query(sql, {d.toDb(typed)}, [&](const QVariantList &row) {
            out = row.value(0);
            found = true;
            return false;
        }))
        return QVariant();
    return found ? d.fromDb(out, rf->DataType()) : QVariant();
}

bool LocatePrefix(Table &table, const QString &fieldName, const QString &prefix)
{
    Field *field = table.FindField(fieldName);
    if (!table.Active() || !field || field->Calculated() || prefix.isEmpty() || table.IsEmpty())
        return false;
    const QString want = SearchUpper(prefix);
    auto matches = [&] { return SearchUpper(field->DisplayText()).startsWith(want); };
    // Past the prefix in the order's own terms: nothing further can start with it.
    auto beyond = [&] { return CompareNorwegian(SearchUpper(field->DisplayText()).left(want.size()), want) > 0; };
    const Bookmark from = table.GetBookmark();
    const QStringList indexFields = currentIndexFields(table);
    const bool ordered = !indexFields.isEmpty() && indexFields.first().compare(fieldName, Qt::CaseInsensitive) == 0
        && !table.OrderDescending() && field->IsText();
    // The bound controls see only where the search ends.
    table.DisableControls();
    bool found = false;
    if (ordered) {
        // Upper case sorts first among letters that differ in case alone, so the upper-cased
        // prefix comes before every text that starts with it. Letters with accents sort among
        // the plain ones, and a server may sort "aa" as "å": a few records more are read
        // before giving up.
        if (table.FindNearest({want})) {
            for (int read = 0; !table.Eof(); ++read) {
                if (matches()) {
                    found = true;
                    break;
                }
                if (read >= 64 && beyond())
                    break;
                if (!table.Next())
                    break;
            }
        }
    } else if (table.First()) {
        for (; !table.Eof(); table.Next()) {
            if (matches()) {
                found = true;
                break;
            }
        }
    }
    if (!found && from.isValid())
        table.GotoBookmark(from);
    table.EnableControls();
    return found;
}

QStringList DistinctTexts(Table &table, const QString &fieldName)
{
    QStringList out;
    Field *field = table.FindField(fieldName);
    DbEngine *engine = table.Engine();
    if (!field || field->Calculated() || !field->IsText() || !engine || !engine->isOpen())
        return out;
    const SqlDialect &d = engine->dialect();
    const QString col = d.quote(field->FieldName());
    const QString sql = QStringLiteral("SELECT DISTINCT ") + col + QStringLiteral(" FROM ") + d.quote(table.TableName())
        + QStringLiteral(" WHERE ") + col + QStringLiteral(" IS NOT NULL");
    engine->query(sql, {}, [&](const QVariantList &row) {
        out << field->DisplayTextOf(row.value(0));
        return true;
    });
    return out;
}

bool IndexedRange(Table &table, const QString &fieldName, QVariant &lowest, QVariant &highest)
{
    Field *field = table.FindField(fieldName);
    DbEngine *engine = table.Engine();
    // An open table exists; its indexes are asked once per connection, since the grid asks
    // at every new layout of its rows.
    if (!field || field->Calculated() || !engine || !engine->isOpen() || !table.Active())
        return false;
    bool indexed = false;
    if (!engine->indexLeadsWith(table.TableName(), fieldName, indexed) || !indexed)
        return false;
    const SqlDialect &d = engine->dialect();
    const QString col = d.quote(field->FieldName());
    const QString from = QStringLiteral(") FROM ") + d.quote(table.TableName());
    // One statement each: an index answers MIN or MAX alone, not both at once.
    QVariant lo, hi;
    if (!engine->queryValue(QStringLiteral("SELECT MIN(") + col + from, {}, lo)
        || !engine->queryValue(QStringLiteral("SELECT MAX(") + col + from, {}, hi))
        return false;
    return field->Convert(lo, lowest) && field->Convert(hi, highest);
}
