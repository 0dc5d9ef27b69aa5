/*
 * Keeps a cursor over one database table: a run of neighbouring rows is held in m_window with
 * m_cur on the current one, and more rows are read by key from either edge when a move needs them.
 * Filter and order live in m_query, which with the master link gives the reads their conditions
 * and sorting. Edits gather in m_buffer, and Post() writes them in a transaction that checks a
 * version number. Positions and counts are learned late and cached in m_winStart, m_count and
 * m_anchors, so changes to the records must adjust or drop them. Open() comes first, and
 * m_unloaded delays its first read until a row is wanted.
 */
#include "table.h"
#include "datasource.h"
#include "dbengine.h"
#include "filterexpr.h"
#include "log.h"
#include "transaction.h"

#include <algorithm>

namespace {
// Upper size of the window in rows. trimWindow() cuts back towards it after a page has been added,
// while joinWindow() and readOnFromWindow() decline to add rows that would pass it.
constexpr int kMaxWindow = 4 * Table::PageSize;
constexpr qint64 kMaxWalk = 20000;   // beyond this a position is found by offset from an end
// rememberAnchor() empties the whole map at this size instead of choosing what to drop. Anchors
// only shorten the search for a position, so losing them costs time and no correctness.
constexpr int kMaxAnchors = 512;
// A jump to an end reads one row; the page behind it comes when the cursor moves on.
constexpr int kFirstPage = 1;

QString notEditing()
{
    return QStringLiteral("Posten er ikke i redigeringsmodus");
}
} // namespace

// Fields are made in the order of the definition, so one index means the same field in def.fields,
// m_fieldList, m_changed and Row::values. A calculated field with a linked table goes into
// m_linked; one without goes into neither list and gets its value from OnCalcFields.
Table::Table(const TableDef &def, QObject *parent) : QObject(parent), m_def(def)
{
    setObjectName(def.component);
    for (int i = 0; i < def.fields.size(); ++i) {
        const FieldDef &f = def.fields[i];
        const QString component = f.component.isEmpty() ? def.component + f.name : f.component;
        m_fields.push_back(std::make_unique<Field>(this, i, f, component));
        m_fieldList.append(m_fields.back().get());
        if (!f.calculated)
            m_stored.append(i);
        else if (!f.linkedTable.isEmpty())
            m_linked.append(i);
    }
    m_indexName = def.indexName;
    m_indexFields = def.indexFieldNames;
    m_filterText = def.filter;
    m_filtered = def.filtered;
    m_masterFields = def.masterFields;
    m_databaseName = def.fixedAlias;
}

// Close() is not called, so no events run and an open edit is simply dropped. An exclusive lock is
// given back here, and data sources that outlive the table lose their pointer to it so that they
// do not reach a destroyed object.
Table::~Table()
{
    if (m_exclusiveHeld && m_engine)
        m_engine->unlockExclusive(m_def.tableName);
    for (const QPointer<DataSource> &ds : std::as_const(m_sources))
        if (ds)
            ds->m_table = nullptr;
}

// Close() runs while m_engine is still the old engine, because a lock has to be released where it
// was taken. The cached select lists are quoted in the old engine's dialect and must be built
// again.
void Table::SetEngine(DbEngine *engine)
{
    if (Active())
        Close();
    m_engine = engine;
    m_selectLists[0].clear();
    m_selectLists[1].clear();
}

// ---- errors and events ------------------------------------------------------------------

bool Table::fail(int code, const QString &message, const QString &detail)
{
    // The constant false lets a caller report and give up in one return statement. Many refusals
    // use code 0, so a failure may show only in the message, which is why Next() and Prior() test
    // both.
    m_error.code = code;
    m_error.message = message;
    m_error.detail = detail;
    m_error.aborted = false;
    return false;
}

// Takes over the engine's last error, so it has to be called before another statement replaces
// that error. The text in what is used only when the engine gave no message of its own.
bool Table::failFromEngine(const QString &what)
{
    m_error = m_engine ? m_engine->lastError() : DbError();
    if (m_error.message.isEmpty())
        m_error.message = what;
    if (m_error.detail.isEmpty())
        m_error.detail = m_def.tableName;
    return false;
}

bool Table::ReadOnly() const
{
    return m_readOnly || DatabaseReadOnly();
}

bool Table::DatabaseReadOnly() const
{
    return m_engine && m_engine->isReadOnly();
}

// The state of the database is tested first because it has a code of its own, AccessDenied. A
// table that was only set to read only is refused with code 0.
bool Table::refuseChange()
{
    if (DatabaseReadOnly())
        return fail(DbErrorCode::AccessDenied, QStringLiteral("Databasen er skrivebeskyttet og kan ikke endres"),
                    m_def.tableName);
    return fail(0, QStringLiteral("Tabellen er skrivebeskyttet"), m_def.tableName);
}

// An abort is not an error to show the user: code and message are emptied and only the aborted
// mark is set, while the false return still stops the caller.
bool Table::aborted()
{
    m_error.clear();
    m_error.aborted = true;
    return false;
}

// Only AbortOperation is caught here; other exceptions go on to the caller. A Before event stops
// its operation by the false result. For the After events the result is ignored, since the work is
// done by then.
bool Table::runEvent(const Event &e)
{
    if (!e)
        return true;
    try {
        e(*this);
    } catch (const AbortOperation &) {
        return aborted();
    }
    return true;
}

// Clears the error of the previous call, so a method that begins with this check reports only what
// went wrong in its own run.
bool Table::checkActive()
{
    m_error.clear();
    if (!Active())
        return fail(0, QStringLiteral("Tabellen er ikke åpen"), m_def.tableName);
    return true;
}

// Ends an open edit before the cursor moves or the set of rows changes. UpdateData comes before
// the test because controls may still hold text that has not reached the buffer, and handing it in
// can set m_modified. A modified record is posted and an untouched one cancelled; on false the
// caller must stay where it is.
bool Table::checkBrowseMode()
{
    if (m_state != TableState::Edit && m_state != TableState::Insert)
        return true;
    notify(Notify::UpdateData);
    return m_modified ? Post() : Cancel();
}

// ---- data sources ------------------------------------------------------------------------

void Table::addDataSource(DataSource *ds)
{
    if (!m_sources.contains(ds))
        m_sources.append(ds);
}

void Table::removeDataSource(DataSource *ds)
{
    m_sources.removeAll(ds);
    // A QPointer becomes null when its object is deleted, so this sweeps out data sources that
    // were destroyed without being removed.
    m_sources.removeAll(QPointer<DataSource>());
}

// While controls are disabled, notices shrink to one flag that EnableControls() answers with
// Layout and State. UpdateData goes out regardless, because checkBrowseMode() and Post() need the
// controls' values before their next step.
void Table::notify(Notify what, Field *field)
{
    if (m_disableCount > 0 && what != Notify::UpdateData) {
        m_pendingNotify = true;
        return;
    }
    const QList<QPointer<DataSource>> sources = m_sources; // a handler may add or remove one
    for (const QPointer<DataSource> &ds : sources) {
        if (!ds || !ds->Enabled())
            continue;
        switch (what) {
        // A null field means that the whole record may have changed, as opposed to the single
        // field sent for Notify::Field.
        case Notify::Data: emit ds->DataChange(nullptr); break;
        case Notify::Field: emit ds->DataChange(field); break;
        case Notify::Move: emit ds->RecordMoved(); emit ds->DataChange(nullptr); break;
        case Notify::State: emit ds->StateChange(); break;
        case Notify::Layout: emit ds->LayoutChange(); emit ds->DataChange(nullptr); break;
        case Notify::UpdateData: emit ds->UpdateData(); break;
        }
    }
}

void Table::DisableControls()
{
    ++m_disableCount;
}

// Calls nest: after two DisableControls() the first call here sends nothing and the second sends
// the notices. The count must reach zero before notify() is called, or they would be held back
// again. A surplus call is ignored instead of making the count negative.
void Table::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_pendingNotify) {
        m_pendingNotify = false;
        notify(Notify::Layout);
        notify(Notify::State);
    }
}

// ---- fields ------------------------------------------------------------------------------

Field *Table::FindField(const QString &name) const
{
    const int i = m_def.fieldIndex(name);
    return i < 0 ? nullptr : m_fieldList[i];
}

// An unknown name gives a warning in the log and a null pointer, so the caller still has to test
// the result.
Field *Table::FieldByName(const QString &name) const
{
    Field *f = FindField(name);
    if (!f)
        qWarning("%s: no field %s", qPrintable(m_def.component), qPrintable(name));
    return f;
}

