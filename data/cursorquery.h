#pragma once
// One cursor's view of its records written as SQL: the table, the order (the index fields in
// their collations, then the row identity), the parsed filter and the master link. The table
// cursor pages, counts and walks through it, and the searches that run in the database meet
// the records exactly as the cursor walks them by building their statements from the same
// view (Table::Query()). Identifiers come from the layout and are quoted; every value is a
// parameter.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class SqlDialect;
struct FieldDef;
struct FilterNode;
struct TableDef;

// A field read from a table of the program's own (FieldDef::linkedTable) as an expression of
// the record's row: its row with the record's "id", or NULL.
QString LinkedFieldSql(const SqlDialect &dialect, const TableDef &def, const FieldDef &field);

class CursorQuery {
public:
    // One condition with its parameters.
    using Condition = QPair<QString, QVariantList>;

    struct KeyPart {
        int field = -1;         // index in the layout; -1 for the row identity
        QString column;         // quoted column, or the row identity
        QString collate;        // collation suffix for text keys
        QString expr() const { return column + collate; }
    };

    // Which indexes the conditions leave the planner: any; only the one that gives the
    // order (a paged read), so that no filter column's index steals it; or none (the rows
    // are few candidates, looked up and sorted).
    enum class IndexUse { Any, OrderOnly, None };

    void SetTable(const SqlDialect &dialect, const TableDef &def);
    void SetOrder(QList<KeyPart> key, bool descending, bool unique);
    void ClearOrder();
    void SetFilter(std::shared_ptr<const FilterNode> filter);
    // The detail's link to its master record: the link columns and the master's values.
    // linked false: no link (a closed master leaves the detail unlinked); a value missing
    // while linked: no records.
    void SetMaster(bool linked, QStringList fieldNames, QVariantList values);

    const SqlDialect &Dialect() const { return *m_dialect; }
    QString TableSql() const;
    const QList<KeyPart> &Key() const { return m_key; }
    bool Descending() const { return m_descending; }
    bool UniqueKey() const { return m_unique; }
    bool HasFilter() const { return m_filter != nullptr; }

    // The filter and master link as one condition; empty when every record passes.
    Condition Where(IndexUse use) const;
    // backward: the reverse of the reading order. aliasPrefix: order by the key columns as
    // a query around this one names them (aliasPrefix0, aliasPrefix1, ...), in the same
    // collations.
    QString OrderBy(bool backward = false, const QString &aliasPrefix = QString()) const;
    // The key columns as a select list, the row identity last.
    QString KeySelectList() const;
    // The records after key in reading order (before it, backward; from it on, inclusive) as
    // conditions that each select one range of the order and come in that order themselves,
    // each read straight from the order's index: the first range that holds a record holds
    // the first record. On a unique index a full key has no ties to read past. prefixes gets
    // for each condition the number of leading key columns it holds equal.
    QList<Condition> After(const QVariantList &key, bool backward, bool inclusive, IndexUse use,
                           QList<int> *prefixes = nullptr) const;

private:
    QString keyExpr(const KeyPart &k, IndexUse use) const;

    const SqlDialect *m_dialect = nullptr;
    const TableDef *m_def = nullptr;
    QList<KeyPart> m_key;
    bool m_descending = false;
    bool m_unique = false;
    std::shared_ptr<const FilterNode> m_filter;
    bool m_masterLinked = false;
    QStringList m_masterFields;
    QVariantList m_masterValues;
};
