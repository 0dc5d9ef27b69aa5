#pragma once
// PostgreSQL's side of the dialect: its own column types, $n placeholders, ICU collations the
// engine makes on each database, NULLs placed by hand, and pg_trgm GIN indexes on the
// upper-cased columns as the substring index, which the server keeps current itself.
#include "sqldialect.h"

class PgDialect : public SqlDialect {
public:
    static const PgDialect &instance();

    QString columnType(const FieldDef &f) const override;
    QString rowIdDeclaration() const override;
    QString placeholders(const QString &sql) const override;
    QString collate(bool caseInsensitive) const override;
    QString orderTerm(const QString &expression, bool descending) const override;
    QString noIndex(const QString &expression) const override;
    QString containsSql(const QString &columnSql) const override;
    QString monthOf(const QString &columnSql) const override;
    TextIndexState textIndexState(DbEngine &engine, const QString &table, const QStringList &columns,
                                  bool *ok) const override;
    bool buildTextIndex(DbEngine &engine, const QString &table, const QStringList &columns,
                        const TextIndexProgress &progress, QString *why, int stepRows) const override;
    bool dropTextIndex(DbEngine &engine, const QString &table, const QStringList &columns, QString *why) const override;
    QString textIndexCandidates(const QString &table, const QStringList &columns, const QString &upperText,
                                QVariantList &params) const override;
    // The trigram indexes build their whole bitmap before the first row.
    bool textCandidatesComeOneByOne() const override { return false; }
    qint64 textIndexBytes(DbEngine &engine, const QString &table, const QStringList &columns) const override;

protected:
    QVariant boolToDb(bool value) const override;
};
