#include "dbengine.h"

#include "transaction.h"

#include <QCryptographicHash>

bool DbEngine::begin()
{
    if (m_depth++ > 0)
        return true;
    m_failed = false;
    if (!beginTransaction()) {
        m_depth = 0;
        return false;
    }
    return true;
}

bool DbEngine::commit()
{
    if (m_depth <= 0)
        return true;
    if (--m_depth > 0)
        return !m_failed;
    if (m_failed) {
        // An inner step rolled back: the whole unit goes.
        rollbackTransaction();
        return false;
    }
    return commitTransaction();
}

void DbEngine::rollback()
{
    if (m_depth <= 0)
        return;
    if (--m_depth > 0) {
        m_failed = true;
        return;
    }
    const DbError keep = m_error; // the error that made us roll back is the one to report
    rollbackTransaction();
    m_catalogReady = false; // it may have been created inside the unit that went
    m_indexCache.clear();
    m_error = keep;
}

namespace {

// A row of query() seen as a scanned row: numbers in place, everything else through value().
class VariantRow : public DbRow {
public:
    explicit VariantRow(const QVariantList &values) : m_values(values) {}
    int columnCount() const override { return int(m_values.size()); }
    Kind kind(int column) const override
    {
        const QVariant &v = m_values[column];
        if (!v.isValid() || v.isNull())
            return Kind::Null;
        switch (v.metaType().id()) {
        case QMetaType::LongLong:
            return Kind::Integer;
        case QMetaType::Double:
            return Kind::Float;
        default:
            return Kind::Other;
        }
    }
    qint64 integer(int column) const override { return m_values[column].toLongLong(); }
    double real(int column) const override { return m_values[column].toDouble(); }
    QByteArrayView utf8(int) const override { return {}; }
    QVariant value(int column) const override { return m_values[column]; }

private:
    const QVariantList &m_values;
};

} // namespace

bool DbEngine::scan(const QString &sql, const QVariantList &params, const std::function<bool(const DbRow &)> &row)
{
    return query(sql, params, [&row](const QVariantList &values) { return row(VariantRow(values)); });
}

bool DbEngine::queryRows(const QString &sql, const QVariantList &params, QList<QVariantList> &rows)
{
    rows.clear();
    return query(sql, params, [&rows](const QVariantList &r) {
        rows.append(r);
        return true;
    });
}

bool DbEngine::queryValue(const QString &sql, const QVariantList &params, QVariant &value)
{
    value = QVariant();
    return query(sql, params, [&value](const QVariantList &r) {
        if (!r.isEmpty())
            value = r.first();
        return false;
    });
}

void DbEngine::setError(int code, const QString &message, const QString &detail)
{
    m_error.code = code;
    m_error.message = message;
    m_error.detail = detail;
    m_error.aborted = false;
}

bool DbEngine::lockExclusive(const QString &)
{
    return true;
}

void DbEngine::unlockExclusive(const QString &)
{
}

bool DbEngine::lockSchema()
{
    // A back end whose transactions take the database's one write lock (SQLite's BEGIN
    // IMMEDIATE) is serialised already.
    return inTransaction();
}

QString DbEngine::normalIndexName(const QString &name)
{
    return name.left(31).toLower();
}

QString DbEngine::physicalIndexName(const QString &table, const QString &name) const
{
    // Index names are per database on both engines and may hold any character; a digest of
    // table and name is unique, short and needs no escaping.
    const QByteArray key = (table.toLower() + QLatin1Char('\n') + normalIndexName(name)).toUtf8();
    return QStringLiteral("rkx_")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
}

QString DbEngine::autoIncIndexName(const QString &table, const QString &field) const
{
    return physicalIndexName(table, QStringLiteral("\n") + field);
}