Field *Table::FieldByComponent(const QString &component) const
{
    for (Field *f : m_fieldList)
        if (f->Name().compare(component, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

// The row being calculated wins, so that OnCalcFields reads the row it is filling even while
// another one is current. The edit buffer comes next, then the window row, for which the delayed
// first read may have to be made here despite the const. The pointer leads into the table's own
// storage and must not be kept across a change of the window.
const Table::Row *Table::activeRow() const
{
    if (m_calcTarget)
        return m_calcTarget;
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        return &m_buffer;
    if (m_state == TableState::Inactive)
        return nullptr;
    const_cast<Table *>(this)->ensureLoaded();
    if (m_cur >= 0 && m_cur < int(m_window.size()))
        return &m_window[size_t(m_cur)];
    return nullptr;
}

QVariant Table::typedValue(const Row &r, int index) const
{
    if (index < 0 || index >= r.values.size())
        return QVariant();
    // A typed row already holds converted values, and these must not go through fromDb() a second
    // time. Without an engine there is no dialect to convert with, so the value is given as it is.
    if (r.typed || !m_engine)
        return r.values[index];
    // Rows are kept as read and converted when a field is looked at: most are never looked at.
    return m_engine->dialect().fromDb(r.values[index], m_def.fields[index].type);
}

Table::Row Table::typedRow(const Row &r) const
{
    Row t = r;
    if (!r.typed) {
        for (int i = 0; i < t.values.size(); ++i)
            t.values[i] = typedValue(r, i);
        t.typed = true;
    }
    return t;
}

QVariant Table::fieldValue(int index) const
{
    const Row *r = activeRow();
    return r ? typedValue(*r, index) : QVariant();
}

// During an edit the window row still holds what Edit() read, as changes go to m_buffer alone. A
// new record has no earlier values, and outside editing the old and the present value are the
// same.
QVariant Table::oldFieldValue(int index) const
{
    if (m_state == TableState::Edit && m_cur >= 0 && m_cur < int(m_window.size()))
        return typedValue(m_window[size_t(m_cur)], index);
    if (m_state == TableState::Insert)
        return QVariant();
    return fieldValue(index);
}

bool Table::setFieldValue(int index, const QVariant &value)
{
    if (index < 0 || index >= m_fieldList.size())
        return false;
    Field *f = m_fieldList[index];
    QVariant converted;
    QString why;
    // While OnCalcFields runs, values go straight into the row being calculated, without OnChange,
    // a notice or the modified mark. Calculating a row that is merely shown therefore does not
    // turn into an edit.
    if (m_calcTarget) {
        if (!f->Calculated())
            return fail(0, QStringLiteral("Bare beregnede felt kan settes her"), f->FieldName());
        if (!f->Convert(value, converted, &why))
            return fail(0, why, f->FieldName());
        m_calcTarget->values[index] = converted;
        return true;
    }
    m_error.clear();
    if (m_state != TableState::Edit && m_state != TableState::Insert)
        return fail(0, notEditing(), m_def.tableName);
    if (f->ReadOnly())
        return fail(0, QStringLiteral("Feltet %1 kan ikke endres").arg(f->FieldName()), m_def.tableName);
    qsizetype cutFrom = 0;
    if (!f->Convert(value, converted, &why, &cutFrom))
        return fail(0, why, f->FieldName());
    // Typed text never gets here too long (the bound controls stop at the size); a longer
    // text from code is kept as far as it fits, and the log says so.
    if (cutFrom > 0)
        WriteLog(QStringLiteral("ADVARSEL: %1.%2: teksten er %3 tegn, feltet har plass til %4; resten er kuttet bort")
                     .arg(m_def.tableName, f->FieldName()).arg(cutFrom).arg(f->Size()));
    // m_changed decides which columns Post() puts in its UPDATE, and m_modified decides whether
    // leaving the record posts or cancels it. The calculated fields are redone before OnChange and
    // the notice, so that both see values that fit the new one.
    m_buffer.values[index] = converted;
    m_changed[index] = true;
    m_modified = true;
    calcFields(m_buffer);
    if (f->OnChange)
        f->OnChange(*f);
    notify(Notify::Field, f);
    return true;
}

// Calculated fields are emptied first, so a handler that sets nothing for this row leaves null and
// not an earlier result. Linked fields are left alone, as their values come from the database. The
// previous target is put back afterwards because a handler can cause another row to be calculated
// while this one is under way. An abort only ends the calculation.
void Table::calcFields(Row &row)
{
    if (!OnCalcFields)
        return;
    for (int i = 0; i < m_fieldList.size(); ++i)
        if (m_fieldList[i]->Calculated() && m_def.fields[i].linkedTable.isEmpty())
            row.values[i] = QVariant();
    Row *keep = m_calcTarget;
    m_calcTarget = &row;
    try {
        OnCalcFields(*this);
    } catch (const AbortOperation &) {
    }
    m_calcTarget = keep;
}

// ---- SQL pieces --------------------------------------------------------------------------

QString Table::selectList(bool withLinked) const
{
    // The same for every read until the engine or the linked tables change: built once, as
    // quoting every column anew cost more than a short read itself.
    QString &cached = m_selectLists[withLinked ? 1 : 0];
    if (!cached.isEmpty())
        return cached;
    const SqlDialect &d = m_engine->dialect();
    // The order of the columns is an agreement with makeRow() and Post(): row id, version, stored
    // fields, linked fields. Unwanted linked fields are selected as NULL instead of being left
    // out, so that the positions do not shift.
    QStringList cols{SqlDialect::rowIdColumn(), SqlDialect::versionColumn()};
    for (int i : m_stored)
        cols << d.quote(m_def.fields[i].name);
    for (int i : m_linked)
        cols << (withLinked && m_linkedPresent ? LinkedFieldSql(d, m_def, m_def.fields[i]) : QStringLiteral("NULL"));
    cached = cols.join(QStringLiteral(", "));
    return cached;
}

QString Table::keySelectList() const
{
    return m_query.KeySelectList();
}

// Turns the columns of keySelectList() into key values by their place in the key. A part with a
// negative field is the row id and is read as a number; the others are converted by the type of
// their field.
QVariantList Table::keyFromDb(const QVariantList &db) const
{
    QVariantList key;
    const QList<KeyPart> &parts = m_query.Key();
    for (int i = 0; i < parts.size(); ++i) {
        const KeyPart &k = parts[i];
        key << (k.field < 0 ? QVariant(db.value(i).toLongLong())
                            : m_engine->dialect().fromDb(db.value(i), m_def.fields[k.field].type));
    }
    return key;
}

// Reads by position what selectList() asked for: with three stored fields the row id is at 0, the
// version at 1, the stored values at 2 to 4 and the first linked value at 5. Stored and linked
// values are kept unconverted for typedValue() to handle later. OnCalcFields may run from here.
Table::Row Table::makeRow(const QVariantList &db) const
{
    Row r;
    r.rid = db.value(0).toLongLong();
    r.version = db.value(1).toLongLong();
    r.values.resize(m_fieldList.size());
    for (int j = 0; j < m_stored.size(); ++j)
        r.values[m_stored[j]] = db.value(2 + j);
    for (int j = 0; j < m_linked.size(); ++j)
        r.values[m_linked[j]] = db.value(2 + int(m_stored.size()) + j);
    const_cast<Table *>(this)->calcFields(r);
    return r;
}

// Takes the values just as the row holds them, so a row straight from makeRow() gives database
// values where keyFromDb() gives converted ones. Compare two keys only when both were made the
// same way.
QVariantList Table::keyOf(const Row &r) const
{
    QVariantList key;
    for (const KeyPart &k : m_query.Key())
        key << (k.field < 0 ? QVariant(r.rid) : r.values.value(k.field));
    return key;
}

// A blank text is valid and leaves out null, which means no condition at all. The parsing is done
// on a separate node, so out also stays null when the text is refused.
bool Table::parseFilter(const QString &text, std::unique_ptr<FilterNode> &out)
{
    out.reset();
    if (text.trimmed().isEmpty())
        return true;
    auto node = std::make_unique<FilterNode>();
    QString why;
    if (!ParseFilter(text, m_def, *node, &why))
        return fail(0, QStringLiteral("Ugyldig filter: %1").arg(text), why);
    out = std::move(node);
    return true;
}

// Turns the index name, or the list of fields when no name is set, into the key that sorts and
// pages the table. With neither, the row id alone gives the order. The old order is cleared at
// once and the new one set only at the end, so after a failure m_query has no order and the caller
// must build one again or give up.
bool Table::buildOrder()
{
    m_query.ClearOrder();
    bool descending = false;
    bool unique = false;
    QStringList fields;
    bool caseless = false;
    if (!m_indexName.isEmpty() || !m_indexFields.isEmpty()) {
        if (!m_indexName.isEmpty()) {
            IndexDef x;
            bool found = false;
            if (!m_engine->findIndex(m_def.tableName, m_indexName, x, found))
                return failFromEngine(QStringLiteral("Kan ikke lese indeksene"));
            if (!found)
                return fail(0, QStringLiteral("Finner ikke indeksen %1").arg(m_indexName), m_def.tableName);
            fields = x.fields;
            descending = x.descending;
            unique = x.unique;
            caseless = x.caseInsensitive;
        } else {
            QList<IndexDef> list;
            if (!m_engine->indexes(m_def.tableName, list))
                return failFromEngine(QStringLiteral("Kan ikke lese indeksene"));
            fields = m_indexFields;
            // The options of an index on just these fields, when there is one.
            for (const IndexDef &x : list) {
                // The whole list has to match, field by field in the same order: an index on
                // Navn;Dato says nothing about an order on Navn alone. Without a match the order
                // still works, with descending and caseless left false.
                if (x.fields.join(QLatin1Char(';')).compare(fields.join(QLatin1Char(';')), Qt::CaseInsensitive) == 0) {
                    descending = x.descending;
                    caseless = x.caseInsensitive;
                }
            }
        }
    }
    const SqlDialect &d = m_engine->dialect();
    QList<KeyPart> key;
    for (const QString &name : fields) {
        const int i = m_def.fieldIndex(name.trimmed());
        // A calculated field has no column in the table that the database could sort on.
        if (i < 0 || m_def.fields[i].calculated)
            return fail(0, QStringLiteral("Ukjent felt i indeks: %1").arg(name), m_def.tableName);
        KeyPart k;
        k.field = i;
        k.column = d.quote(m_def.fields[i].name);
        if (m_fieldList[i]->IsText())
            k.collate = d.collate(caseless);
        key << k;
    }
    // The row id ends the key so that no two rows have equal keys. Without it, reading on after a
    // key would skip or repeat rows that share the same index values. It is the part with a
    // negative field that keyOf() and keyFromDb() treat specially.
    KeyPart rid;
    rid.column = SqlDialect::rowIdColumn();
    key << rid;
    m_query.SetOrder(key, descending, unique);
    return true;
}

// A link needs a data source, at least one link field and an open table behind the source. When
// one of them is lacking, the detail shows its records without regard to the master.
bool Table::masterActive() const
{
    if (!m_masterSource || m_masterFields.isEmpty())
        return false;
    Table *m = m_masterSource->DataSet();
    return m && m->Active();
}

// Gives one value for each link field, null where the master is closed or lacks the field, so the
// list lines up with m_masterFields by index. The same names are looked up in the master here and
// in this table by Insert().
QVariantList Table::masterValues() const
{
    QVariantList v;
    Table *m = m_masterSource ? m_masterSource->DataSet() : nullptr;
    for (const QString &name : m_masterFields) {
        Field *f = m ? m->FindField(name) : nullptr;
        v << (f && m->Active() ? f->Value() : QVariant());
    }
    return v;
}

qint64 Table::masterRefreshes() const
{
    Table *m = m_masterSource ? m_masterSource->DataSet() : nullptr;
    return m ? m->m_refreshes : 0;
}

// m_query holds the filter and the order; the table and the link are added to a copy for each use.
// The link uses m_masterKey, the values last acted on, so statements agree with the rows already
// held until masterChanged() moves on.
CursorQuery Table::query() const
{
    CursorQuery q = m_query;
    q.SetTable(m_engine->dialect(), m_def);
    // A closed master leaves the detail unlinked, as the standard master link does.
    q.SetMaster(masterActive(), m_masterFields, m_masterKey);
    return q;
}

// The values are appended in the order of their placeholders, so the caller must join texts and
// values in the same order. Paging restricts the condition to what suits the order's index, which
// lets rows come out sorted and a read with a limit stop early.
QString Table::whereBase(QVariantList &params, bool forPaging) const
{
    const CursorQuery::Condition c =
        query().Where(forPaging ? CursorQuery::IndexUse::OrderOnly : CursorQuery::IndexUse::Any);
    params << c.second;
    return c.first;
}

QString Table::orderBy(bool backward) const
{
    return query().OrderBy(backward);
}

// Splits everything beyond a key into ranges that are to be run one at a time in the order given.
// With prefixes, the caller also learns how many leading key columns each range holds fixed; the
// entries match the returned conditions one to one.
QList<QString> Table::afterConditions(const QVariantList &key, bool backward, bool inclusive,
                                      QList<QVariantList> &params, QList<int> *prefixes) const
{
    QList<QString> conds;
    params.clear();
    QList<int> held;
    const QList<CursorQuery::Condition> all = query().After(key, backward, inclusive, CursorQuery::IndexUse::Any, &held);
    // The leading key columns the master link holds to the key's own values: a range that
    // leaves one of them (past the master's value) holds no record of this detail, and is
    // not asked for.
    int fixed = 0;
    // Counts the leading key columns that are also link columns and have the same value in both.
    // With the order Ordre;Linje linked on Ordre, a link value of 7 and a key that starts with 7,
    // fixed becomes 1: a range that holds no column fixed would leave order 7 and is dropped,
    // while one that holds Ordre is kept. Counting stops at the first column that is not linked,
    // as only an unbroken prefix counts.
    if (m_masterLinked && masterActive()) {
        const QList<KeyPart> &parts = m_query.Key();
        while (fixed < parts.size() && fixed < key.size() && parts[fixed].field >= 0) {
            const QString name = m_def.fields[parts[fixed].field].name;
            bool linked = false;
            for (int i = 0; i < m_masterFields.size() && !linked; ++i) {
                const QVariant v = m_masterKey.value(i);
                linked = m_masterFields[i].compare(name, Qt::CaseInsensitive) == 0 && !v.isNull()
                    && !key[fixed].isNull() && key[fixed] == v;
            }
            if (!linked)
                break;
            ++fixed;
        }
    }
    for (int c = 0; c < all.size(); ++c) {
        // The inclusive range comes first and holds the key's own value.
        if (held[c] < fixed && !(inclusive && c == 0))
            continue;
        conds << all[c].first;
        params << all[c].second;
        if (prefixes)
            prefixes->append(held[c]);
    }
    return conds;
}

// Without a key, reading starts at the first row, or at the last when backward. Rows are returned
// in reading order, so a backward read gives the nearest row first and the caller has to turn them
// round. Fewer rows than limit means that the end in that direction was reached, and the callers
// rely on it to set m_hasFirst and m_hasLast. After a failure out may hold a part of the rows.
bool Table::fetch(const std::optional<QVariantList> &after, bool backward, bool inclusive, int limit,
                  std::deque<Row> &out)
{
    out.clear();
    const SqlDialect &d = m_engine->dialect();
    QVariantList baseParams;
    const QString base = whereBase(baseParams, true);
    const QString select = QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + d.quote(m_def.tableName);
    // Rows are made after each statement has finished: calculated fields may query too.
    QList<QVariantList> raw;
    auto collect = [&](const QVariantList &r) {
        raw.append(r);
        return true;
    };
    auto finish = [&] {
        for (const QVariantList &r : std::as_const(raw))
            out.push_back(makeRow(r));
        raw.clear();
    };
    if (!after) {
        const QString sql = select + (base.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base) + orderBy(backward)
            + d.limit(limit);
        if (!m_engine->query(sql, baseParams, collect))
            return failFromEngine(QStringLiteral("Feil under lesing av tabellen"));
        finish();
        return true;
    }
    QList<QVariantList> condParams;
    const QList<QString> conds = afterConditions(*after, backward, inclusive, condParams);
    // Each range is asked only for what is still lacking: with a limit of 50 and 20 rows from the
    // first range, the second is read with a limit of 30. Once the limit is filled, the remaining
    // ranges are not run.
    for (int c = 0; c < conds.size() && int(out.size()) < limit; ++c) {
        const QString sql = select + QStringLiteral(" WHERE ") + (base.isEmpty() ? QString() : base + QStringLiteral(" AND "))
            + conds[c] + orderBy(backward) + d.limit(limit - qint64(out.size()));
        if (!m_engine->query(sql, baseParams + condParams[c], collect))
            return failFromEngine(QStringLiteral("Feil under lesing av tabellen"));
        finish();
    }
    return true;
}

// False means that the statement failed. A record that does not exist, or that the filter or the
// link leaves out, gives true with found false, and Post() uses this to learn whether a stored
// record is still visible.
bool Table::fetchByRowId(qint64 rid, Row &out, bool &found)
{
    found = false;
    const SqlDialect &d = m_engine->dialect();
    QVariantList params;
    const QString base = whereBase(params, false);
    const QString sql = QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + d.quote(m_def.tableName)
        + QStringLiteral(" WHERE ") + SqlDialect::rowIdColumn() + QStringLiteral(" = ?")
        + (base.isEmpty() ? QString() : QStringLiteral(" AND ") + base);
    // The row id has the first placeholder in the text, ahead of those in base.
    params.prepend(rid);
    QVariantList raw;
    if (!m_engine->query(sql, params, [&](const QVariantList &r) {
            raw = r;
            found = true;
            return false;
        }))
        return failFromEngine(QStringLiteral("Feil under lesing av tabellen"));
    if (found)
        out = makeRow(raw);
    return true;
}

// Adds up the ranges that lie before the key, without the key's own row. If two rows tie on the
// index value with an earlier row id and ten have an earlier value, n becomes 12, which is the
// row's position counted from 0.
bool Table::countBefore(const QVariantList &key, qint64 &n)
{
    n = 0;
    const SqlDialect &d = m_engine->dialect();
    QVariantList baseParams;
    const QString base = whereBase(baseParams, false);
    // The ties on a leading key value are few and read from the order's own index; steered
    // to an index led by the filter column they would walk all of the filter's records.
    QVariantList tieParams;
    const QString tieBase = whereBase(tieParams, true);
    QList<QVariantList> condParams;
    QList<int> prefixes;
    const QList<QString> conds = afterConditions(key, true, false, condParams, &prefixes);
    for (int c = 0; c < conds.size(); ++c) {
        QVariant v;
        const bool tie = prefixes[c] > 0;
        const QString &b = tie ? tieBase : base;
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + d.quote(m_def.tableName) + QStringLiteral(" WHERE ")
            + (b.isEmpty() ? QString() : b + QStringLiteral(" AND ")) + conds[c];
        if (!m_engine->queryValue(sql, (tie ? tieParams : baseParams) + condParams[c], v))
            return failFromEngine(QStringLiteral("Feil under telling"));
        n += v.toLongLong();
    }
    return true;
}

// Skips offset rows from the start, or from the end with the order reversed, and reads the key of
// the next one. An offset past the last row is not an error here: key stays empty and
// keyAtPosition() reports it.
bool Table::keyAtOffset(qint64 offset, bool fromEnd, std::optional<QVariantList> &key)
{
    key.reset();
    const SqlDialect &d = m_engine->dialect();
    QVariantList params;
    const QString base = whereBase(params, true);
    const QString sql = QStringLiteral("SELECT ") + keySelectList() + QStringLiteral(" FROM ") + d.quote(m_def.tableName)
        + (base.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base) + orderBy(fromEnd) + d.limitOffset(1, offset);
    if (!m_engine->query(sql, params, [&](const QVariantList &r) {
            key = keyFromDb(r);
            return false;
        }))
        return failFromEngine(QStringLiteral("Feil under lesing av tabellen"));
    return true;
}

// Finds the key that lies steps rows beyond from, so 1 gives the neighbour and 0 gives from
// itself. Running out of ranges means that the table holds fewer rows than the cached count
// promised, and is reported as a position that does not exist.
bool Table::walkKeys(const QVariantList &from, bool backward, qint64 steps, QVariantList &key)
{
    // Reads only the key columns of the rows in between, straight from the index.
    key = from;
    if (steps <= 0)
        return true;
    const SqlDialect &d = m_engine->dialect();
    QVariantList baseParams;
    const QString base = whereBase(baseParams, true);
    QList<QVariantList> condParams;
    const QList<QString> conds = afterConditions(from, backward, false, condParams);
    qint64 left = steps;
    for (int c = 0; c < conds.size() && left > 0; ++c) {
        const QString sql = QStringLiteral("SELECT ") + keySelectList() + QStringLiteral(" FROM ") + d.quote(m_def.tableName)
            + QStringLiteral(" WHERE ") + (base.isEmpty() ? QString() : base + QStringLiteral(" AND ")) + conds[c]
            + orderBy(backward) + d.limit(left);
        QVariantList last;
        qint64 got = 0;
        if (!m_engine->query(sql, baseParams + condParams[c], [&](const QVariantList &r) {
                ++got;
                if (got == left)
                    last = r;
                return true;
            }))
            return failFromEngine(QStringLiteral("Feil under lesing av tabellen"));
        if (got == left) {
            key = keyFromDb(last);
            return true;
        }
        // The rows of a finished range count as walked. With five steps and two rows in the first
        // range, three are left, and the third row of the next range is the one wanted.
        left -= got;
    }
    return fail(0, QStringLiteral("Posisjonen finnes ikke"), m_def.tableName);
}

// ---- the window --------------------------------------------------------------------------

void Table::resetWindow()
{
    // Leaves the flags as for an empty table, so code that fills the window afterwards must set
    // m_cur, m_bof and m_eof itself. A start of -1 means that the position is not known. The count
    // and the anchors are kept, since they remain right when only the window moves elsewhere.
    m_ghost = false;
    m_window.clear();
    m_cur = -1;
    m_hasFirst = m_hasLast = false;
    m_winStart = -1;
    m_bof = m_eof = true;
}

// A count of -1 means not known. The anchors go as well, because a record added or removed shifts
// the positions behind it, and another order gives other keys.
void Table::invalidateCounts()
{
    m_count = -1;
    m_anchors.clear();
}

// Positions here count from 0, while RecNo() and SetRecNo() count from 1.
void Table::rememberAnchor(qint64 pos, const Row &row)
{
    if (m_anchors.size() >= kMaxAnchors)
        m_anchors.clear();
    m_anchors.insert(pos, keyOf(row));
}

// The flag is cleared before the read, so a handler that looks at the table while rows are being
// made does not start the same read again. When the read fails, the window is left empty.
void Table::ensureLoaded()
{
    if (!m_unloaded)
        return;
    m_unloaded = false;
    loadFromStart();
}

bool Table::loadFromStart(int wanted)
{
    m_unloaded = false;
    const int limit = qMax(wanted, kFirstPage);
    std::deque<Row> rows;
    const bool ok = fetch(std::nullopt, false, false, limit, rows);
    resetWindow();
    if (!ok)
        return false;
    m_window = std::move(rows);
    m_hasFirst = true;
    // Fewer rows than asked for proves that the last one is held, and then the count is known
    // without a statement. Three rows out of 50 asked for set m_count to 3; exactly 50 leave the
    // question open until a later read comes back short.
    m_hasLast = int(m_window.size()) < limit;
    m_winStart = 0;
    m_cur = m_window.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_window.empty();
    if (m_hasLast)
        m_count = qint64(m_window.size());
    return true;
}

bool Table::loadFromEnd()
{
    m_unloaded = false;
    std::deque<Row> rows;
    const bool ok = fetch(std::nullopt, true, false, kFirstPage, rows);
    resetWindow();
    if (!ok)
        return false;
    // The backward read has the last row first, so the rows are put in the table's order again.
    m_window.assign(rows.rbegin(), rows.rend());
    m_hasLast = true;
    m_hasFirst = int(m_window.size()) < kFirstPage;
    if (m_hasFirst) {
        m_winStart = 0;
        m_count = qint64(m_window.size());
    } else if (m_count >= 0) {
        // Only a known count gives the position: with 200 records and one row read, the window
        // starts at 199. Otherwise m_winStart stays -1 and RecNo() has to count when it is asked.
        m_winStart = m_count - qint64(m_window.size());
    }
    m_cur = int(m_window.size()) - 1;
    m_eof = true;
    m_bof = m_window.empty();
    return true;
}

// The window becomes this one row, with its position and both ends unknown; neighbours are read
// from its key when the cursor moves. If the record is not found or the read fails, the old window
// and cursor are left as they were.
bool Table::positionOn(qint64 rid)
{
    Row row;
    bool found = false;
    if (!fetchByRowId(rid, row, found))
        return false;
    if (!found)
        return fail(0, QStringLiteral("Finner ikke posten"), m_def.tableName);
    m_unloaded = false;
    resetWindow();
    m_window.push_back(std::move(row));
    m_cur = 0;
    m_bof = m_eof = false;
    return true;
}

bool Table::positionNear(const QVariantList &key)
{
    // The first row at or after key, else the last row.
    std::deque<Row> rows;
    if (!fetch(key, false, true, PageSize, rows))
        return false;
    if (rows.empty())
        return loadFromEnd();
    m_unloaded = false;
    resetWindow();
    m_window = std::move(rows);
    // A short read tells that the last row is held, but nothing is learned about rows before the
    // first one. So m_hasFirst stays false and m_winStart unknown until a backward read or RecNo()
    // finds out.
    m_hasLast = int(m_window.size()) < PageSize;
    m_cur = 0;
    m_bof = m_eof = false;
    return true;
}

// Drops rows from the end opposite to the one that keepEnd protects, but does not go past the
// current row: with ten rows too many and m_cur at 4, four are dropped and m_cur becomes 0.
// m_hasFirst or m_hasLast must be cleared along with them, or First() and Last() would take the
// edge of the window for the end of the table.
void Table::trimWindow(bool keepEnd)
{
    const int excess = int(m_window.size()) - kMaxWindow;
    if (excess <= 0)
        return;
    if (keepEnd) {
        const int drop = qMin(excess, m_cur);
        for (int i = 0; i < drop; ++i)
            m_window.pop_front();
        m_cur -= drop;
        if (m_winStart >= 0)
            m_winStart += drop;
        if (drop > 0)
            m_hasFirst = false;
    } else {
        const int drop = qMin(excess, int(m_window.size()) - 1 - m_cur);
        for (int i = 0; i < drop; ++i)
            m_window.pop_back();
        if (drop > 0)
            m_hasLast = false;
    }
}

// False covers both no more rows and a failed read. MoveBy() stops in either case, and only
// m_error tells the two apart.
bool Table::extendForward()
{
    if (m_hasLast || m_window.empty())
        return false;
    std::deque<Row> rows;
    if (!fetch(keyOf(m_window.back()), false, false, PageSize, rows))
        return false;
    if (int(rows.size()) < PageSize)
        m_hasLast = true;
    const bool got = !rows.empty();
    for (Row &r : rows)
        m_window.push_back(std::move(r));
    // With the last row held and the start known, the count follows: a window that starts at 100
    // and has 30 rows gives 130 records.
    if (m_hasLast && m_winStart >= 0)
        m_count = m_winStart + qint64(m_window.size());
    trimWindow(true);
    return got;
}

bool Table::extendBackward()
{
    if (m_hasFirst || m_window.empty())
        return false;
    std::deque<Row> rows;
    if (!fetch(keyOf(m_window.front()), true, false, PageSize, rows))
        return false;
    const bool got = !rows.empty();
    // The nearest row comes first, so pushing them to the front one by one restores the table's
    // order. m_cur must then grow by the same number to stay on its record.
    for (Row &r : rows)
        m_window.push_front(std::move(r));
    m_cur += int(rows.size());
    if (m_winStart >= 0)
        m_winStart -= qint64(rows.size());
    // A short read proves that the window now begins with the first record, so its start is 0 even
    // when the position was unknown until now.
    if (int(rows.size()) < PageSize) {
        m_hasFirst = true;
        m_winStart = 0;
    }
    trimWindow(false);
    return got;
}

void Table::joinWindow(qint64 pos, qint64 end)
{
    // Rows asked for next to the rows held are read from the window's edge and join it:
    // one statement where finding the position first would take another, and the rest of
    // a screen that spans both is then held too (the last screen after Last()).
    if (m_ghost || m_winStart < 0 || m_window.empty() || m_state != TableState::Browse)
        return;
    // Handles a request that begins before the window. With the window at 100 to 149 and rows from
    // 80 wanted, the 20 rows before 100 are read and joined, provided they are at most a page and
    // fit within the size limit. m_cur is moved along with them, so the current record stays
    // current.
    if (pos < m_winStart && m_winStart - pos <= PageSize && end >= m_winStart - PageSize
        && int(m_window.size()) + (m_winStart - pos) <= kMaxWindow) {
        const int need = int(m_winStart - pos);
        std::deque<Row> rows;
        // Fewer rows than the positions promise: the table changed under the count, and
        // the read by position sorts it out.
        if (!fetch(keyOf(m_window.front()), true, false, need, rows) || int(rows.size()) != need)
            return;
        for (Row &r : rows)
            m_window.push_front(std::move(r));
        m_cur += need;
        m_winStart = pos;
        m_hasFirst = pos == 0;
    }
    const qint64 winEnd = m_winStart + qint64(m_window.size());
    // Handles a request that runs past the end. With the window ending before position 150 and
    // rows up to 170 wanted, 20 more are read. A gap of up to a page between the window and the
    // request is filled as well, since the window has to remain one unbroken run.
    if (pos >= m_winStart && pos <= winEnd + PageSize && end > winEnd && !m_hasLast
        && end - winEnd <= 2 * PageSize && int(m_window.size()) + (end - winEnd) <= kMaxWindow) {
        const int need = int(end - winEnd);
        std::deque<Row> rows;
        if (!fetch(keyOf(m_window.back()), false, false, need, rows) || int(rows.size()) != need)
            return;
        for (Row &r : rows)
            m_window.push_back(std::move(r));
        // The number of rows read equals the number asked for, which says nothing about the end;
        // only a known count can tell that the last record has been reached.
        m_hasLast = m_count >= 0 && end == m_count;
    }
}

void Table::afterLayoutChange()
{
    // The first rows are read by whoever wants them first: a grid then reads its screen in
    // one statement instead of a first row and the rest behind it.
    invalidateCounts();
    resetWindow();
    m_unloaded = true;
    notify(Notify::Layout);
}

// ---- open and close ----------------------------------------------------------------------

bool Table::Open()
{
    ++m_changes;
    m_error.clear();
    if (Active())
        return true;
    if (!m_engine || !m_engine->isOpen())
        return fail(DbErrorCode::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), m_databaseName);
    if (!runEvent(BeforeOpen))
        return false;
    if (!m_engine->ensureTable(m_def)) {
        failFromEngine(QStringLiteral("Kan ikke åpne tabell"));
        // The caller is given a code to act on even when the engine has none for this failure.
        if (m_error.code == 0)
            m_error.code = DbErrorCode::CannotOpenTable;
        return false;
    }
    // A database made before the linked tables, that may not be changed, reads them as empty.
    m_linkedPresent = true;
    for (int i : m_linked)
        m_linkedPresent = m_linkedPresent && m_engine->tableExists(m_def.fields[i].linkedTable);
    m_selectLists[0].clear();
    m_selectLists[1].clear();
    if (m_exclusive) {
        if (!m_engine->lockExclusive(m_def.tableName))
            return failFromEngine(QStringLiteral("Tabellen er i bruk av en annen bruker"));
        m_exclusiveHeld = true;
    }
    // From here on a failure must give back the lock and drop the filter itself: the state is
    // still Inactive, so a later Close() would return without doing either.
    auto undo = [this] {
        if (m_exclusiveHeld)
            m_engine->unlockExclusive(m_def.tableName);
        m_exclusiveHeld = false;
        m_query.SetFilter(nullptr);
        return false;
    };
    if (m_filtered) {
        std::unique_ptr<FilterNode> node;
        if (!parseFilter(m_filterText, node))
            return undo();
        m_query.SetFilter(std::move(node));
    }
    if (!buildOrder())
        return undo();
    // The link is recorded before the first read, as query() works from these values, and
    // masterChanged() later compares the master with them to see whether anything moved.
    m_masterKey = masterValues();
    m_masterLinked = masterActive();
    m_masterRefreshes = masterRefreshes();
    invalidateCounts();
    resetWindow();
    m_state = TableState::Browse;
    m_modified = false;
    m_unloaded = true;   // the first page is read when something needs it (AfterOpen often moves to the end)
    notify(Notify::State);
    notify(Notify::Layout);
    runEvent(AfterOpen);
    // IsEmpty() makes the delayed first read now, unless the AfterOpen handler has already caused
    // it.
    if (!IsEmpty())
        runEvent(AfterScroll);
    m_error.clear();
    return true;
}

// An open edit is cancelled, not posted. An abort in BeforeClose leaves the table open. The state
// becomes Inactive before the notices go out, so that controls see a closed table, and m_unloaded
// is cleared because Bof() and Eof() would otherwise read from it.
void Table::Close()
{
    if (!Active())
        return;
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        Cancel();
    if (!runEvent(BeforeClose))
        return;
    m_state = TableState::Inactive;
    if (m_exclusiveHeld && m_engine)
        m_engine->unlockExclusive(m_def.tableName);
    m_exclusiveHeld = false;
    m_query.SetFilter(nullptr);
    m_query.ClearOrder();
    resetWindow();
    invalidateCounts();
    m_unloaded = false;
    notify(Notify::State);
    notify(Notify::Layout);
    runEvent(AfterClose);
}

// ---- moves -------------------------------------------------------------------------------

bool Table::Bof()
{
    ensureLoaded();
    return m_bof;
}

bool Table::Eof()
{
    ensureLoaded();
    return m_eof;
}

bool Table::IsEmpty()
{
    if (!Active())
        return true;
    // A record being inserted counts as a row, although it is only in the buffer and the window
    // may have none.
    if (m_state == TableState::Insert)
        return false;
    ensureLoaded();
    return m_window.empty();
}

bool Table::First()
{
    if (!checkActive() || !checkBrowseMode() || !runEvent(BeforeScroll))
        return false;
    // Row 0 of the window is the table's first record only when m_hasFirst says so; in other cases
    // the start has to be read.
    if (!m_unloaded && m_hasFirst && !m_window.empty()) {
        m_cur = 0;
        m_bof = true;
        m_eof = false;
    } else if (!loadFromStart()) {
        return false;
    }
    notify(Notify::Move);
    runEvent(AfterScroll);
    return true;
}

bool Table::Last()
{
    if (!checkActive() || !checkBrowseMode() || !runEvent(BeforeScroll))
        return false;
    if (!m_unloaded && m_hasLast && !m_window.empty()) {
        m_cur = int(m_window.size()) - 1;
        m_eof = true;
        m_bof = false;
    } else if (!loadFromEnd()) {
        return false;
    }
    notify(Notify::Move);
    runEvent(AfterScroll);
    return true;
}

// Being unable to move is not a failure: on the last record the result is true and Eof() becomes
// true, so a loop must test Eof() and not this result. MoveBy() gives 0 for the end and for a
// failed read alike, hence the look at the error.
bool Table::Next()
{
    if (!checkActive() || !checkBrowseMode())
        return false;
    ensureLoaded();
    const qint64 moved = MoveBy(1);
    return moved >= 0 && m_error.code == 0 && m_error.message.isEmpty();
}

bool Table::Prior()
{
    if (!checkActive() || !checkBrowseMode())
        return false;
    ensureLoaded();
    const qint64 moved = MoveBy(-1);
    return moved <= 0 && m_error.code == 0 && m_error.message.isEmpty();
}

// Returns the number of records moved, negative for backward, which may be shorter than asked.
// Standing on the last record is not Eof; trying to go beyond it is. With three records and the
// cursor on the second, a distance of 5 moves 1 and sets m_eof, while a distance of 1 moves 1 and
// leaves it false.
qint64 Table::MoveBy(qint64 distance)
{
    if (!checkActive() || !checkBrowseMode())
        return 0;
    ensureLoaded();
    if (distance == 0 || m_window.empty()) {
        if (m_window.empty())
            m_bof = m_eof = true;
        return 0;
    }
    if (!runEvent(BeforeScroll))
        return 0;
    qint64 moved = 0;
    if (qAbs(distance) > 4 * PageSize && m_engine) {
        // A long jump: by position, without reading the rows in between.
        const qint64 from = RecNo();
        const qint64 count = RecordCount();
        // The target is kept within the table. From record 10 of 1000 a jump of 5000 lands on
        // 1000, moves 990 and sets m_eof, because it wanted to go further. The flags are set after
        // SetRecNo(), which clears them both.
        const qint64 target = qBound<qint64>(1, from + distance, count);
        if (from > 0 && SetRecNo(target)) {
            moved = target - from;
            m_bof = distance < 0 && target == 1 && from + distance < 1;
            m_eof = distance > 0 && target == count && from + distance > count;
        }
    } else if (distance > 0) {
        m_bof = false;
        while (moved < distance) {
            if (m_cur + 1 < int(m_window.size()) || extendForward()) {
                ++m_cur;
                ++moved;
            } else {
                m_eof = true;
                break;
            }
        }
        if (moved == distance)
            m_eof = false;
    } else {
        m_eof = false;
        while (moved > distance) {
            if (m_cur > 0 || extendBackward()) {
                --m_cur;
                --moved;
            } else {
                m_bof = true;
                break;
            }
        }
        if (moved == distance)
            m_bof = false;
    }
    if (moved != 0) {
        notify(Notify::Move);
        runEvent(AfterScroll);
    }
    return moved;
}

// Uses the cheapest source first: a window that holds the whole table, then the cached count, then
// a COUNT statement. A failure gives 0 with the error set and is not cached, so the next call asks
// again.
qint64 Table::RecordCount()
{
    if (!Active())
        return 0;
    if (!m_unloaded && m_hasFirst && m_hasLast)
        return qint64(m_window.size());
    if (m_count >= 0)
        return m_count;
    const SqlDialect &d = m_engine->dialect();
    QVariantList params;
    const QString base = whereBase(params, false);
    QVariant v;
    if (!m_engine->queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + d.quote(m_def.tableName)
                                  + (base.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base),
                              params, v)) {
        failFromEngine(QStringLiteral("Feil under telling"));
        return 0;
    }
    m_count = v.toLongLong();
    return m_count;
}

// Counts from 1, with 0 for no current record or a failure. When the window's position is unknown,
// the rows before the current one are counted: 120 of them with m_cur at 20 put the window's start
// at 100, and the result is 121. The start is then kept, so later calls need no statement, except
// while m_ghost is set, when it is counted anew.
qint64 Table::RecNo()
{
    if (!Active())
        return 0;
    ensureLoaded();
    if (m_cur < 0)
        return 0;
    if (m_winStart < 0 || m_ghost) {
        qint64 n = 0;
        if (!countBefore(keyOf(m_window[size_t(m_cur)]), n))
            return 0;
        m_winStart = n - m_cur;
    }
    return m_winStart + m_cur + 1;
}

bool Table::keyAtPosition(qint64 pos, QVariantList &key)
{
    // From the nearest place whose position is known: the window, an anchor, or an end.
    const qint64 count = RecordCount();
    if (pos < 0 || pos >= count)
        return fail(0, QStringLiteral("Posisjonen finnes ikke"), m_def.tableName);
    const bool windowKnown = m_winStart >= 0 && !m_ghost;
    if (windowKnown && pos >= m_winStart && pos < m_winStart + qint64(m_window.size())) {
        key = keyOf(m_window[size_t(pos - m_winStart)]);
        return true;
    }
    // The nearer end of the table sets the distance to beat. For position 500 of 1000 that is 499,
    // so an anchor at 480 wins with 20 and its key is walked 20 rows forward. When nothing is
    // nearer than an end, best stays empty and the offset is used.
    qint64 bestDist = qMin(pos, count - 1 - pos);
    std::optional<QPair<qint64, QVariantList>> best;
    auto consider = [&](qint64 p, const QVariantList &k) {
        if (qAbs(pos - p) < bestDist) {
            bestDist = qAbs(pos - p);
            best = qMakePair(p, k);
        }
    };
    if (windowKnown && !m_window.empty()) {
        consider(m_winStart, keyOf(m_window.front()));
        consider(m_winStart + qint64(m_window.size()) - 1, keyOf(m_window.back()));
    }
    // The anchors are sorted by position, so the nearest must be either the first one at or after
    // pos or the one just before it.
    auto it = m_anchors.lowerBound(pos);
    if (it != m_anchors.end())
        consider(it.key(), it.value());
    if (it != m_anchors.begin()) {
        --it;
        consider(it.key(), it.value());
    }
    if (best && bestDist <= kMaxWalk)
        return walkKeys(best->second, pos < best->first, qAbs(pos - best->first), key);
    std::optional<QVariantList> k;
    // The offset is taken from the nearer end, as the database has to step over the rows it skips.
    // Position 990 of 1000 is reached by skipping 9 rows from the end.
    const bool fromEnd = count - 1 - pos < pos;
    if (!keyAtOffset(fromEnd ? count - 1 - pos : pos, fromEnd, k))
        return false;
    if (!k)
        return fail(0, QStringLiteral("Posisjonen finnes ikke"), m_def.tableName);
    key = *k;
    return true;
}

// Numbers outside the table are moved to the nearest end, and an empty table gives true with
// nothing done. BeforeScroll and AfterScroll are not run here; MoveBy() runs them around its long
// jumps.
bool Table::SetRecNo(qint64 recNo)
{
    if (!checkActive() || !checkBrowseMode())
        return false;
    ensureLoaded();
    const qint64 count = RecordCount();
    if (count <= 0)
        return true;
    const qint64 pos = qBound<qint64>(1, recNo, count) - 1;
    RecNo(); // learn where the window stands
    if (!m_ghost && m_winStart >= 0 && pos >= m_winStart && pos < m_winStart + qint64(m_window.size())) {
        m_cur = int(pos - m_winStart);
    } else {
        QVariantList key;
        if (!keyAtPosition(pos, key))
            return false;
        std::deque<Row> rows;
        // The read includes the key's own row, so the wanted record becomes row 0 of the new
        // window. The old window is kept until the read has succeeded.
        if (!fetch(key, false, true, PageSize, rows))
            return false;
        resetWindow();
        m_window = std::move(rows);
        m_winStart = pos;
        m_hasFirst = pos == 0;
        m_hasLast = pos + qint64(m_window.size()) >= count;
        m_cur = m_window.empty() ? -1 : 0;
    }
    m_bof = m_eof = false;
    if (m_cur >= 0)
        rememberAnchor(pos, m_window[size_t(m_cur)]);
    notify(Notify::Move);
    return true;
}

// Gives rows by position, from 1, for display, while the current record stays current. Fewer rows
// than asked for near the end, or none outside the table, is still success.
bool Table::ReadRows(qint64 first, int count, QList<QVariantList> &rows, QList<Bookmark> *bookmarks)
{
    rows.clear();
    if (bookmarks)
        bookmarks->clear();
    if (!checkActive())
        return false;
    if (m_unloaded && first == 1 && count > kFirstPage && count <= kMaxWindow) {
        if (!loadFromStart(count))
            return false;
    }
    ensureLoaded();
    if (!readOnFromWindow(first - 1, count))
        return false;
    const qint64 total = RecordCount();
    const qint64 pos = first - 1;
    if (count <= 0 || pos < 0 || pos >= total)
        return true;
    // The end is exclusive and kept within the table: of 120 records, 50 from number 101 give
    // positions 100 to 119, which is 20 rows.
    const qint64 end = qMin(total, pos + count);
    auto emitRow = [&](const Row &r) {
        rows.append(typedRow(r).values);
        if (bookmarks)
            bookmarks->append(Bookmark{r.rid});
    };
    RecNo();
    joinWindow(pos, end);
    if (!m_ghost && m_winStart >= 0 && pos >= m_winStart && end <= m_winStart + qint64(m_window.size())) {
        for (qint64 p = pos; p < end; ++p)
            emitRow(m_window[size_t(p - m_winStart)]);
        return true;
    }
    QVariantList key;
    if (!keyAtPosition(pos, key))
        return false;
    std::deque<Row> got;
    if (!fetch(key, false, true, int(end - pos), got))
        return false;
    // These rows lie away from the window and are handed out without touching it or the cursor.
    // Both ends are remembered, so the next screen in either direction is found by a short walk
    // instead of an offset.
    if (!got.empty()) {
        rememberAnchor(pos, got.front());
        rememberAnchor(pos + qint64(got.size()) - 1, got.back());
    }
    for (const Row &r : got)
        emitRow(r);
    return true;
}

bool Table::readOnFromWindow(qint64 pos, int count)
{
    // Rows asked for on from the window's end, while the count is not known yet (a screen
    // right after a move to the first record): read them before counting, since a read that
    // comes back short gives the count and no statement need count.
    if (m_count >= 0 || m_hasLast || m_ghost || m_winStart < 0 || m_window.empty() || m_state != TableState::Browse
        || count <= 0)
        return true;
    const qint64 winEnd = m_winStart + qint64(m_window.size());
    const qint64 need = pos + count - winEnd;
    if (pos < m_winStart || pos > winEnd || need <= 0 || need > 2 * PageSize
        || int(m_window.size()) + need > kMaxWindow)
        return true;
    std::deque<Row> rows;
    if (!fetch(keyOf(m_window.back()), false, false, int(need), rows))
        return false;
    // With only row 0 held and 40 rows wanted, need is 39. If 12 come back, the end is reached and
    // the count is 13; if all 39 come, the count stays unknown.
    const bool last = qint64(rows.size()) < need;
    for (Row &r : rows)
        m_window.push_back(std::move(r));
    if (last) {
        m_hasLast = true;
        m_count = m_winStart + qint64(m_window.size());
    }
    return true;
}

// Reads past the window altogether: the cursor does not move, no calculated or linked fields are
// made, and an edit not yet posted is not seen. The columns are the stored fields in the order of
// m_stored, without row id and version in front.
bool Table::ScanStoredFields(const std::function<bool(const DbRow &)> &each)
{
    if (!checkActive())
        return false;
    const SqlDialect &d = m_engine->dialect();
    QStringList cols;
    for (int i : m_stored)
        cols << d.quote(m_def.fields[i].name);
    QVariantList params;
    // As a page read: the order's index gives the rows, no sort of the whole table.
    const QString base = whereBase(params, true);
    const QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + d.quote(m_def.tableName) + (base.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base) + orderBy(false);
    if (!m_engine->scan(sql, params, each))
        return failFromEngine(QStringLiteral("Feil under lesing av tabellen"));
    return true;
}

// ---- bookmarks ---------------------------------------------------------------------------

Bookmark Table::GetBookmark() const
{
    // A record being inserted has no row id to point to, so the bookmark is then an empty one.
    const Row *r = (m_state == TableState::Browse || m_state == TableState::Edit) ? activeRow() : nullptr;
    if (m_state == TableState::Edit && m_cur >= 0)
        return Bookmark{m_window[size_t(m_cur)].rid};
    return r ? Bookmark{r->rid} : Bookmark{};
}

bool Table::GotoBookmark(const Bookmark &bookmark)
{
    if (!checkActive() || !checkBrowseMode())
        return false;
    if (!bookmark.isValid())
        return fail(0, QStringLiteral("Ugyldig bokmerke"), m_def.tableName);
    if (!runEvent(BeforeScroll))
        return false;
    ensureLoaded();
    // A record already in the window needs no statement and keeps the neighbours that were read.
    // Otherwise positionOn() looks it up, and a record that the filter or the link leaves out is
    // not found.
    for (int i = 0; i < int(m_window.size()); ++i) {
        if (m_window[size_t(i)].rid == bookmark.rowId) {
            m_cur = i;
            m_bof = m_eof = false;
            notify(Notify::Move);
            runEvent(AfterScroll);
            return true;
        }
    }
    if (!positionOn(bookmark.rowId))
        return false;
    notify(Notify::Move);
    runEvent(AfterScroll);
    return true;
}

bool Table::BookmarkValid(const Bookmark &bookmark)
{
    if (!Active() || !bookmark.isValid())
        return false;
    Row r;
    bool found = false;
    return fetchByRowId(bookmark.rowId, r, found) && found;
}

bool Table::Refresh()
{
    if (!checkActive() || !checkBrowseMode())
        return false;
    invalidateCounts();
    ++m_changes;
    const Row *r = m_unloaded ? nullptr : activeRow();
    if (!r) {
        if (!loadFromStart())
            return false;
    } else {
        // The row id and the key are copied because r points into the window, which is replaced
        // below. The cursor returns to the same record, or, if it is gone, to the first one at or
        // after its old key.
        const qint64 rid = r->rid;
        const QVariantList key = keyOf(*r);
        Row row;
        bool found = false;
        if (!fetchByRowId(rid, row, found))
            return false;
        if (found) {
            // The row just read is the window: reading it again by positionOn() would only
            // repeat the statement.
            m_unloaded = false;
            resetWindow();
            m_window.push_back(std::move(row));
            m_cur = 0;
            m_bof = m_eof = false;
        } else if (!positionNear(key)) {
            return false;
        }
    }
    // Must be raised before the notice: detail tables answer LayoutChange by comparing this number
    // with the one they saw last.
    ++m_refreshes;
    notify(Notify::Layout);
    return true;
}

// ---- editing -----------------------------------------------------------------------------

bool Table::Edit()
{
    if (!checkActive())
        return false;
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        return true;
    if (ReadOnly())
        return refuseChange();
    // An empty table has nothing to edit, so a new record is begun. The test also makes the
    // delayed first read, after which m_cur points to a row.
    if (IsEmpty())
        return Insert();
    if (!runEvent(BeforeEdit))
        return false;
    // Edit what the database holds now, not what was read a while ago.
    Row fresh;
    bool found = false;
    const qint64 rid = m_window[size_t(m_cur)].rid;
    {
        // The record is looked up by row id alone, without filter or link, so that the one Post()
        // keeps current after it has left the filter can be edited again.
        QVariantList params{rid};
        const SqlDialect &d = m_engine->dialect();
        const QString sql = QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + d.quote(m_def.tableName)
            + QStringLiteral(" WHERE ") + SqlDialect::rowIdColumn() + QStringLiteral(" = ?");
        QVariantList raw;
        if (!m_engine->query(sql, params, [&](const QVariantList &r) {
                raw = r;
                found = true;
                return false;
            }))
            return failFromEngine(QStringLiteral("Kan ikke redigere denne posten"));
        if (found)
            fresh = makeRow(raw);
    }
    if (!found)
        return fail(DbErrorCode::RecordChanged, QStringLiteral("Posten er slettet av en annen bruker"), m_def.tableName);
    // The window row gets the fresh values too, since oldFieldValue() and the before values in
    // Post() are taken from it. The buffer carries the version just read, which the UPDATE will be
    // checked against.
    m_window[size_t(m_cur)] = fresh;
    m_buffer = typedRow(fresh);
    m_changed = QList<bool>(m_fieldList.size(), false);
    m_modified = false;
    m_state = TableState::Edit;
    notify(Notify::State);
    notify(Notify::Data);
    runEvent(AfterEdit);
    return true;
}

// The new record exists only in m_buffer until Post(). The window and m_cur are left alone, so
// Cancel() comes back to the record that was current. Values from the link, the defaults and
// OnNewRecord do not set m_modified, so leaving the record untouched cancels it instead of storing
// it.
bool Table::Insert()
{
    if (!checkActive())
        return false;
    if (ReadOnly())
        return refuseChange();
    if (!checkBrowseMode())
        return false;
    if (!runEvent(BeforeInsert) || !runEvent(BeforeScroll))
        return false;
    ensureLoaded();
    m_insertAt = m_cur < 0 ? 0 : m_cur;
    m_buffer = Row();
    m_buffer.typed = true;
    m_buffer.values.resize(m_fieldList.size());
    m_changed = QList<bool>(m_fieldList.size(), false);
    m_state = TableState::Insert;
    // A new record takes the master's link values and the layout's default expressions.
    if (m_masterSource && !m_masterFields.isEmpty()) {
        const QVariantList mv = masterValues();
        for (int i = 0; i < m_masterFields.size(); ++i) {
            const int fi = m_def.fieldIndex(m_masterFields[i]);
            QVariant v;
            if (fi >= 0 && m_fieldList[fi]->Convert(mv.value(i), v)) {
                m_buffer.values[fi] = v;
                m_changed[fi] = true;
            }
        }
    }
    for (int i = 0; i < m_fieldList.size(); ++i) {
        QString e = m_def.fields[i].defaultExpression.trimmed();
        if (e.isEmpty() || m_def.fields[i].calculated)
            continue;
        // A quoted default is a text literal: the outer quotes go and doubled ones become single,
        // so 'A''4' gives A'4. The size test keeps a lone quote from being taken as both the
        // opening and the closing one.
        if (e.size() >= 2 && e.startsWith(QLatin1Char('\'')) && e.endsWith(QLatin1Char('\'')))
            e = e.mid(1, e.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        QVariant v;
        // Boolean defaults may also be written as Norwegian or English words. These are tried only
        // when the field's own conversion has refused the text, and an unknown word leaves the
        // field null.
        if (!m_fieldList[i]->Convert(e, v) && m_fieldList[i]->DataType() == FieldType::Boolean) {
            const QString l = e.toLower();
            if (l == QLatin1String("ja") || l == QLatin1String("yes"))
                v = true;
            else if (l == QLatin1String("nei") || l == QLatin1String("no"))
                v = false;
        }
        if (!v.isNull()) {
            m_buffer.values[i] = v;
            m_changed[i] = true;
        }
    }
    calcFields(m_buffer);
    notify(Notify::State);
    notify(Notify::Data);
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (const AbortOperation &) {
        // The handler may have posted or cancelled the record before it aborted, and then there is
        // no insert left to take back.
        if (m_state == TableState::Insert) {
            m_state = TableState::Browse;
            notify(Notify::State);
            notify(Notify::Data);
        }
        return aborted();
    }
    if (m_state != TableState::Insert)
        return true;  // the handler posted or cancelled it itself
    m_modified = false;   // only what the user changes counts as a change
    runEvent(AfterInsert);
    runEvent(AfterScroll);
    return m_state != TableState::Inactive;
}

bool Table::Append()
{
    // The new record goes where the table's order puts it; the cursor shows it at the end.
    return Insert();
}

// Writes the new record or the changed columns, and then makes the stored version the current row.
// When the write is refused the state stays Edit or Insert with the buffer intact, so the user can
// correct the record and post again.
bool Table::Post()
{
    if (!checkActive())
        return false;
    if (m_state == TableState::Browse)
        return true;
    if (ReadOnly())
        return refuseChange();
    // The controls hand in their last values before BeforePost and the check of required fields,
    // so that both see what will be stored.
    notify(Notify::UpdateData);
    if (!runEvent(BeforePost))
        return false;
    if (m_state != TableState::Edit && m_state != TableState::Insert)
        return true;  // the handler finished the record itself
    for (int i : m_stored) {
        const Field *f = m_fieldList[i];
        const QVariant &v = m_buffer.values[i];
        // An empty text counts as no value in a required field, just like null.
        if (f->Required() && (v.isNull() || (f->IsText() && v.toString().isEmpty())))
            return fail(DbErrorCode::FieldRequired, QStringLiteral("Feltet '%1' må ha en verdi").arg(f->FieldName()),
                        f->FieldName());
    }
    const SqlDialect &d = m_engine->dialect();
    const QString table = d.quote(m_def.tableName);
    const bool inserting = m_state == TableState::Insert;
    QVariantList storedRaw;
    RecordWrite write;
    // The loop runs again only when OnPostError answers Retry. The statement is built anew each
    // time, because the handler may have changed the very value that was refused.
    for (;;) {
        QVariantList params;
        QString sql;
        if (inserting) {
            QStringList cols, vals;
            for (int i : m_stored) {
                const FieldDef &f = m_def.fields[i];
                const QVariant &v = m_buffer.values[i];
                // An empty counter field gets the number after the highest in use, worked out
                // inside the INSERT itself: 42 after 41, and 1 in an empty table. Other null
                // fields are left out of the statement, so the columns' own defaults apply.
                if (v.isNull() && f.type == FieldType::AutoInc) {
                    cols << d.quote(f.name);
                    vals << QStringLiteral("(SELECT COALESCE(MAX(%1), 0) + 1 FROM %2)").arg(d.quote(f.name), table);
                } else if (!v.isNull()) {
                    cols << d.quote(f.name);
                    vals << QStringLiteral("?");
                    params << v;
                }
            }
            sql = cols.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
        } else {
            QStringList sets;
            for (int i : m_stored) {
                if (!m_changed.value(i))
                    continue;
                sets << d.quote(m_def.fields[i].name) + QStringLiteral(" = ?");
                params << m_buffer.values[i];
            }
            // With no column changed there is nothing to write, and the version stays the same.
            // The record still leaves the edit, and AfterPost runs as for other posts.
            if (sets.isEmpty()) {
                m_state = TableState::Browse;
                m_modified = false;
                notify(Notify::State);
                notify(Notify::Data);
                runEvent(AfterPost);
                return true;
            }
            // Every stored change raises the version by one. If the record was read at version 5
            // and another user has since stored it, it now stands at 6, the condition on 5 matches
            // no row, and the other user's change is not overwritten.
            sets << SqlDialect::versionColumn() + QStringLiteral(" = ") + SqlDialect::versionColumn() + QStringLiteral(" + 1");
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4 = ?")
                      .arg(table, sets.join(QStringLiteral(", ")), SqlDialect::rowIdColumn(), SqlDialect::versionColumn());
            params << m_buffer.rid << m_buffer.version;
        }
        // A linked value is the write hook's to give (it may write it in this unit).
        sql += QStringLiteral(" RETURNING ") + selectList(false);
        // Only a unit of work of its own can be tried again: inside a caller's, the refused
        // statement has spoilt the whole unit.
        const bool ownUnit = !m_engine->inTransaction();
        Transaction unit(*m_engine);
        if (!unit.begun())
            return failFromEngine(QStringLiteral("Kan ikke lagre denne posten"));
        bool got = false;
        if (!m_engine->query(sql, params, [&](const QVariantList &r) {
                storedRaw = r;
                got = true;
                return true;
            })) {
            unit.rollback();
            if (ownUnit && OnPostError) {
                const DbError refused = m_engine->lastError();
                const DataAction action = OnPostError(*this, refused);
                if (action == DataAction::Retry && (m_state == TableState::Edit || m_state == TableState::Insert))
                    continue;
                if (action == DataAction::Abort)
                    return aborted();
                // The handler's own look-ups must not replace the refusal that is reported.
                m_error = refused;
                if (m_error.message.isEmpty())
                    m_error.message = QStringLiteral("Kan ikke lagre denne posten");
                if (m_error.detail.isEmpty())
                    m_error.detail = m_def.tableName;
                return false;
            }
            return failFromEngine(QStringLiteral("Kan ikke lagre denne posten"));
        }
        // Nothing was returned, so the row id and version matched no record. The count that
        // follows only chooses between the messages for changed and deleted.
        if (!got) {
            unit.rollback();
            QVariant exists;
            m_engine->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, SqlDialect::rowIdColumn()),
                                 {m_buffer.rid}, exists);
            return fail(DbErrorCode::RecordChanged,
                        exists.toLongLong() > 0 ? QStringLiteral("Posten er endret av en annen bruker etter at den ble lest")
                                                : QStringLiteral("Posten er slettet av en annen bruker"),
                        m_def.tableName);
        }
        write.kind = inserting ? RecordWrite::Kind::Insert : RecordWrite::Kind::Update;
        write.before = inserting || m_cur < 0 ? QVariantList(m_fieldList.size()) : typedRow(m_window[size_t(m_cur)]).values;
        write.after = typedRow(makeRow(storedRaw)).values;
        // The RETURNING list gave NULL for the linked fields, so they start from their old values,
        // and an update whose hook sets nothing keeps them.
        for (int i : m_linked)
            write.after[i] = write.before.value(i);
        // The hook runs before the commit, so what it writes through the same engine is stored or
        // undone together with the record.
        if (InWriteUnit && !InWriteUnit(*this, write)) {
            unit.rollback();
            return failFromEngine(QStringLiteral("Kan ikke lagre denne posten"));
        }
        if (!unit.commit())
            return failFromEngine(QStringLiteral("Kan ikke lagre denne posten"));
        break;
    }
    // The linked values as the hook left them go back into the raw row, after the row id, the
    // version and the stored fields. They are turned into database form because makeRow() expects
    // unconverted values.
    for (int j = 0; j < m_linked.size(); ++j)
        storedRaw[2 + int(m_stored.size()) + j] = d.toDb(write.after.value(m_linked[j]));
    const Row stored = makeRow(storedRaw);

    // Back to browsing, on the stored record when the filter and link still let it through.
    bool keyKept = !inserting && m_cur >= 0 && keyOf(m_window[size_t(m_cur)]) == keyOf(stored);
    // A change that takes the record out of the filter leaves the list as well, even when its
    // place in the order is the same (an unread entry marked as read under "unread").
    if (keyKept && m_filtered) {
        Row check;
        bool visible = true;
        if (fetchByRowId(stored.rid, check, visible) && !visible)
            keyKept = false;
    }
    m_state = TableState::Browse;
    m_modified = false;
    // An update that keeps its place changes neither the count nor the position of other records,
    // so the caches and the neighbours in the window are kept.
    if (inserting || !keyKept)
        invalidateCounts();
    if (keyKept) {
        m_window[size_t(m_cur)] = stored;
    } else {
        // The stored record stays current even when the filter no longer lets it through, so
        // that a rule that posts and goes on editing edits this record and no other; moving
        // on reads its neighbours in order from its key.
        resetWindow();
        m_window.push_back(stored);
        m_cur = 0;
        m_bof = m_eof = false;
        Row check;
        bool visible = false;
        fetchByRowId(stored.rid, check, visible);
        // Marks a current row that the filter or the link leaves out. It has no position of its
        // own in the table, so searches by position do not use the window as a known place while
        // this is set.
        m_ghost = !visible;
    }
    m_error.clear();
    ++m_changes;
    notify(Notify::State);
    notify(Notify::Layout);
    runEvent(AfterPost);
    return true;
}

