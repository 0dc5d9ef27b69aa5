#pragma once
// SQLite's side of the dialect: text for dates and times, integers for booleans, '?'
// placeholders, the program's own collations and upper-casing (registered on every
// connection), and a contentless FTS5 trigram table kept by triggers as the substring index.
#include "sqldialect.h"

class SqliteDialect : public SqlDialect {
public:
    static const SqliteDialect &instance();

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
    // FTS5 reads a term's rows as it goes.
    bool textCandidatesComeOneByOne() const override { return true; }
    bool indexesEndInRowId() const override { return true; }
    qint64 textIndexBytes(DbEngine &engine, const QString &table, const QStringList &columns) const override;

protected:
    QVariant boolToDb(bool value) const override;
};
