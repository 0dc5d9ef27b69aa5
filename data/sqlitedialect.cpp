/*
 * Supplies the SQL fragments, value conversions and substring index that SQLite needs behind the
 * shared dialect interface. A build creates the index table and its triggers, then copies rows in
 * by ascending rk_rowid, one transaction per step. The state table ties the two together: rows up
 * to the stored upto belong to the triggers, rows above it to the build. A search first asks the
 * index for candidate rows, and since these can include false hits, the exact test from
 * containsSql has to follow.
 */
#include "sqlitedialect.h"

#include "dbengine.h"
#include "sqliteengine.h"
#include "textcase.h"
#include "transaction.h"

#include <limits>

namespace {

// How far each table's index is built: rows up to this identity are in it.
const QString kState = QStringLiteral("rk_textindex");
// As upto this is the largest possible rowid, so the triggers' "rk_rowid <= upto" holds for any
// row and the finished index follows each write.
constexpr qint64 kDone = std::numeric_limits<qint64>::max();

// The result goes into statements without quotes, so the table name may hold only characters that
// are valid in a bare SQL identifier.
QString ftsTable(const QString &table)
{
    return QStringLiteral("rk_fts_") + table;
}

// A text as an SQL literal, for statements (triggers) that cannot take parameters.
QString literal(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("\'\'"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

void registerFunctions(DbEngine &e)
{
    // The program's connections have rk_upper already; a build must not depend on that.
    if (auto *s = dynamic_cast<SqliteEngine *>(&e); s && s->handle())
        RegisterTextFunctions(s->handle());
}

// A missing state table or row is not an error: the result is true, with present false and upto 0.
// False means that reading the row failed.
bool stateUpTo(DbEngine &e, const QString &table, qint64 &upto, bool &present)
{
    present = false;
    upto = 0;
    if (!e.tableExists(kState))
        return true;
    return e.query(QStringLiteral("SELECT upto FROM %1 WHERE table_name = ?").arg(kState), {table},
                   [&](const QVariantList &row) {
                       upto = row.value(0).toLongLong();
                       present = true;
                       // Stopping after the first row still counts as success in query();
                       // table_name is the primary key, so there is no second one.
                       return false;
                   });
}

// IF NOT EXISTS and OR IGNORE let the steps run again over what is already there, and a stored
// upto is kept. A new index starts at upto 0, which leaves rows with positive rowids to the build.
bool createIndex(const SqliteDialect &dialect, DbEngine &e, const QString &table, const QStringList &columns)
{
    const SqliteDialect &d = dialect;
    const QString fts = ftsTable(table);
    const QString t = d.quote(table);
    // The triggers evaluate this subquery as they fire, so a build that moves upto on shifts the
    // border without making the triggers again.
    const QString upTo = QStringLiteral("(SELECT upto FROM %1 WHERE table_name = %2)").arg(kState, literal(table));
    const QString cols = d.quoted(columns);
    const QString newVals = d.quoted(columns, QStringLiteral("rk_upper(new."), QStringLiteral(")"));
    const QString oldVals = d.quoted(columns, QStringLiteral("rk_upper(old."), QStringLiteral(")"));
    QStringList changed;
    // IS NOT also compares NULLs: NULL to 'A' counts as a change, NULL to NULL does not. With <>
    // both would give NULL and the first change would miss the index.
    for (const QString &f : columns)
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(d.quote(f));
    const QString insertNew = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.rk_rowid, %3);").arg(fts, cols, newVals);
    // A contentless index forgets a row only when told the values it was given for it.
    const QString deleteOld = QStringLiteral("INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', old.rk_rowid, %3);")
                                  .arg(fts, cols, oldVals);
    // The texts are upper-cased before they reach the index, so the tokenizer can compare case
    // exactly. The update trigger removes the old values before it adds the new ones under the
    // same rowid.
    const QStringList steps{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_name TEXT PRIMARY KEY, upto INTEGER NOT NULL)").arg(kState),
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, content='', detail=none, columnsize=0, "
                       "tokenize='trigram case_sensitive 1')")
            .arg(fts, cols),
        // Rows above the built range are left to the build, which reads them later.
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ins AFTER INSERT ON %2 WHEN new.rk_rowid <= %3 BEGIN %4 END")
            .arg(fts, t, upTo, insertNew),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_del AFTER DELETE ON %2 WHEN old.rk_rowid <= %3 BEGIN %4 END")
            .arg(fts, t, upTo, deleteOld),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_upd AFTER UPDATE ON %2 WHEN old.rk_rowid <= %3 AND (%4) "
                       "BEGIN %5 %6 END")
            .arg(fts, t, upTo, changed.join(QStringLiteral(" OR ")), deleteOld, insertNew),
        QStringLiteral("INSERT OR IGNORE INTO %1 (table_name, upto) VALUES (%2, 0)").arg(kState, literal(table)),
    };
    return SqlDialect::runSteps(e, steps);
}