// An edit did not touch the window row, so dropping the buffer is enough to bring back the values
// that Edit() read. After an insert a whole row vanishes from the display, hence the wider notice.
bool Table::Cancel()
{
    if (!checkActive())
        return false;
    if (m_state == TableState::Browse)
        return true;
    if (!runEvent(BeforeCancel))
        return false;
    const bool wasInsert = m_state == TableState::Insert;
    m_state = TableState::Browse;
    m_modified = false;
    m_buffer = Row();
    notify(Notify::State);
    notify(wasInsert ? Notify::Layout : Notify::Data);
    runEvent(AfterCancel);
    return true;
}

// An open edit of the record is dropped without being posted. A record still being inserted is not
// in the database, so deleting it is the same as cancelling it.
bool Table::Delete()
{
    if (!checkActive())
        return false;
    if (ReadOnly())
        return refuseChange();
    if (m_state == TableState::Insert)
        return Cancel();
    if (IsEmpty())
        return fail(0, QStringLiteral("Tabellen er tom"), m_def.tableName);
    if (!runEvent(BeforeDelete) || !runEvent(BeforeScroll))
        return false;
    const qint64 rid = m_window[size_t(m_cur)].rid;
    // Copied now because the row is erased from the window below, and the key is needed to find
    // the place again if no other row is held.
    const QVariantList key = keyOf(m_window[size_t(m_cur)]);
    const SqlDialect &d = m_engine->dialect();
    qint64 changes = 0;
    Transaction unit(*m_engine);
    if (!unit.begun())
        return failFromEngine(QStringLiteral("Kan ikke slette posten"));
    if (!m_engine->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(d.quote(m_def.tableName), SqlDialect::rowIdColumn()),
                        {rid}, &changes)) {
        unit.rollback();
        return failFromEngine(QStringLiteral("Kan ikke slette posten"));
    }
    // The hook is told only of a deletion that took place, and inside the transaction, so a
    // refusal from it brings the record back.
    if (changes > 0 && InWriteUnit) {
        RecordWrite write;
        write.kind = RecordWrite::Kind::Delete;
        write.before = typedRow(m_window[size_t(m_cur)]).values;
        if (!InWriteUnit(*this, write)) {
            unit.rollback();
            return failFromEngine(QStringLiteral("Kan ikke slette posten"));
        }
    }
    if (!unit.commit())
        return failFromEngine(QStringLiteral("Kan ikke slette posten"));
    ++m_changes;
    m_state = TableState::Browse;
    m_modified = false;
    // After the erase m_cur already points to the record that followed. Only when the deleted row
    // was the last one held are more rows read, and if there are none the cursor steps back to the
    // new last row.
    m_window.erase(m_window.begin() + m_cur);
    const qint64 count = m_count;
    m_anchors.clear();
    // A known count is lowered instead of counted again, while 0 or unknown becomes -1. The start
    // of the window is still right, since only rows behind the deleted one have shifted.
    m_count = count > 0 ? count - 1 : -1;
    if (m_window.empty()) {
        // The window held only this record: read on from where it stood.
        positionNear(key);
    } else if (m_cur >= int(m_window.size()) && !extendForward()) {
        m_cur = int(m_window.size()) - 1;
    }
    m_bof = m_window.empty();
    m_eof = m_window.empty();
    // No row was deleted because somebody else had already removed it. The window has dropped it
    // all the same, the error says why, and the After events are not run.
    if (changes == 0)
        fail(DbErrorCode::RecordChanged, QStringLiteral("Posten er slettet av en annen bruker"), m_def.tableName);
    notify(Notify::State);
    notify(Notify::Layout);
    if (changes == 0)
        return false;
    runEvent(AfterDelete);
    runEvent(AfterScroll);
    return true;
}

