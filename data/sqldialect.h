#pragma once
// Everything the table engine writes differently for SQLite and for PostgreSQL: quoting,
// column types, the internal columns, placeholders, collation of text keys, the order of
// NULLs, and how values travel. The engine and the table build their SQL only through this
// class, so a second back end is a second dialect value, not a second engine.
#include "tabledef.h"

#include <QString>
#include <QVariant>

class SqlDialect {
public:
    enum class Kind { SQLite, PostgreSQL };

    explicit SqlDialect(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }

    // Internal columns kept out of the field list: the row's identity (bookmark, keyset
    // tiebreak) and its version (raised on every update, checked before posting).
    static QString rowIdColumn() { return QStringLiteral("rk_rowid"); }
    static QString versionColumn() { return QStringLiteral("rk_version"); }
    // The table that remembers the indexes by the names the program gives them.
    static QString indexCatalogTable() { return QStringLiteral("rk_indexes"); }

    // An identifier in double quotes, inner quotes doubled: any field or table name is safe.
    QString quote(const QString &identifier) const;

    QString columnType(const FieldDef &f) const;
    QString rowIdDeclaration() const;   // the identity column's definition in CREATE TABLE
    QString versionDeclaration() const;

    // Statements are written with '?' placeholders; PostgreSQL wants $1, $2, ...
    QString placeholders(const QString &sql) const;

    // Text keys sort in Norwegian order (Æ, Ø, Å after Z) in every index and ORDER BY.
    // caseInsensitive: upper and lower case compare equal.
    QString collate(bool caseInsensitive) const;
    // One term of an ORDER BY: NULLs come first in ascending order on both engines.
    QString orderTerm(const QString &expression, bool descending) const;
    // A column reference that the planner must not use an index for: keeps filter terms
    // from stealing the index that gives the order of a paged read.
    QString noIndex(const QString &expression) const;

    QString limit(qint64 n) const;
    QString limitOffset(qint64 n, qint64 offset) const;

    // Values as the database stores them (dates as sortable text on SQLite, booleans as
    // integers) and back as the field's type.
    QVariant toDb(const QVariant &value) const;
    QVariant fromDb(const QVariant &value, FieldType type) const;

private:
    Kind m_kind;
};
