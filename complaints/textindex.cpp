/*
 * Creates, fills, measures, drops and queries a trigram index, taking one of two paths by the
 * dialect's kind. On SQLite a state row holds the highest rk_rowid indexed so far; the build
 * raises it step by step, and the triggers read it to decide which changed rows are theirs. On
 * PostgreSQL there is no state row: the number of indexes found in the catalogue is the state. A
 * build has to reach the ready state before the candidate query may be used, and its rows still
 * have to pass the test from ContainsSql.
 */
#include "textindex.h"

#include "dbengine.h"
#include "sqliteengine.h"
#include "textcase.h"

#include <limits>

namespace {

const QString kTable = QStringLiteral("reklamasjon");
const QString kFts = QStringLiteral("rk_fts_reklamasjon");
// Holds one row per indexed table, keyed by table_name. A missing row means the index has not been
// created, while an upto of 0 means it has been created but not filled.
const QString kState = QStringLiteral("rk_textindex");
// The largest qint64 marks a finished build. The triggers compare with rk_rowid <= upto, so with
// this value every row, also one stored later, falls to them without a special case.
constexpr qint64 kDone = std::numeric_limits<qint64>::max();

// Returns false in every case, so that a caller can report and leave in one statement. The
// engine's detail follows after a colon when there is one; otherwise the text stands alone.
bool failed(DbEngine &e, QString *why, const QString &what)
{
    if (why)
        *why = what + (e.lastError().detail.isEmpty() ? QString() : QStringLiteral(": ") + e.lastError().detail);
    return false;
}

// Joins the memo fields into one SQL list, always in the order of ComplaintMemoFields(), so that a
// column list and a value list made by separate calls line up. With the prefix new. and the
// wrapping rk_upper( and ), the first item is rk_upper(new.avtale), with the field name quoted by
// the dialect.
QString quotedList(const SqlDialect &d, const QString &prefix, const QString &wrapFront = QString(),
                   const QString &wrapBack = QString())
{
    QStringList out;
    for (const QString &f : ComplaintMemoFields())
        out << wrapFront + prefix + d.quote(f) + wrapBack;
    return out.join(QStringLiteral(", "));
}

// ---- SQLite ----------------------------------------------------------------------------

void registerFunctions(DbEngine &e)
{
    // The program's connections have rk_upper already; a build must not depend on that.
    if (auto *s = dynamic_cast<SqliteEngine *>(&e); s && s->handle())
        RegisterTextFunctions(s->handle());
}

// A missing state table is a valid answer, not an error: the result is true with present false and
// upto 0. False means that the query itself failed.
bool sqliteStateUpTo(DbEngine &e, qint64 &upto, bool &present)
{
    present = false;
    upto = 0;
    if (!e.tableExists(kState))
        return true;
    return e.query(QStringLiteral("SELECT upto FROM %1 WHERE table_name = ?").arg(kState), {kTable},
                   [&](const QVariantList &row) {
                       upto = row.value(0).toLongLong();
                       present = true;
                       return false;
                   });
}

// Creates the state table, the index, its triggers and the state row in one transaction, so that
// no index is ever left without the triggers that maintain it. The index starts empty with upto 0;
// filling it is the work of sqliteBuild.
bool sqliteCreate(DbEngine &e)
{
    const SqlDialect &d = e.dialect();
    const QString t = d.quote(kTable);
    // A subquery rather than a fixed number: it is evaluated when a trigger fires, so the triggers
    // follow the build's progress without being created again.
    const QString upTo = QStringLiteral("(SELECT upto FROM %1 WHERE table_name = '%2')").arg(kState, kTable);
    const QString cols = quotedList(d, QString());
    const QString newVals = quotedList(d, QStringLiteral("new."), QStringLiteral("rk_upper("), QStringLiteral(")"));
    const QString oldVals = quotedList(d, QStringLiteral("old."), QStringLiteral("rk_upper("), QStringLiteral(")"));
    // IS NOT also compares NULL: a change from NULL to a text counts, NULL to NULL does not. With
    // <> the first would give NULL and the index would miss the change. Updates that leave the
    // memo fields alone cost no index work.
    QStringList changed;
    for (const QString &f : ComplaintMemoFields())
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(d.quote(f));
    const QString insertNew = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.rk_rowid, %3);").arg(kFts, cols, newVals);
    // A contentless index forgets a row only when told the values it was given for it.
    const QString deleteOld = QStringLiteral("INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', old.rk_rowid, %3);")
                                  .arg(kFts, cols, oldVals);
    // The update trigger runs the delete before the insert, because both concern the same rowid
    // and the old trigrams must go before the new ones come in. The state row is inserted last and
    // ignored if present, so progress already recorded is not set back to 0.
    const QStringList steps{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_name TEXT PRIMARY KEY, upto INTEGER NOT NULL)").arg(kState),
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, content='', detail=none, columnsize=0, "
                       "tokenize='trigram case_sensitive 1')")
            .arg(kFts, cols),
        // Rows above the built range are left to the build, which reads them later.
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ins AFTER INSERT ON %2 WHEN new.rk_rowid <= %3 BEGIN %4 END")
            .arg(kFts, t, upTo, insertNew),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_del AFTER DELETE ON %2 WHEN old.rk_rowid <= %3 BEGIN %4 END")
            .arg(kFts, t, upTo, deleteOld),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_upd AFTER UPDATE ON %2 WHEN old.rk_rowid <= %3 AND (%4) "
                       "BEGIN %5 %6 END")
            .arg(kFts, t, upTo, changed.join(QStringLiteral(" OR ")), deleteOld, insertNew),
        QStringLiteral("INSERT OR IGNORE INTO %1 (table_name, upto) VALUES ('%2', 0)").arg(kState, kTable),
    };
    if (!e.begin())
        return false;
    for (const QString &s : steps) {
        if (!e.exec(s)) {
            e.rollback();
            return false;
        }
    }
    return e.commit();
}