// ---- filter and index --------------------------------------------------------------------

bool Table::SetFilter(const QString &text)
{
    m_error.clear();
    if (Active() && m_filtered) {
        if (!checkBrowseMode())
            return false;
        std::unique_ptr<FilterNode> node;
        if (!parseFilter(text, node)) {
            // A text that does not parse is kept, but filtering is turned off and the unfiltered
            // records are shown. The error is put aside because the notices in afterLayoutChange()
            // may run code that calls this table and clears it.
            const DbError e = m_error;
            m_filterText = text;
            m_filtered = false;
            m_query.SetFilter(nullptr);
            afterLayoutChange();
            m_error = e;
            return false;
        }
        m_filterText = text;
        m_query.SetFilter(std::move(node));
        afterLayoutChange();
        return true;
    }
    // With the table closed or the filter off, the text is only stored. It is parsed when
    // SetFiltered() turns the filter on or Open() finds it on.
    m_filterText = text;
    return true;
}

// On a closed table this only notes the choice for Open(). On an open one a filter text that does
// not parse gives false and leaves the table unfiltered as it was.
bool Table::SetFiltered(bool on)
{
    m_error.clear();
    if (!Active()) {
        m_filtered = on;
        return true;
    }
    if (on == m_filtered)
        return true;
    if (!checkBrowseMode())
        return false;
    if (on) {
        std::unique_ptr<FilterNode> node;
        if (!parseFilter(m_filterText, node))
            return false;
        m_query.SetFilter(std::move(node));
    } else {
        m_query.SetFilter(nullptr);
    }
    m_filtered = on;
    afterLayoutChange();
    return true;
}