bool DbEngine::ensureIndexCatalog()
{
    if (m_catalogReady)
        return true;
    // Only made when missing: a desk whose role may use the tables but not create any (as on
    // a shared server) must not be stopped by the attempt.
    if (tableExists(SqlDialect::indexCatalogTable())) {
        m_catalogReady = true;
        return true;
    }
    const SqlDialect &d = dialect();
    // IF NOT EXISTS alone does not keep two desks apart on every server: one of them can still
    // fail on the catalogue's own unique names.
    Transaction unit(*this);
    if (!unit.begun())
        return false;
    clearError();
    const bool there = lockSchema() && tableExists(SqlDialect::indexCatalogTable());
    if (m_error.isError())
        return false;
    if (there) {
        m_catalogReady = unit.commit();
        return m_catalogReady;
    }
    const QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_name TEXT NOT NULL, "
                                       "index_key TEXT NOT NULL, index_name TEXT NOT NULL, "
                                       "fields TEXT NOT NULL, is_unique INTEGER NOT NULL, "
                                       "is_descending INTEGER NOT NULL, is_caseless INTEGER NOT NULL, "
                                       "PRIMARY KEY (table_name, index_key))")
                            .arg(d.quote(SqlDialect::indexCatalogTable()));
    if (!exec(sql) || !unit.commit())
        return false;
    m_catalogReady = true;
    return true;
}

bool DbEngine::indexes(const QString &table, QList<IndexDef> &out)
{
    out.clear();
    // A database that may only be read and has no catalogue has no indexes by name either.
    if (isReadOnly() && !m_catalogReady && !tableExists(SqlDialect::indexCatalogTable()))
        return !m_error.isError();
    if (!ensureIndexCatalog())
        return false;
    const SqlDialect &d = dialect();
    return query(QStringLiteral("SELECT index_name, fields, is_unique, is_descending, is_caseless FROM %1 "
                                "WHERE table_name = ? ORDER BY index_key")
                     .arg(d.quote(SqlDialect::indexCatalogTable())),
                 {table.toLower()}, [&out](const QVariantList &r) {
                     IndexDef x;
                     x.name = r.value(0).toString();
                     x.fields = r.value(1).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
                     x.unique = r.value(2).toLongLong() != 0;
                     x.descending = r.value(3).toLongLong() != 0;
                     x.caseInsensitive = r.value(4).toLongLong() != 0;
                     out.append(x);
                     return true;
                 });
}

bool DbEngine::findIndex(const QString &table, const QString &name, IndexDef &out, bool &found)
{
    found = false;
    const QString key = normalIndexName(name);
    for (int pass = 0; pass < 2 && !found; ++pass) {
        auto it = m_indexCache.constFind(table.toLower());
        if (pass == 1 || it == m_indexCache.constEnd()) {
            QList<IndexDef> list;
            if (!indexes(table, list))
                return false;
            m_indexCache.insert(table.toLower(), list);
            it = m_indexCache.constFind(table.toLower());
            pass = 1;
        }
        for (const IndexDef &x : it.value())
            if (normalIndexName(x.name) == key) {
                out = x;
                found = true;
            }
    }
    return true;
}

void DbEngine::setInterruptCheck(std::function<bool()> check)
{
    m_interrupt = std::move(check);
    m_interrupted = false;
}

bool DbEngine::indexLeadsWith(const QString &table, const QString &field, bool &found)
{
    found = false;
    auto it = m_indexCache.constFind(table.toLower());
    if (it == m_indexCache.constEnd()) {
        QList<IndexDef> list;
        if (!indexes(table, list))
            return false;
        it = m_indexCache.insert(table.toLower(), list);
    }
    for (const IndexDef &x : it.value())
        found = found || (!x.fields.isEmpty() && x.fields.first().compare(field, Qt::CaseInsensitive) == 0);
    return true;
}