// Goes on from the stored upto, so a stopped build repeats no committed step. When upto is already
// kDone the loop is skipped and the call just reports full progress and returns true.
bool sqliteBuild(DbEngine &e, const TextIndexProgress &progress, QString *why, int stepRows)
{
    // Needed before the first statement that uses rk_upper: the fill calls it directly, and the
    // triggers call it when rows change.
    registerFunctions(e);
    qint64 upto = 0;
    bool present = false;
    if (!sqliteStateUpTo(e, upto, present))
        return failed(e, why, QStringLiteral("Kan ikke lese søkeindeksen"));
    if (!present && !sqliteCreate(e))
        return failed(e, why, QStringLiteral("Kan ikke lage søkeindeksen"));
    const SqlDialect &d = e.dialect();
    const QString t = d.quote(kTable);
    // These counts serve the progress display only. If 40000 of 50000 rows lie at or below upto, a
    // resumed build starts by reporting 40000 of 50000.
    QVariant total, done;
    if (!e.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t), {}, total)
        || !e.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE rk_rowid <= ?").arg(t), {upto}, done))
        return failed(e, why, QStringLiteral("Kan ikke telle reklamasjonene"));
    qint64 doneRows = done.toLongLong();
    // The range excludes its lower end and includes its upper end, so consecutive steps neither
    // overlap nor leave a gap. The complaint's rk_rowid becomes the index's rowid, which is what
    // lets TextIndexCandidates hand rowid back as rk_rowid.
    const QString fill = QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rk_rowid, %3 FROM %4 "
                                        "WHERE rk_rowid > ? AND rk_rowid <= ? ORDER BY rk_rowid")
                             .arg(kFts, quotedList(d, QString()),
                                  quotedList(d, QString(), QStringLiteral("rk_upper("), QStringLiteral(")")), t);
    while (upto != kDone) {
        // Asked between transactions, so a stop leaves the committed steps in place and nothing
        // open.
        if (progress && !progress(doneRows, total.toLongLong())) {
            if (why)
                *why = QStringLiteral("Avbrutt");
            return false;
        }
        if (!e.begin())
            return failed(e, why, QStringLiteral("Kan ikke bygge søkeindeksen"));
        // The step ends stepRows rows on; the last step takes everything after, also
        // rows stored meanwhile, and hands the table over to the triggers in the same commit.
        QVariant hi;
        // Counts rows, not numbers, since rk_rowid may have gaps. With stepRows 3 and the rows 5,
        // 8, 9, 12 and 20 left, OFFSET 2 finds 9; above 9 only two rows remain, nothing is found
        // and the step runs to kDone. qMax keeps the offset at 0 or more when stepRows is zero or
        // negative.
        bool ok = e.queryValue(QStringLiteral("SELECT rk_rowid FROM %1 WHERE rk_rowid > ? ORDER BY rk_rowid LIMIT 1 OFFSET ?")
                                   .arg(t),
                               {upto, qMax(1, stepRows) - 1}, hi);
        const qint64 to = ok && hi.isValid() && !hi.isNull() ? hi.toLongLong() : kDone;
        qint64 rows = 0;
        // The fill and the new upto must be committed together. If upto lagged behind, the next
        // step would index the same rows again; if it ran ahead, the triggers would try to remove
        // rows the index never received.
        ok = ok && e.exec(fill, {upto, to}, &rows)
            && e.exec(QStringLiteral("UPDATE %1 SET upto = ? WHERE table_name = ?").arg(kState), {to, kTable});
        // Merges the index's segments into one, which makes lookups cheaper. It is done only in
        // the last step, as each earlier merge would be undone by the next fill.
        if (ok && to == kDone)
            ok = e.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('optimize')").arg(kFts));
        if (!ok || !e.commit()) {
            e.rollback();
            return failed(e, why, QStringLiteral("Kan ikke bygge søkeindeksen"));
        }
        // Moved on only after the commit, so the local values match what the database holds.
        upto = to;
        doneRows += rows;
    }
    // The total was counted before the first step, and rows stored since then may have made
    // doneRows differ from it. The closing call therefore reports the total for both; its answer
    // is not used.
    if (progress)
        progress(total.toLongLong(), total.toLongLong());
    return true;
}