// The index name and the list of fields are alternatives, so setting one clears the other. On a
// closed table an empty name leaves the list in place; on an open one it clears both, and the
// order becomes that of the row id.
bool Table::SetIndexName(const QString &name)
{
    m_error.clear();
    if (!Active()) {
        m_indexName = name;
        if (!name.isEmpty())
            m_indexFields.clear();
        return true;
    }
    return changeOrder(name, {});
}

bool Table::SetIndexFieldNames(const QStringList &fields)
{
    m_error.clear();
    if (!Active()) {
        m_indexFields = fields;
        if (!fields.isEmpty())
            m_indexName.clear();
        return true;
    }
    return changeOrder({}, fields);
}

bool Table::changeOrder(const QString &name, const QStringList &fields)
{
    if (!checkBrowseMode())
        return false;
    const QString oldName = m_indexName;
    const QStringList oldFields = m_indexFields;
    const Row *cur = m_unloaded ? nullptr : activeRow();
    // The row is copied since cur points into the window, which is reset below.
    const std::optional<Row> keep = cur ? std::optional<Row>(*cur) : std::nullopt;
    m_indexName = name;
    m_indexFields = fields;
    if (!buildOrder()) {
        // buildOrder() has already cleared the order, so the old one must be built again for the
        // rows still held. That call can set an error of its own, so the reason for the refusal is
        // put aside and restored.
        const DbError e = m_error;
        m_indexName = oldName;
        m_indexFields = oldFields;
        buildOrder();
        m_error = e;
        return false;
    }
    const qint64 count = m_count; // the same records, in another order
    invalidateCounts();
    m_count = count;
    if (keep) {
        // The current record is the same in any order; its neighbours are read when needed.
        resetWindow();
        m_window.push_back(*keep);
        m_cur = 0;
        m_bof = m_eof = false;
    } else {
        loadFromStart();
    }
    m_error.clear();
    notify(Notify::Layout);
    return true;
}

