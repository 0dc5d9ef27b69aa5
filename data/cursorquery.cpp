/*
 * Builds SQL fragments, with a list of values for their placeholders, from the order, filter and
 * master link that the setters store. The setters do no SQL work: Where, OrderBy, KeySelectList
 * and After write their text anew from the current state on each call. SetTable has to come before
 * the builders that quote names or write conditions and order terms, since these go through the
 * stored pointers. Only addresses are kept, so the dialect and the table definition must outlive
 * this object.
 */
#include "cursorquery.h"

#include "filterexpr.h"
#include "sqldialect.h"
#include "tabledef.h"

void CursorQuery::SetTable(const SqlDialect &dialect, const TableDef &def)
{
    m_dialect = &dialect;
    m_def = &def;
}

void CursorQuery::SetOrder(QList<KeyPart> key, bool descending, bool unique)
{
    m_key = std::move(key);
    m_descending = descending;
    m_unique = unique;
}

void CursorQuery::ClearOrder()
{
    m_key.clear();
    m_descending = false;
    m_unique = false;
}

void CursorQuery::SetFilter(std::shared_ptr<const FilterNode> filter)
{
    m_filter = std::move(filter);
}

void CursorQuery::SetMaster(bool linked, QStringList fieldNames, QVariantList values)
{
    m_masterLinked = linked;
    m_masterFields = std::move(fieldNames);
    m_masterValues = std::move(values);
}

QString CursorQuery::TableSql() const
{
    return m_dialect->quote(m_def->tableName);
}

// The collation is added outside noIndex, so a comparison follows the same collation as the ORDER
// BY even when the index is ruled out.
QString CursorQuery::keyExpr(const KeyPart &k, IndexUse use) const
{
    return (use == IndexUse::None ? m_dialect->noIndex(k.column) : k.column) + k.collate;
}

CursorQuery::Condition CursorQuery::Where(IndexUse use) const
{
    const SqlDialect &d = *m_dialect;
    QStringList conds;
    QVariantList params;
    if (m_filter) {
        // Only the column that leads the order may use its index while paging.
        const int leading = use == IndexUse::OrderOnly && m_key.size() > 1 ? m_key.first().field : -1;
        // The first callback names a column, the second gives the text to put around a test on a
        // linked field. The alias rk_l exists only inside that EXISTS, so the two must agree on
        // it. With OrderOnly and a key of field 3 plus the row identity, field 3 stays a bare
        // column and other fields of the table itself go through noIndex.
        const QString sql = FilterToSql(*m_filter, [&](const QString &name) {
            const int i = m_def->fieldIndex(name);
            if (i >= 0 && !m_def->fields[i].linkedTable.isEmpty())
                return QStringLiteral("rk_l.") + d.quote(m_def->fields[i].name);
            const QString col = d.quote(i >= 0 ? m_def->fields[i].name : name);
            return use == IndexUse::Any || (i == leading && i >= 0) ? col : d.noIndex(col);
        }, params, [&](const QString &name) {
            // A linked field is tested on its own row, as a semi-join the planner can hash.
            const int i = m_def->fieldIndex(name);
            if (i < 0 || m_def->fields[i].linkedTable.isEmpty())
                return QPair<QString, QString>();
            const QString linked = d.quote(m_def->fields[i].linkedTable);
            const QString id = d.quote(QStringLiteral("id"));
            return QPair<QString, QString>(
                QStringLiteral("EXISTS (SELECT 1 FROM %1 rk_l WHERE rk_l.%2 = %3.%2 AND ").arg(linked, id, d.quote(m_def->tableName)),
                QStringLiteral(")"));
        });
        // The parentheses keep an OR inside the filter from escaping the AND that joins it to the
        // master link.
        conds << QLatin1Char('(') + sql + QLatin1Char(')');
    }
    if (m_masterLinked && !m_masterFields.isEmpty()) {
        QStringList link;
        QVariantList values;
        bool any = true;
        for (int i = 0; any && i < m_masterFields.size(); ++i) {
            const QVariant v = m_masterValues.value(i);
            const int fi = m_def->fieldIndex(m_masterFields[i]);
            // A value list shorter than the field list ends here too, since value(i) then returns
            // an invalid, and so null, QVariant.
            if (v.isNull() || fi < 0) {
                any = false;
                break;
            }
            const QString col = d.quote(m_def->fields[fi].name);
            link << (use == IndexUse::None ? d.noIndex(col) : col) + QStringLiteral(" = ?");
            values << v;
        }
        if (any) {
            conds << link;
            params << values;
        } else {
            // This replaces the filter text as well, so its parameters must go with it or the
            // values would outnumber the placeholders.
            conds = QStringList{QStringLiteral("1 = 0")};
            params.clear();
        }
    }
    return {conds.join(QStringLiteral(" AND ")), params};
}