bool DbEngine::addIndex(const QString &table, const TableDef &def, const IndexDef &index)
{
    const SqlDialect &d = dialect();
    m_indexCache.remove(table.toLower());
    if (index.name.trimmed().isEmpty() || index.fields.isEmpty()) {
        setError(0, QStringLiteral("Indeksen mangler navn eller felt"));
        return false;
    }
    QStringList cols;
    QStringList fieldNames;
    for (const QString &name : index.fields) {
        const FieldDef *f = def.field(name.trimmed());
        if (!f || f->calculated) {
            setError(0, QStringLiteral("Ukjent felt i indeks: %1").arg(name.trimmed()));
            return false;
        }
        fieldNames << f->name;
        QString col = d.quote(f->name);
        if (f->type == FieldType::String || f->type == FieldType::Memo)
            col += d.collate(index.caseInsensitive);
        // In the order the cursor reads by, NULLs included, so that its pages come straight
        // from the index.
        cols << d.orderTerm(col, index.descending);
    }
    // Non-unique indexes end in the row identity: equal keys are then read in a fixed order
    // straight from the index when the cursor pages through them.
    if (!index.unique && !(d.indexesEndInRowId() && !index.descending))
        cols << d.orderTerm(SqlDialect::rowIdColumn(), index.descending);
    if (!ensureIndexCatalog())
        return false;
    Transaction unit(*this);
    if (!unit.begun() || !lockSchema())
        return false;
    const QString phys = physicalIndexName(table, index.name);
    QVariant exists;
    if (!queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE table_name = ? AND index_key = ?")
                        .arg(d.quote(SqlDialect::indexCatalogTable())),
                    {table.toLower(), normalIndexName(index.name)}, exists))
        return false;
    if (exists.toLongLong() > 0) {
        unit.rollback();
        setError(0, QStringLiteral("Indeksen %1 finnes allerede").arg(index.name));
        return false;
    }
    const QString create = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                               .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), d.quote(phys),
                                    d.quote(table), cols.join(QStringLiteral(", ")));
    if (!exec(create)
        || !exec(QStringLiteral("INSERT INTO %1 (table_name, index_key, index_name, fields, is_unique, "
                                "is_descending, is_caseless) VALUES (?, ?, ?, ?, ?, ?, ?)")
                     .arg(d.quote(SqlDialect::indexCatalogTable())),
                 {table.toLower(), normalIndexName(index.name), index.name.left(31),
                  fieldNames.join(QLatin1Char(';')), index.unique ? 1 : 0, index.descending ? 1 : 0,
                  index.caseInsensitive ? 1 : 0}))
        return false;
    return unit.commit();
}

bool DbEngine::dropIndex(const QString &table, const QString &name)
{
    const SqlDialect &d = dialect();
    m_indexCache.remove(table.toLower());
    if (!ensureIndexCatalog())
        return false;
    Transaction unit(*this);
    if (!unit.begun())
        return false;
    qint64 n = 0;
    if (!exec(QStringLiteral("DELETE FROM %1 WHERE table_name = ? AND index_key = ?")
                  .arg(d.quote(SqlDialect::indexCatalogTable())),
              {table.toLower(), normalIndexName(name)}, &n))
        return false;
    if (n == 0) {
        unit.rollback();
        setError(0, QStringLiteral("Indeksen %1 finnes ikke").arg(name));
        return false;
    }
    if (!exec(QStringLiteral("DROP INDEX %1").arg(d.quote(physicalIndexName(table, name)))))
        return false;
    return unit.commit();
}

bool DbEngine::missingLaterIndexes(const TableDef &def, QList<IndexDef> &missing)
{
    missing.clear();
    QList<IndexDef> existing;
    if (!indexes(def.tableName, existing))
        return false;
    for (const IndexDef &x : def.indexes) {
        if (!x.buildLater)
            continue;
        bool found = false;
        for (const IndexDef &e : existing)
            found = found || normalIndexName(e.name) == normalIndexName(x.name);
        if (!found)
            missing.append(x);
    }
    return true;
}