Field *Table::OrderField() const
{
    // The last key part is the row identity, which every order ends with.
    if (!Active() || m_query.Key().size() < 2 || m_query.Key().front().field < 0)
        return nullptr;
    return m_fieldList.value(m_query.Key().front().field);
}

QStringList Table::IndexNames()
{
    QStringList names;
    QList<IndexDef> list;
    if (m_engine && m_engine->isOpen() && m_engine->tableExists(m_def.tableName) && m_engine->indexes(m_def.tableName, list))
        for (const IndexDef &x : list)
            names << x.name;
    return names;
}

bool Table::HasIndex(const QString &name)
{
    for (const QString &n : IndexNames())
        if (DbEngine::normalIndexName(n) == DbEngine::normalIndexName(name))
            return true;
    return false;
}

// Works on a closed table as well, and ensureTable() runs first because the index needs a table to
// be made on.
bool Table::AddIndex(const QString &name, const QString &fields, bool unique, bool descending, bool caseInsensitive)
{
    m_error.clear();
    if (!m_engine || !m_engine->isOpen())
        return fail(DbErrorCode::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), m_databaseName);
    if (!m_engine->ensureTable(m_def))
        return failFromEngine(QStringLiteral("Kan ikke åpne tabell"));
    IndexDef x;
    x.name = name;
    // Fields are separated by semicolons: a text such as Navn; Dato; gives the two fields Navn and
    // Dato, as empty parts are skipped and spaces trimmed.
    x.fields = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &f : x.fields)
        f = f.trimmed();
    x.unique = unique;
    x.descending = descending;
    x.caseInsensitive = caseInsensitive;
    if (!m_engine->addIndex(m_def.tableName, m_def, x))
        return failFromEngine(QStringLiteral("Kan ikke lage index: %1").arg(name));
    return true;
}