// ---- PostgreSQL ------------------------------------------------------------------------

QString pgIndexName(const QString &field)
{
    // Returns the plain name, such as rk_trgm_reklamasjon_avtale. Callers quote it for CREATE and
    // DROP but compare it unquoted with the catalogue. The all-lower-case names also work inside
    // pg_relation_size, which folds unquoted names to lower case.
    return QStringLiteral("rk_trgm_reklamasjon_") + field;
}

// Counts how many of the expected indexes exist. The table name is the first parameter and the
// index names follow, matching the order of the question marks.
bool pgCount(DbEngine &e, qint64 &n)
{
    QVariant v;
    QStringList names;
    QVariantList params{kTable};
    QStringList marks;
    for (const QString &f : ComplaintMemoFields()) {
        params << pgIndexName(f);
        marks << QStringLiteral("?");
    }
    if (!e.queryValue(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE tablename = ? AND indexname IN (%1)")
                          .arg(marks.join(QStringLiteral(", "))),
                      params, v))
        return false;
    n = v.toLongLong();
    return true;
}

// Runs in two parts: the extension and the function in one transaction, then each index as a
// statement of its own. The order is fixed, because the index expression uses both rk_upper and
// the operator class from pg_trgm.
bool pgBuild(DbEngine &e, const TextIndexProgress &progress, QString *why)
{
    const SqlDialect &d = e.dialect();
    // pg_trgm is a trusted extension: the database's owner may add it. rk_upper is ICU's full
    // upper-case mapping, the same rule as the program's own.
    // Under the schema lock: two desks making them at once would trip over each other.
    if (!e.begin())
        return failed(e, why, QStringLiteral("Kan ikke lage søkeindeksen"));
    // IMMUTABLE is required, since PostgreSQL refuses other functions in an index expression.
    // Changing what rk_upper returns would leave existing indexes holding values from the old
    // rule, so they would have to be rebuilt.
    if (!e.lockSchema() || !e.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"))
        || !e.exec(QStringLiteral("CREATE OR REPLACE FUNCTION rk_upper(text) RETURNS text LANGUAGE sql IMMUTABLE "
                                  "STRICT PARALLEL SAFE AS 'SELECT upper($1 COLLATE \"und-x-icu\")'"))) {
        e.rollback();
        return failed(e, why, QStringLiteral("Kan ikke lage søkeindeksen"));
    }
    if (!e.commit())
        return failed(e, why, QStringLiteral("Kan ikke lage søkeindeksen"));
    const QStringList &fields = ComplaintMemoFields();
    // A resumed build walks through all fields again, but IF NOT EXISTS makes the finished ones
    // pass at once. Progress is counted in fields, from 0 of 5 upwards.
    for (int i = 0; i < fields.size(); ++i) {
        if (progress && !progress(i, fields.size())) {
            if (why)
                *why = QStringLiteral("Avbrutt");
            return false;
        }
        // One index per field and step; a stopped step leaves no half index behind.
        if (!e.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin (rk_upper(%3) gin_trgm_ops)")
                        .arg(d.quote(pgIndexName(fields[i])), d.quote(kTable), d.quote(fields[i]))))
            return failed(e, why, QStringLiteral("Kan ikke lage søkeindeksen"));
    }
    if (progress)
        progress(fields.size(), fields.size());
    return true;
}

