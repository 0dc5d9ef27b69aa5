#pragma once
// Everything the engines write or read differently for SQLite and for PostgreSQL, behind one
// interface with one implementation per engine (sqlitedialect.h, pgdialect.h): column types,
// the identity column, placeholders, collation of text keys, the order of NULLs, steering the
// planner, how values travel, the upper-cased text test and the substring index of the text
// search. The engine, the table and the searches build their SQL only through it; no other
// code asks which engine it runs on.
#include "tabledef.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class DbEngine;

// How far a substring index over some text columns is built.
enum class TextIndexState { Missing, Partial, Ready };
// Runs before each step of a build with the rows (or fields) done and the total; false stops.
using TextIndexProgress = std::function<bool(qint64 done, qint64 total)>;

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // Internal columns kept out of the field list: the row's identity (bookmark, keyset
    // tiebreak) and its version (raised on every update, checked before posting).
    static QString rowIdColumn() { return QStringLiteral("rk_rowid"); }
    static QString versionColumn() { return QStringLiteral("rk_version"); }
    // The table that remembers the indexes by the names the program gives them.
    static QString indexCatalogTable() { return QStringLiteral("rk_indexes"); }

    // An identifier in double quotes, inner quotes doubled: any field or table name is safe.
    QString quote(const QString &identifier) const;

    virtual QString columnType(const FieldDef &f) const = 0;
    virtual QString rowIdDeclaration() const = 0; // the identity column's definition in CREATE TABLE
    QString versionDeclaration() const;

    // Statements are written with '?' placeholders; the dialect gives the engine's own.
    virtual QString placeholders(const QString &sql) const = 0;

    // Text keys sort in Norwegian order (Æ, Ø, Å after Z) in every index and ORDER BY.
    // caseInsensitive: upper and lower case compare equal.
    virtual QString collate(bool caseInsensitive) const = 0;
    // One term of an ORDER BY: NULLs come first in ascending order on both engines.
    virtual QString orderTerm(const QString &expression, bool descending) const = 0;
    // Every index ends in the row identity, ascending, without naming it: naming it again
    // only makes each entry wider (and a count of the whole table then prefers another).
    virtual bool indexesEndInRowId() const { return false; }
    // A column reference that the planner must not use an index for: keeps filter terms
    // from stealing the index that gives the order of a paged read.
    virtual QString noIndex(const QString &expression) const = 0;

    QString limit(qint64 n) const;
    QString limitOffset(qint64 n, qint64 offset) const;

    // Values as the database stores them (dates as sortable text, booleans as the engine
    // takes them) and back as the field's type, whichever form the engine gives them in.
    QVariant toDb(const QVariant &value) const;
    QVariant fromDb(const QVariant &value, FieldType type) const;

    // The test that a column's text, upper-cased by the window's rules, holds the
    // (upper-cased) text in the one '?' parameter, without an index.
    virtual QString containsSql(const QString &columnSql) const = 0;

    // The month (1 to 12) of a date-time column as an integer expression, NULL for NULL.
    virtual QString monthOf(const QString &columnSql) const = 0;

    // The substring index over text columns of a table, which a text search reads instead
    // of the whole table. Trigrams give candidates only: every row whose upper-cased text
    // holds the upper-cased search text is among them, and the search tests each one.
    virtual TextIndexState textIndexState(DbEngine &engine, const QString &table, const QStringList &columns,
                                          bool *ok) const = 0;
    // Builds the index or goes on with a stopped build, in steps of one transaction each;
    // stepRows is the rows a step takes where the engine builds by rows.
    virtual bool buildTextIndex(DbEngine &engine, const QString &table, const QStringList &columns,
                                const TextIndexProgress &progress, QString *why, int stepRows) const = 0;
    virtual bool dropTextIndex(DbEngine &engine, const QString &table, const QStringList &columns,
                               QString *why) const = 0;
    // A query giving the row identity of every candidate for an upper-cased text of at
    // least three characters; its parameters are appended to params. Only for a ready index.
    virtual QString textIndexCandidates(const QString &table, const QStringList &columns, const QString &upperText,
                                        QVariantList &params) const = 0;
    // Whether the first few of those candidates come without the index being read for all
    // of them, so that asking whether there are only a few costs little even for a common
    // text.
    virtual bool textCandidatesComeOneByOne() const = 0;
    // Bytes the index takes in the database; -1 when unknown.
    virtual qint64 textIndexBytes(DbEngine &engine, const QString &table, const QStringList &columns) const = 0;

    // The columns quoted, each between front and back, joined by commas.
    QString quoted(const QStringList &columns, const QString &front = QString(), const QString &back = QString()) const;
    // False, with what failed and the engine's detail in why.
    static bool failedStep(DbEngine &engine, QString *why, const QString &what);
    // Runs the statements as one unit of work; false, rolled back, when one fails.
    static bool runSteps(DbEngine &engine, const QStringList &steps);

protected:
    virtual QVariant boolToDb(bool value) const = 0;
};