// Can be stopped and called again: each step commits its rows together with the new upto, and the
// next call goes on from there. The columns must then be the same as when the index was created,
// since createIndex is skipped once the state row is present.
bool build(const SqliteDialect &dialect, DbEngine &e, const QString &table, const QStringList &columns,
           const TextIndexProgress &progress, QString *why, int stepRows)
{
    const QString fts = ftsTable(table);
    registerFunctions(e);
    qint64 upto = 0;
    bool present = false;
    if (!stateUpTo(e, table, upto, present))
        return SqlDialect::failedStep(e, why, QStringLiteral("Kan ikke lese søkeindeksen"));
    if (!present && !createIndex(dialect, e, table, columns))
        return SqlDialect::failedStep(e, why, QStringLiteral("Kan ikke lage søkeindeksen"));
    const SqlDialect &d = dialect;
    const QString t = d.quote(table);
    QVariant total, done;
    // These counts serve the progress display only; rows stored during the build do not change
    // total.
    if (!e.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t), {}, total)
        || !e.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE rk_rowid <= ?").arg(t), {upto}, done))
        return SqlDialect::failedStep(e, why, QStringLiteral("Kan ikke telle reklamasjonene"));
    qint64 doneRows = done.toLongLong();
    // The range excludes its lower end and includes its upper one, so consecutive steps neither
    // overlap nor leave a gap. The values must be formed just as in the triggers, or a later
    // 'delete' would not match what was indexed.
    const QString fill = QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rk_rowid, %3 FROM %4 "
                                        "WHERE rk_rowid > ? AND rk_rowid <= ? ORDER BY rk_rowid")
                             .arg(fts, d.quoted(columns),
                                  d.quoted(columns, QStringLiteral("rk_upper("), QStringLiteral(")")), t);
    while (upto != kDone) {
        // Asked between transactions, so a cancelled build loses none of the steps already
        // committed.
        if (progress && !progress(doneRows, total.toLongLong())) {
            if (why)
                *why = QStringLiteral("Avbrutt");
            return false;
        }
        Transaction unit(e);
        if (!unit.begun())
            return SqlDialect::failedStep(e, why, QStringLiteral("Kan ikke bygge søkeindeksen"));
        // The step ends stepRows rows on; the last step takes everything after, also
        // rows stored meanwhile, and hands the table over to the triggers in the same commit.
        QVariant hi;
        // With upto 0, stepRows 3 and rowids 1, 2, 5, 8, OFFSET 2 finds 5 and the step takes 1, 2
        // and 5. From 5 the same offset finds no row, so to becomes kDone and the last step takes
        // 8. A stepRows below 1 is treated as 1.
        bool ok = e.queryValue(QStringLiteral("SELECT rk_rowid FROM %1 WHERE rk_rowid > ? ORDER BY rk_rowid LIMIT 1 OFFSET ?")
                                   .arg(t),
                               {upto, qMax(1, stepRows) - 1}, hi);
        const qint64 to = ok && hi.isValid() && !hi.isNull() ? hi.toLongLong() : kDone;
        qint64 rows = 0;
        ok = ok && e.exec(fill, {upto, to}, &rows)
            && e.exec(QStringLiteral("UPDATE %1 SET upto = ? WHERE table_name = ?").arg(kState), {to, table});
        // Merges the index's segments once the rows are in. A failure here rolls back the last
        // step, so the index stays partial.
        if (ok && to == kDone)
            ok = e.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('optimize')").arg(fts));
        if (!ok || !unit.commit()) {
            unit.rollback();
            return SqlDialect::failedStep(e, why, QStringLiteral("Kan ikke bygge søkeindeksen"));
        }
        // Moved on only after the commit, so the loop does not get ahead of the stored state.
        upto = to;
        doneRows += rows;
    }
    if (progress)
        progress(total.toLongLong(), total.toLongLong());
    return true;
}

} // namespace

