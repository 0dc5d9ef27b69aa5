#pragma once
// A search's hold on a table cursor's SQL view (Table::Query(), built in data/cursorquery.h):
// the same filter, master link, order and collations as the cursor walks, and the key of a
// record to search on from.
#include "cursorquery.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DbEngine;
class SqlDialect;
class Table;

class CursorSql {
public:
    using Condition = CursorQuery::Condition;

    // Takes the open table's view; false, with why, when the table is closed.
    bool Prepare(Table &table, QString *why = nullptr);

    DbEngine &Engine() const { return *m_engine; }
    const SqlDialect &Dialect() const { return m_query.Dialect(); }
    QString TableSql() const { return m_query.TableSql(); }

    // How a search query is to be answered: by reading the order's index from the current
    // record on, or by looking up a few candidate rows and sorting them.
    enum class Plan { Ordered, ByCandidates };

    // The filter and master link as one condition; empty when every record passes. Written
    // so that the planner cannot read by the index of a filter column (in the ordered plan
    // except the column that leads the order).
    Condition Where(Plan plan) const { return m_query.Where(use(plan)); }
    // aliasPrefix: order by the key columns as a query around this one names them
    // (aliasPrefix0, aliasPrefix1, ...), in the same collations.
    QString OrderBy(const QString &aliasPrefix = QString()) const { return m_query.OrderBy(false, aliasPrefix); }
    // The order's columns as SQL, the row identity last.
    const QStringList &KeyColumns() const { return m_keyExprs; }
    // The order's columns as a select list, as KeyOf reads them.
    QString KeySelectList() const { return m_query.KeySelectList(); }
    // The key of the record with this row identity as the database holds it; found is false
    // when the record is gone.
    bool KeyOf(qint64 rowId, QVariantList &key, bool &found) const;
    // The same from the cursor's current record, for a record the database no longer has.
    QVariantList KeyOfCurrent() const;
    // The records strictly after key in reading order, one range of the order each, in
    // reading order: the first that holds a match holds the first match.
    QList<Condition> After(const QVariantList &key, Plan plan) const
    {
        return m_query.After(key, false, false, use(plan));
    }

private:
    static CursorQuery::IndexUse use(Plan plan)
    {
        return plan == Plan::Ordered ? CursorQuery::IndexUse::OrderOnly : CursorQuery::IndexUse::None;
    }

    Table *m_table = nullptr;
    DbEngine *m_engine = nullptr;
    CursorQuery m_query;
    QStringList m_keyExprs;
};