bool DbEngine::buildLaterIndexes(const TableDef &def, const std::function<bool(int done, int total)> &progress)
{
    QList<IndexDef> missing;
    if (!missingLaterIndexes(def, missing))
        return false;
    // Tables made before the layout had its own unique index on the auto-increment number
    // carry a second one on it, which every insert pays for.
    for (const FieldDef &f : def.fields) {
        if (f.type != FieldType::AutoInc || f.calculated || !layoutKeepsUnique(def, f))
            continue;
        IndexDef own;
        bool found = false;
        if (!findIndex(def.tableName, f.name, own, found))
            return false;
        if (found && !exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(dialect().quote(autoIncIndexName(def.tableName, f.name)))))
            return false;
    }
    for (int i = 0; i < missing.size(); ++i) {
        if (progress && !progress(i, int(missing.size()))) {
            setError(0, QStringLiteral("Avbrutt"));
            return false;
        }
        // The stop is also asked while the index is built; its step is then undone whole.
        if (progress)
            setInterruptCheck([&progress, i, n = int(missing.size())] { return !progress(i, n); });
        const bool added = addIndex(def.tableName, def, missing[i]);
        const bool stopped = !added && m_interrupted;
        setInterruptCheck({});
        if (stopped)
            setError(0, QStringLiteral("Avbrutt"));
        if (!added)
            return false;
    }
    if (progress)
        progress(int(missing.size()), int(missing.size()));
    return true;
}

bool DbEngine::layoutKeepsUnique(const TableDef &def, const FieldDef &f)
{
    for (const IndexDef &x : def.indexes)
        if (x.unique && x.fields.size() == 1 && x.fields.first().trimmed().compare(f.name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool DbEngine::ensureTable(const TableDef &def)
{
    const SqlDialect &d = dialect();
    const QString table = def.tableName;
    if (table.isEmpty()) {
        setError(DbErrorCode::CannotOpenTable, QStringLiteral("Tabellen mangler navn"));
        return false;
    }
    if (isReadOnly()) {
        // Read as it is: a missing table or column cannot be made here.
        clearError();
        if (tableExists(table))
            return true;
        if (!m_error.isError())
            setError(DbErrorCode::CannotOpenTable, QStringLiteral("Tabellen finnes ikke i den skrivebeskyttede databasen"), table);
        return false;
    }
    Transaction unit(*this);
    if (!unit.begun())
        return false;
    // Whether the table is there is only known for certain while no other desk can be making it.
    bool ok = lockSchema();
    const bool created = ok && !tableExists(table);
    if (created) {
        QStringList cols{d.rowIdDeclaration(), d.versionDeclaration()};
        for (const FieldDef &f : def.fields)
            if (!f.calculated)
                cols << d.quote(f.name) + QLatin1Char(' ') + d.columnType(f);
        ok = exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(d.quote(table), cols.join(QStringLiteral(", "))));
        // An auto-increment number is unique: a second desk posting the same number gets a
        // key violation instead of a duplicate.
        for (const FieldDef &f : def.fields) {
            if (!ok)
                break;
            // A unique layout index on the number alone does that already.
            if (f.type == FieldType::AutoInc && !f.calculated && !layoutKeepsUnique(def, f))
                ok = exec(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                              .arg(d.quote(autoIncIndexName(table, f.name)), d.quote(table), d.quote(f.name)));
        }
    } else if (ok) {
        QStringList have;
        ok = columnNames(table, have);
        for (QString &h : have)
            h = h.toLower();
        for (const FieldDef &f : def.fields) {
            if (!ok)
                break;
            if (!f.calculated && !have.contains(f.name.toLower()))
                ok = exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                              .arg(d.quote(table), d.quote(f.name), d.columnType(f)));
        }
    }
    QList<IndexDef> existing;
    if (ok)
        ok = indexes(table, existing);
    for (const IndexDef &x : def.indexes) {
        if (!ok)
            break;
        if (x.buildLater && !created)
            continue;
        bool found = false;
        for (const IndexDef &e : existing)
            found = found || normalIndexName(e.name) == normalIndexName(x.name);
        if (!found)
            ok = addIndex(table, def, x);
    }
    if (!ok) {
        if (m_error.code == 0)
            m_error.code = DbErrorCode::CannotOpenTable;
        return false;
    }
    return unit.commit();
}