bool Table::DeleteIndex(const QString &name)
{
    m_error.clear();
    if (!m_engine || !m_engine->isOpen())
        return fail(DbErrorCode::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), m_databaseName);
    if (!m_engine->dropIndex(m_def.tableName, name))
        return failFromEngine(QStringLiteral("Kan ikke slette indeksen %1").arg(name));
    // The table was sorted by the index just removed. buildOrder() would no longer find that name,
    // so the order goes back to the row id.
    if (Active() && DbEngine::normalIndexName(name) == DbEngine::normalIndexName(m_indexName))
        SetIndexName(QString());
    return true;
}

bool Table::FindNearest(const QVariantList &values)
{
    if (!checkActive() || !checkBrowseMode())
        return false;
    if (m_query.Key().size() < 2)
        return fail(0, QStringLiteral("Tabellen har ingen indeks valgt"), m_def.tableName);
    QVariantList key;
    // The last key part is the row id, which callers do not search for. An order on Navn;Dato has
    // three parts, so two values at most are used and further ones ignored. Fewer values than
    // fields make a search on the leading fields only.
    for (int i = 0; i < values.size() && i < m_query.Key().size() - 1; ++i) {
        QVariant v;
        QString why;
        if (!m_fieldList[m_query.Key()[i].field]->Convert(values[i], v, &why))
            return fail(0, why, m_def.tableName);
        key << v;
    }
    if (!runEvent(BeforeScroll))
        return false;
    if (!positionNear(key))
        return false;
    notify(Notify::Move);
    runEvent(AfterScroll);
    return true;
}

