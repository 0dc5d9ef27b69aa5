/*
 * Ties a search to an open table's cursor view. Prepare must succeed first, since it sets the
 * engine, query and key expressions that the other members read.
 */
#include "cursorsql.h"

#include "dbengine.h"
#include "field.h"
#include "table.h"

bool CursorSql::Prepare(Table &table, QString *why)
{
    m_table = &table;
    m_engine = table.Engine();
    if (!table.Active() || !m_engine) {
        if (why)
            *why = QStringLiteral("Tabellen er ikke åpen");
        return false;
    }
    m_query = table.Query();
    m_keyExprs.clear();
    for (const CursorQuery::KeyPart &k : m_query.Key())
        m_keyExprs << k.expr();
    return true;
}

// Check found as well as the return value: a query that runs but meets no row leaves key empty and
// found false.
bool CursorSql::KeyOf(qint64 rowId, QVariantList &key, bool &found) const
{
    found = false;
    key.clear();
    const QString sql = QStringLiteral("SELECT ") + KeySelectList() + QStringLiteral(" FROM ") + TableSql()
        + QStringLiteral(" WHERE ") + SqlDialect::rowIdColumn() + QStringLiteral(" = ?");
    return m_engine->query(sql, {rowId}, [&](const QVariantList &row) {
        key = row;
        found = true;
        return false;
    });
}

QVariantList CursorSql::KeyOfCurrent() const
{
    QVariantList key;
    const SqlDialect &d = Dialect();
    for (const CursorQuery::KeyPart &k : m_query.Key()) {
        // A negative field marks the row identity, taken from the bookmark; other values go
        // through toDb to match the database's own form.
        if (k.field < 0)
            key << QVariant(m_table->GetBookmark().rowId);
        else
            key << d.toDb(m_table->Fields().at(k.field)->Value());
    }
    return key;
}