const SqliteDialect &SqliteDialect::instance()
{
    static const SqliteDialect d;
    return d;
}

// Boolean matches the 0 or 1 from boolToDb. Dates are text with the year first, so they sort in
// time order. Currency as REAL is binary floating point and does not hold every decimal fraction
// exactly.
QString SqliteDialect::columnType(const FieldDef &f) const
{
    switch (f.type) {
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Boolean:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("REAL");
    case FieldType::Graphic:
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    case FieldType::String:
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

QString SqliteDialect::rowIdDeclaration() const
{
    // An INTEGER PRIMARY KEY is the rowid itself: every index carries it for free.
    return rowIdColumn() + QStringLiteral(" INTEGER PRIMARY KEY");
}

QString SqliteDialect::placeholders(const QString &sql) const
{
    return sql;
}

// The leading space lets the caller append the result straight to an expression.
QString SqliteDialect::collate(bool caseInsensitive) const
{
    // Registered by the SQLite engine on every connection.
    return caseInsensitive ? QStringLiteral(" COLLATE rk_nb_ci") : QStringLiteral(" COLLATE rk_nb");
}

QString SqliteDialect::orderTerm(const QString &expression, bool descending) const
{
    // NULLs are the smallest value already.
    return expression + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

// The plus leaves the value alone but makes the term an expression, which an ordinary column index
// cannot serve. It also takes away the column's type affinity, which can matter when text is
// compared with a number.
QString SqliteDialect::noIndex(const QString &expression) const
{
    // Without statistics (unless analysed) the index choice is steered with the unary plus.
    return QLatin1Char('+') + expression;
}

QVariant SqliteDialect::boolToDb(bool value) const
{
    // A 64-bit integer takes the integer branch in SqliteEngine::bind; a bool would fall to its
    // default branch and be stored as the text "true".
    return QVariant(qlonglong(value ? 1 : 0));
}

// The caller binds one value, already upper-cased. instr searches literally, so % and _ have no
// special meaning as they would in LIKE.
QString SqliteDialect::containsSql(const QString &columnSql) const
{
    return QStringLiteral("instr(rk_upper(%1), ?) > 0").arg(columnSql);
}

TextIndexState SqliteDialect::textIndexState(DbEngine &engine, const QString &table, const QStringList &,
                                             bool *ok) const
{
    if (ok)
        *ok = true;
    qint64 upto = 0;
    bool present = false;
    // Missing is returned here too; only ok tells a failed read from an index that does not exist.
    if (!stateUpTo(engine, table, upto, present)) {
        if (ok)
            *ok = false;
        return TextIndexState::Missing;
    }
    if (!present)
        return TextIndexState::Missing;
    return upto == kDone ? TextIndexState::Ready : TextIndexState::Partial;
}

bool SqliteDialect::buildTextIndex(DbEngine &engine, const QString &table, const QStringList &columns,
                                   const TextIndexProgress &progress, QString *why, int stepRows) const
{
    return build(*this, engine, table, columns, progress, why, stepRows);
}

bool SqliteDialect::dropTextIndex(DbEngine &engine, const QString &table, const QStringList &, QString *why) const
{
    const QString fts = ftsTable(table);
    QStringList steps;
    // The triggers go before the table they write to; one left behind would make writes to the
    // indexed table fail.
    steps << QStringLiteral("DROP TRIGGER IF EXISTS %1_ins").arg(fts)
          << QStringLiteral("DROP TRIGGER IF EXISTS %1_del").arg(fts)
          << QStringLiteral("DROP TRIGGER IF EXISTS %1_upd").arg(fts)
          << QStringLiteral("DROP TABLE IF EXISTS %1").arg(fts);
    if (engine.tableExists(kState))
        steps << QStringLiteral("DELETE FROM %1 WHERE table_name = %2").arg(kState, literal(table));
    return runSteps(engine, steps) || failedStep(engine, why, QStringLiteral("Kan ikke fjerne søkeindeksen"));
}

// The text needs at least three characters, or there are no terms to match. "ABCD" gives "ABC" AND
// "BCD", which also finds a row holding "ABC BCD", so candidates must be checked against the full
// text.
QString SqliteDialect::textIndexCandidates(const QString &table, const QStringList &, const QString &upperText,
                                           QVariantList &params) const
{
    // Without positions (detail=none) the index answers single trigrams only: a row holding
    // the text holds every trigram of it, so the rows holding all of them are the
    // candidates. A long text is narrowed well enough by a spread of its trigrams.
    constexpr int kGram = 3;
    // Trigrams count code points, while a QString holds UTF-16, where a character outside the
    // basic plane takes two units.
    const QList<uint> chars = upperText.toUcs4();
    QStringList grams;
    for (int i = 0; i + kGram <= chars.size(); ++i) {
        QString g = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData() + i), kGram);
        // Inside an FTS5 string a quote is doubled: A"B becomes "A""B". The outer quotes keep
        // characters such as * or - from being read as query syntax.
        g.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        g = QLatin1Char('"') + g + QLatin1Char('"');
        if (!grams.contains(g))
            grams << g;
    }
    constexpr int kMostTerms = 16;
    if (grams.size() > kMostTerms) {
        QStringList spread;
        // The first and last trigrams are kept: 31 of them give indexes 0, 2, 4 up to 30. Leaving
        // out AND terms can only add candidates, not lose a matching row.
        for (int i = 0; i < kMostTerms; ++i)
            spread << grams[int(qint64(i) * (grams.size() - 1) / (kMostTerms - 1))];
        grams = spread;
    }
    // Appended after what params already holds, so this statement's placeholder must come after
    // theirs in the full SQL.
    params << grams.join(QStringLiteral(" AND "));
    return QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(ftsTable(table));
}

// The prefix match takes in the tables FTS5 keeps its data in under the index's name. The result
// is -1 when the query fails, as in an SQLite built without dbstat.
qint64 SqliteDialect::textIndexBytes(DbEngine &engine, const QString &table, const QStringList &) const
{
    QVariant v;
    if (!engine.queryValue(QStringLiteral("SELECT SUM(pgsize) FROM dbstat WHERE name LIKE ?"),
                           {ftsTable(table) + QLatin1Char('%')}, v))
        return -1;
    return v.toLongLong();
}

// substr counts from 1, and the cast drops the leading zero: "2024-03-15" gives "03" and then 3.
QString SqliteDialect::monthOf(const QString &columnSql) const
{
    // Stored as "yyyy-MM-dd HH:mm:ss.zzz": the month is characters 6 and 7.
    return QStringLiteral("CAST(substr(%1, 6, 2) AS INTEGER)").arg(columnSql);
}