// The match is tested with a separate one-row read, so an unsuccessful search leaves the cursor
// where it was and runs no scroll events. Not finding the key returns false without an error set;
// only a failed read or an unusable value sets one.
bool Table::FindKey(const QVariantList &values)
{
    if (!checkActive() || !checkBrowseMode())
        return false;
    if (m_query.Key().size() < 2)
        return fail(0, QStringLiteral("Tabellen har ingen indeks valgt"), m_def.tableName);
    QVariantList key;
    for (int i = 0; i < values.size() && i < m_query.Key().size() - 1; ++i) {
        QVariant v;
        QString why;
        if (!m_fieldList[m_query.Key()[i].field]->Convert(values[i], v, &why))
            return fail(0, why, m_def.tableName);
        key << v;
    }
    std::deque<Row> rows;
    // At or after the key, first row only: a match is one whose key starts with the values.
    if (!fetch(key, false, true, 1, rows))
        return false;
    if (rows.empty())
        return false;
    // The row is converted first, because the search values have been through Convert() and can
    // only be compared with field values of the same type.
    const Row first = typedRow(rows.front());
    for (int i = 0; i < key.size(); ++i)
        if (first.values.value(m_query.Key()[i].field) != key[i])
            return false;
    return FindNearest(values);
}

// ---- master link -------------------------------------------------------------------------

DataSource *Table::MasterSource() const
{
    return m_masterSource.data();
}

void Table::SetMasterSource(DataSource *source)
{
    // The old connections must go first, or the table would keep answering to the previous master
    // as well.
    for (auto &c : m_masterConn)
        QObject::disconnect(c);
    m_masterSource = source;
    if (source) {
        // Only a notice for the whole record counts. A change to a single field while the master
        // is being edited does not in itself send the detail looking for new records.
        m_masterConn[0] = connect(source, &DataSource::DataChange, this, [this](Field *f) {
            if (!f)
                masterChanged();
        });
        m_masterConn[1] = connect(source, &DataSource::LayoutChange, this, [this] { masterChanged(); });
        m_masterConn[2] = connect(source, &DataSource::StateChange, this, [this] { masterChanged(); });
        m_masterConn[3] = connect(source, &QObject::destroyed, this, [this] { m_masterSource = nullptr; });
    }
    if (Active()) {
        m_masterKey = masterValues();
        m_masterLinked = masterActive();
        m_masterRefreshes = masterRefreshes();
        afterLayoutChange();
    }
}

void Table::SetMasterFields(const QStringList &fields)
{
    m_masterFields = fields;
    if (Active()) {
        m_masterKey = masterValues();
        m_masterLinked = masterActive();
        m_masterRefreshes = masterRefreshes();
        afterLayoutChange();
    }
}

// The master sends many notices that leave the link as it was. Comparing with the recorded values
// keeps the detail from dropping its rows and its cursor for those.
void Table::masterChanged()
{
    if (!Active())
        return;
    const QVariantList key = masterValues();
    const bool linked = masterActive();
    // A master read afresh re-reads its details too: another desk may have changed them.
    const qint64 refreshes = masterRefreshes();
    if (key == m_masterKey && linked == m_masterLinked && refreshes == m_masterRefreshes)
        return;
    // An open edit is finished while m_masterKey still holds the old link, since Post() checks the
    // stored record against it. If the edit cannot be ended, the detail stays with the old master
    // record.
    if (!checkBrowseMode())
        return;
    m_masterKey = key;
    m_masterLinked = linked;
    m_masterRefreshes = refreshes;
    afterLayoutChange();
    if (!IsEmpty())
        runEvent(AfterScroll);
}