// Makes the LIKE wildcards literal: 50%_A becomes 50\%\_A, and a backslash is doubled. The query
// must name the backslash in its ESCAPE clause, as TextIndexCandidates does.
QString likeEscaped(const QString &text)
{
    QString s;
    s.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            s += QLatin1Char('\\');
        s += c;
    }
    return s;
}

} // namespace

// The index layout follows this list. After a change to it, an existing SQLite index must be
// dropped and built again, because a present state row makes the build skip creation. On
// PostgreSQL an added field shows up as Partial, and the next build adds its index.
const QStringList &ComplaintMemoFields()
{
    static const QStringList fields{QStringLiteral("avtale"), QStringLiteral("lverandreklamasjon"),
                                    QStringLiteral("beskrivelse"), QStringLiteral("tiltak"),
                                    QStringLiteral("dokumentasjon")};
    return fields;
}

// On PostgreSQL none of the indexes gives Missing, all five Ready and, say, three Partial. On
// SQLite a state row with any upto below kDone gives Partial, also right after creation.
TextIndexState ComplaintTextIndexState(DbEngine &engine, bool *ok)
{
    if (ok)
        *ok = true;
    if (engine.dialect().kind() == SqlDialect::Kind::PostgreSQL) {
        qint64 n = 0;
        if (!pgCount(engine, n)) {
            if (ok)
                *ok = false;
            return TextIndexState::Missing;
        }
        return n == 0 ? TextIndexState::Missing
                      : n == ComplaintMemoFields().size() ? TextIndexState::Ready : TextIndexState::Partial;
    }
    qint64 upto = 0;
    bool present = false;
    if (!sqliteStateUpTo(engine, upto, present)) {
        if (ok)
            *ok = false;
        return TextIndexState::Missing;
    }
    if (!present)
        return TextIndexState::Missing;
    return upto == kDone ? TextIndexState::Ready : TextIndexState::Partial;
}

bool BuildComplaintTextIndex(DbEngine &engine, const TextIndexProgress &progress, QString *why, int stepRows)
{
    if (!engine.tableExists(kTable)) {
        if (why)
            *why = QStringLiteral("Finner ikke tabellen %1").arg(kTable);
        return false;
    }
    return engine.dialect().kind() == SqlDialect::Kind::PostgreSQL ? pgBuild(engine, progress, why)
                                                                  : sqliteBuild(engine, progress, why, stepRows);
}

// Drops everything in one transaction, so a failure leaves the index as it was. On PostgreSQL the
// extension and rk_upper stay.
bool DropComplaintTextIndex(DbEngine &engine, QString *why)
{
    const SqlDialect &d = engine.dialect();
    QStringList steps;
    if (d.kind() == SqlDialect::Kind::PostgreSQL) {
        for (const QString &f : ComplaintMemoFields())
            steps << QStringLiteral("DROP INDEX IF EXISTS %1").arg(d.quote(pgIndexName(f)));
    } else {
        // The triggers go before the table they write to. Deleting the state row is what makes the
        // next build create everything anew; the state table itself remains.
        steps << QStringLiteral("DROP TRIGGER IF EXISTS %1_ins").arg(kFts)
              << QStringLiteral("DROP TRIGGER IF EXISTS %1_del").arg(kFts)
              << QStringLiteral("DROP TRIGGER IF EXISTS %1_upd").arg(kFts)
              << QStringLiteral("DROP TABLE IF EXISTS %1").arg(kFts);
        if (engine.tableExists(kState))
            steps << QStringLiteral("DELETE FROM %1 WHERE table_name = '%2'").arg(kState, kTable);
    }
    if (!engine.begin())
        return failed(engine, why, QStringLiteral("Kan ikke fjerne søkeindeksen"));
    for (const QString &s : steps) {
        if (!engine.exec(s)) {
            engine.rollback();
            return failed(engine, why, QStringLiteral("Kan ikke fjerne søkeindeksen"));
        }
    }
    if (!engine.commit())
        return failed(engine, why, QStringLiteral("Kan ikke fjerne søkeindeksen"));
    return true;
}

