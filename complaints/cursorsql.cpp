#include "cursorsql.h"

#include "datasource.h"
#include "dbengine.h"
#include "field.h"
#include "filterexpr.h"
#include "table.h"

const SqlDialect &CursorSql::Dialect() const
{
    return m_engine->dialect();
}

bool CursorSql::Prepare(Table &table, QString *why)
{
    auto failed = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    m_table = &table;
    m_engine = table.Engine();
    if (!table.Active() || !m_engine)
        return failed(QStringLiteral("Tabellen er ikke åpen"));
    const SqlDialect &d = m_engine->dialect();
    const TableDef &def = table.Def();
    m_tableSql = d.quote(def.tableName);

    // The order, as the cursor builds it: the index fields, then the row identity.
    QStringList fields;
    bool caseless = false;
    m_descending = false;
    if (!table.IndexName().isEmpty() || !table.IndexFieldNames().isEmpty()) {
        QList<IndexDef> list;
        if (!m_engine->indexes(def.tableName, list))
            return failed(m_engine->lastError().message);
        if (!table.IndexName().isEmpty()) {
            const QString wanted = DbEngine::normalIndexName(table.IndexName());
            bool found = false;
            for (const IndexDef &x : list) {
                if (DbEngine::normalIndexName(x.name) == wanted) {
                    fields = x.fields;
                    m_descending = x.descending;
                    caseless = x.caseInsensitive;
                    found = true;
                }
            }
            if (!found)
                return failed(QStringLiteral("Finner ikke indeksen %1").arg(table.IndexName()));
        } else {
            fields = table.IndexFieldNames();
            for (const IndexDef &x : list) {
                if (x.fields.join(QLatin1Char(';')).compare(fields.join(QLatin1Char(';')), Qt::CaseInsensitive) == 0) {
                    m_descending = x.descending;
                    caseless = x.caseInsensitive;
                }
            }
        }
    }
    m_key.clear();
    m_keyExprs.clear();
    for (const QString &name : fields) {
        const int i = def.fieldIndex(name.trimmed());
        if (i < 0 || def.fields[i].calculated)
            return failed(QStringLiteral("Ukjent felt i indeks: %1").arg(name));
        Key k;
        k.field = i;
        k.column = d.quote(def.fields[i].name);
        if (def.fields[i].type == FieldType::String || def.fields[i].type == FieldType::Memo)
            k.collate = d.collate(caseless);
        m_key << k;
    }
    Key rid;
    rid.column = SqlDialect::rowIdColumn();
    m_key << rid;
    for (const Key &k : m_key)
        m_keyExprs << keyExpr(k, false);

    // The filter, parsed as the cursor parses it.
    m_filter.reset();
    if (table.Filtered() && !table.Filter().trimmed().isEmpty()) {
        auto node = std::make_shared<FilterNode>();
        QString error;
        if (!ParseFilter(table.Filter(), def, *node, &error))
            return failed(error);
        m_filter = node;
    }

    // The master link: the detail's rows whose link fields equal the master's record.
    m_masterColumns.clear();
    m_masterValues.clear();
    m_masterEmpty = false;
    DataSource *ms = table.MasterSource();
    Table *master = ms ? ms->DataSet() : nullptr;
    if (master && master->Active() && !table.MasterFields().isEmpty()) {
        for (const QString &name : table.MasterFields()) {
            Field *mf = master->FindField(name);
            const int fi = def.fieldIndex(name);
            const QVariant v = mf ? mf->Value() : QVariant();
            if (fi < 0 || v.isNull()) {
                m_masterEmpty = true;
                break;
            }
            m_masterColumns << d.quote(def.fields[fi].name);
            m_masterValues << d.toDb(v);
        }
    }
    return true;
}

QString CursorSql::keyExpr(const Key &k, bool noIndex) const
{
    const QString col = noIndex ? m_engine->dialect().noIndex(k.column) : k.column;
    return col + k.collate;
}