QString CursorQuery::OrderBy(bool backward, const QString &aliasPrefix) const
{
    QStringList terms;
    for (int i = 0; i < m_key.size(); ++i) {
        const QString e = aliasPrefix.isEmpty() ? m_key[i].expr() : aliasPrefix + QString::number(i) + m_key[i].collate;
        // The two flags cancel out: a descending order read backward is written ascending.
        terms << m_dialect->orderTerm(e, m_descending != backward);
    }
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

QString CursorQuery::KeySelectList() const
{
    QStringList cols;
    for (const KeyPart &k : m_key)
        cols << k.column;
    return cols.join(QStringLiteral(", "));
}

// For an ascending, non-unique key (a, b) at (5, 9) this gives "a = 5 AND b > 9" and then "a > 5",
// with prefixes 1 and 0. Inclusive turns the first into "a = 5 AND b >= 9". An empty key gives no
// conditions, or the single "1 = 1" when inclusive.
QList<CursorQuery::Condition> CursorQuery::After(const QVariantList &key, bool backward, bool inclusive,
                                                 IndexUse use, QList<int> *prefixes) const
{
    // Lexicographic "after" split into one range per key column, longest equal prefix
    // first (an OR of them would make the engine sort).
    const bool desc = m_descending != backward;
    QList<Condition> out;
    // A key shorter than the order is allowed: it positions on the leading columns alone.
    const int k = int(qMin(key.size(), m_key.size()));
    auto prefix = [&](int n, QStringList &c, QVariantList &p) {
        for (int i = 0; i < n; ++i) {
            const QString e = keyExpr(m_key[i], use);
            // An equality test with NULL is never true in SQL, so a null key value needs IS NULL
            // and binds no parameter.
            if (key[i].isNull()) {
                c << e + QStringLiteral(" IS NULL");
            } else {
                c << e + QStringLiteral(" = ?");
                p << key[i];
            }
        }
    };
    if (inclusive) {
        QStringList c;
        QVariantList p;
        prefix(k, c, p);
        out.append({c.isEmpty() ? QStringLiteral("1 = 1") : c.join(QStringLiteral(" AND ")), p});
        if (prefixes)
            prefixes->append(k);
    }
    // A unique index accepts several rows with NULL in an indexed column, so such rows can still
    // tie and need the range on the last column.
    bool keyHasNull = false;
    for (int i = 0; i < k - 1; ++i)
        keyHasNull = keyHasNull || key[i].isNull();
    for (int i = k - 1; i >= 0; --i) {
        // On a unique index a full key without NULLs has no ties to read past.
        if (i == m_key.size() - 1 && m_unique && !keyHasNull)
            continue;
        const QString e = keyExpr(m_key[i], use);
        const QVariant &v = key[i];
        // NULLs come first in ascending order and last in descending order.
        QList<Condition> alts;
        if (!desc) {
            if (v.isNull())
                alts.append({e + QStringLiteral(" IS NOT NULL"), {}});
            else
                alts.append({e + QStringLiteral(" > ?"), {v}});
        } else if (!v.isNull()) {
            // Descending, the NULLs form a separate range after the smaller values. The row
            // identity (field -1) gets no such range. A null value in descending order adds
            // nothing, as nothing follows it on that column.
            alts.append({e + QStringLiteral(" < ?"), {v}});
            if (m_key[i].field >= 0)
                alts.append({e + QStringLiteral(" IS NULL"), {}});
        }
        // The key itself and what follows it on the last column are one range: one
        // statement instead of two for every read that starts at a row.
        if (inclusive && i == k - 1 && alts.size() == 1 && !v.isNull()) {
            QStringList c;
            QVariantList p;
            prefix(i, c, p);
            c << e + (desc ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?"));
            p << v;
            // This is the first pass of the loop, so out holds only the equality condition added
            // above, and its prefix count drops from k to i.
            out[0] = {c.join(QStringLiteral(" AND ")), p};
            if (prefixes)
                (*prefixes)[0] = i;
            continue;
        }
        for (const Condition &alt : alts) {
            QStringList c;
            QVariantList p;
            prefix(i, c, p);
            c << alt.first;
            p << alt.second;
            out.append({c.join(QStringLiteral(" AND ")), p});
            if (prefixes)
                prefixes->append(i);
        }
    }
    return out;
}

// The subselect refers to the outer row by the table's own name, so the statement around it must
// not give that table an alias.
QString LinkedFieldSql(const SqlDialect &d, const TableDef &def, const FieldDef &field)
{
    const QString linked = d.quote(field.linkedTable);
    const QString id = d.quote(QStringLiteral("id"));
    return QStringLiteral("(SELECT %1.%2 FROM %1 WHERE %1.%3 = %4.%3)")
        .arg(linked, d.quote(field.name), id, d.quote(def.tableName));
}