// Appends one parameter per memo field on PostgreSQL but a single one on SQLite, so the caller
// must place this SQL where its question marks come next in the order of params.
QString TextIndexCandidates(const SqlDialect &dialect, const QString &upperText, QVariantList &params)
{
    if (dialect.kind() == SqlDialect::Kind::PostgreSQL) {
        QStringList arms;
        const QString pattern = QLatin1Char('%') + likeEscaped(upperText) + QLatin1Char('%');
        for (const QString &f : ComplaintMemoFields()) {
            arms << QStringLiteral("rk_upper(%1) LIKE ? ESCAPE '\\'").arg(dialect.quote(f));
            params << pattern;
        }
        return QStringLiteral("SELECT rk_rowid FROM %1 WHERE %2").arg(dialect.quote(kTable), arms.join(QStringLiteral(" OR ")));
    }
    // Without positions (detail=none) the index answers single trigrams only: a row holding
    // the text holds every trigram of it, so the rows holding all of them are the
    // candidates. A long text is narrowed well enough by a spread of its trigrams.
    const QList<uint> chars = upperText.toUcs4();
    QStringList grams;
    for (int i = 0; i + TextIndexMinLength <= chars.size(); ++i) {
        QString g = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData() + i), TextIndexMinLength);
        // Each trigram becomes a quoted FTS5 string, so that spaces and operators in it are taken
        // as text. A quote mark inside is doubled.
        g.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        g = QLatin1Char('"') + g + QLatin1Char('"');
        if (!grams.contains(g))
            grams << g;
    }
    constexpr int kMostTerms = 16;
    // Picks 16 evenly spaced trigrams, including the first and the last. With 28 of them the
    // positions are 0, 1, 3, 5 and so on to 27. As there are at least 17, the step is above 1 and
    // no position is picked twice. Leaving trigrams out can only add candidates, never lose a
    // match.
    if (grams.size() > kMostTerms) {
        QStringList spread;
        for (int i = 0; i < kMostTerms; ++i)
            spread << grams[int(qint64(i) * (grams.size() - 1) / (kMostTerms - 1))];
        grams = spread;
    }
    params << grams.join(QStringLiteral(" AND "));
    return QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(kFts);
}

// Both functions take the parameter literally, so it must not be escaped as for LIKE. columnSql is
// inserted as it stands and has to be finished, quoted SQL. A NULL column gives NULL and so no
// match. The PostgreSQL form spells out the body of rk_upper and therefore works before the index
// build has created that function.
QString ContainsSql(const SqlDialect &dialect, const QString &columnSql)
{
    if (dialect.kind() == SqlDialect::Kind::PostgreSQL)
        return QStringLiteral("strpos(upper(%1 COLLATE \"und-x-icu\"), ?) > 0").arg(columnSql);
    return QStringLiteral("instr(rk_upper(%1), ?) > 0").arg(columnSql);
}

qint64 ComplaintTextIndexBytes(DbEngine &engine)
{
    if (engine.dialect().kind() == SqlDialect::Kind::PostgreSQL) {
        QVariant v;
        QStringList names;
        // A missing index makes pg_relation_size fail, so anything short of the full set gives -1
        // rather than a partial sum.
        for (const QString &f : ComplaintMemoFields())
            names << QStringLiteral("pg_relation_size('%1')").arg(pgIndexName(f));
        if (!engine.queryValue(QStringLiteral("SELECT ") + names.join(QStringLiteral(" + ")), {}, v))
            return -1;
        return v.toLongLong();
    }
    QVariant v;
    // The pattern also takes in the tables FTS5 keeps its data in, whose names begin with the
    // index's own. dbstat exists only where SQLite was compiled with it; without it the query
    // fails and the answer is -1.
    if (!engine.queryValue(QStringLiteral("SELECT SUM(pgsize) FROM dbstat WHERE name LIKE ?"), {kFts + QLatin1Char('%')}, v))
        return -1;
    return v.toLongLong();
}