CursorSql::Condition CursorSql::Where(Plan plan) const
{
    const SqlDialect &d = m_engine->dialect();
    QStringList conds;
    QVariantList params;
    if (m_filter) {
        const int leading = plan == Plan::Ordered && m_key.size() > 1 ? m_key.first().field : -1;
        const TableDef &def = m_table->Def();
        conds << QLatin1Char('(')
                + FilterToSql(*m_filter, [&](const QString &name) {
                      const int i = def.fieldIndex(name);
                      const QString col = d.quote(i >= 0 ? def.fields[i].name : name);
                      return i == leading && i >= 0 ? col : d.noIndex(col);
                  }, params)
                + QLatin1Char(')');
    }
    if (m_masterEmpty) {
        conds << QStringLiteral("1 = 0");
    } else {
        for (int i = 0; i < m_masterColumns.size(); ++i) {
            conds << d.noIndex(m_masterColumns[i]) + QStringLiteral(" = ?");
            params << m_masterValues[i];
        }
    }
    return {conds.join(QStringLiteral(" AND ")), params};
}

QString CursorSql::OrderBy(const QString &aliasPrefix) const
{
    const SqlDialect &d = m_engine->dialect();
    QStringList terms;
    for (int i = 0; i < m_key.size(); ++i)
        terms << d.orderTerm(aliasPrefix.isEmpty() ? m_keyExprs[i] : aliasPrefix + QString::number(i) + m_key[i].collate,
                             m_descending);
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

QString CursorSql::KeySelectList() const
{
    QStringList cols;
    for (const Key &k : m_key)
        cols << k.column;
    return cols.join(QStringLiteral(", "));
}

bool CursorSql::KeyOf(qint64 rowId, QVariantList &key, bool &found) const
{
    found = false;
    key.clear();
    const QString sql = QStringLiteral("SELECT ") + KeySelectList() + QStringLiteral(" FROM ")
        + m_tableSql + QStringLiteral(" WHERE ") + SqlDialect::rowIdColumn() + QStringLiteral(" = ?");
    return m_engine->query(sql, {rowId}, [&](const QVariantList &row) {
        key = row;
        found = true;
        return false;
    });
}

QVariantList CursorSql::KeyOfCurrent() const
{
    QVariantList key;
    const SqlDialect &d = m_engine->dialect();
    for (const Key &k : m_key) {
        if (k.field < 0)
            key << QVariant(m_table->GetBookmark().rowId);
        else
            key << d.toDb(m_table->Fields().at(k.field)->Value());
    }
    return key;
}

QList<CursorSql::Condition> CursorSql::After(const QVariantList &key, Plan plan) const
{
    // "After" in a lexicographic order split into one range per key column, longest equal
    // prefix first, as the cursor pages: each range is read straight from the order's index.
    const bool noIndex = plan == Plan::ByCandidates;
    QList<Condition> out;
    const int n = int(qMin(key.size(), m_key.size()));
    for (int i = n - 1; i >= 0; --i) {
        QStringList c;
        QVariantList p;
        for (int j = 0; j < i; ++j) {
            const QString e = keyExpr(m_key[j], noIndex);
            if (key[j].isNull()) {
                c << e + QStringLiteral(" IS NULL");
            } else {
                c << e + QStringLiteral(" = ?");
                p << key[j];
            }
        }
        const QString e = keyExpr(m_key[i], noIndex);
        const QVariant &v = key[i];
        // NULLs come first in ascending order and last in descending order.
        if (!m_descending) {
            if (v.isNull()) {
                out.append({(c << e + QStringLiteral(" IS NOT NULL")).join(QStringLiteral(" AND ")), p});
            } else {
                out.append({(QStringList(c) << e + QStringLiteral(" > ?")).join(QStringLiteral(" AND ")), p + QVariantList{v}});
            }
        } else if (!v.isNull()) {
            out.append({(QStringList(c) << e + QStringLiteral(" < ?")).join(QStringLiteral(" AND ")), p + QVariantList{v}});
            if (m_key[i].field >= 0)
                out.append({(QStringList(c) << e + QStringLiteral(" IS NULL")).join(QStringLiteral(" AND ")), p});
        }
    }
    return out;
}
