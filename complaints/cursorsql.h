#pragma once
// A table cursor's view of its records written as SQL, for searches that run in the database
// and must meet the records exactly as the cursor walks them: the same filter and master
// link, the same order (the index fields, then the row identity) and the same collations.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class DbEngine;
class SqlDialect;
class Table;
struct FilterNode;

class CursorSql {
public:
    // One condition with its parameters.
    using Condition = QPair<QString, QVariantList>;

    // Reads the table's order and filter; false, with why, when the table is closed or its
    // index cannot be read.
    bool Prepare(Table &table, QString *why = nullptr);

    DbEngine &Engine() const { return *m_engine; }
    const SqlDialect &Dialect() const;
    QString TableSql() const { return m_tableSql; }

    // How a search query is to be answered: by reading the order's index from the current
    // record on, or by looking up a few candidate rows and sorting them.
    enum class Plan { Ordered, ByCandidates };

    // The filter and master link as one condition; empty when every record passes. Written
    // so that the planner cannot read by the index of a filter column (in the ordered plan
    // except the column that leads the order).
    Condition Where(Plan plan) const;
    // aliasPrefix: order by the key columns as a query around this one names them
    // (aliasPrefix0, aliasPrefix1, ...), in the same collations.
    QString OrderBy(const QString &aliasPrefix = QString()) const;
    // The order's columns as SQL, the row identity last.
    const QStringList &KeyColumns() const { return m_keyExprs; }

    // The order's columns as a select list, as KeyOf reads them.
    QString KeySelectList() const;
    // The key of the record with this row identity as the database holds it; found is false
    // when the record is gone.
    bool KeyOf(qint64 rowId, QVariantList &key, bool &found) const;
    // The same from the cursor's current record, for a record the database no longer has.
    QVariantList KeyOfCurrent() const;
    // The records strictly after key in reading order, as conditions that each select one
    // range of the order and come in reading order themselves: the first that holds a
    // match holds the first match. In the candidate plan no index serves them.
    QList<Condition> After(const QVariantList &key, Plan plan) const;

private:
    struct Key {
        int field = -1;         // index in the layout; -1 for the row identity
        QString column;         // quoted column, or the row identity
        QString collate;        // collation suffix for text keys
    };
    QString keyExpr(const Key &k, bool noIndex) const;

    Table *m_table = nullptr;
    DbEngine *m_engine = nullptr;
    QString m_tableSql;
    QList<Key> m_key;
    QStringList m_keyExprs;
    bool m_descending = false;
    std::shared_ptr<FilterNode> m_filter;   // when filtering is on
    QStringList m_masterColumns;
    QVariantList m_masterValues;
    bool m_masterEmpty = false;             // a linked master without values: no records
};
