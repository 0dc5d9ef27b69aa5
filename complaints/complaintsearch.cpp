#include "complaintsearch.h"

#include "cursorsql.h"
#include "dbengine.h"
#include "field.h"
#include "frozencontrols.h"
#include "table.h"
#include "textcase.h"
#include "textindex.h"

#include <cmath>
#include <functional>
#include <utility>

namespace {

// The records right after the current one are read in order and tested as they come: a
// text that many complaints hold is met there at once.
constexpr int kNearRows = 1000;
// Beyond them, up to this many candidates are looked up and sorted; with more, reading the
// list's order on with a check of the candidates reaches a match sooner.
constexpr int kCandidateLimit = 2000;

using Condition = CursorSql::Condition;
using Plan = CursorSql::Plan;

struct Match {
    Condition test;        // exact test of a row
    Condition candidates;  // a query of rk_rowid holding every match; empty when none
    bool probe = false;    // in the ordered plan, also check membership in the candidates first
    bool indexed = false;  // the candidates come from indexes: asking for the first costs little
    bool countFirst = false; // and counting them too (exact values, not a common text's trigrams)
    int nearRows = kNearRows; // records after the current one tested before the candidates
    // Fills in the candidates before the first step of the search; false, with why, when
    // that fails.
    std::function<bool(Match &, QString *)> findCandidates;
};

SearchOutcome failedWith(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return SearchOutcome::Failed;
}

QString engineError(DbEngine &e)
{
    const DbError &err = e.lastError();
    return err.detail.isEmpty() ? err.message : err.message + QStringLiteral(": ") + err.detail;
}

QString and_(const QStringList &parts)
{
    QStringList out;
    for (const QString &p : parts)
        if (!p.isEmpty())
            out << QLatin1Char('(') + p + QLatin1Char(')');
    return out.join(QStringLiteral(" AND "));
}

// The first row after key that passes the filter and the test, in the list's order.
bool firstMatch(CursorSql &sql, const QVariantList &startKey, Match &m, qint64 &rid, bool &found, QString *why)
{
    DbEngine &e = sql.Engine();
    const SqlDialect &d = sql.Dialect();
    found = false;
    auto take = [&](const QVariantList &row) {
        rid = row.value(0).toLongLong();
        found = true;
        return false;
    };
    auto failed = [&] {
        if (why)
            *why = engineError(e);
        return false;
    };

    // Few candidates from an index (a rare text) are the quickest way once the nearest
    // records have not held it, and a text no record holds is known at once where the
    // index gives its candidates one by one.
    if (m.findCandidates) {
        const auto find = std::exchange(m.findCandidates, nullptr);
        if (!find(m, why))
            return false;
    }
    bool byCandidates = false;
    bool counted = false;
    qint64 candidateCount = -1;
    auto countCandidates = [&] {
        counted = true;
        QVariant n;
        if (!e.queryValue(QStringLiteral("SELECT COUNT(*) FROM (") + m.candidates.first + d.limit(kCandidateLimit)
                              + QStringLiteral(") rk_c"),
                          m.candidates.second, n))
            return false;
        candidateCount = n.toLongLong();
        byCandidates = candidateCount < kCandidateLimit;
        return true;
    };
    // The candidates hold every match: without one there is nothing to look for. Exact
    // values are counted at once; for a text only whether there is one is asked before the
    // nearest records are read, and how many after them, since counting those of a common
    // text reads thousands of them.
    if (m.indexed && m.countFirst && !m.candidates.first.isEmpty()) {
        if (!countCandidates())
            return failed();
        if (candidateCount == 0)
            return true;
    } else if (m.indexed && !m.candidates.first.isEmpty()) {
        QVariant any;
        if (!e.queryValue(QStringLiteral("SELECT COUNT(*) FROM (") + m.candidates.first + d.limit(1) + QStringLiteral(") rk_c"),
                          m.candidates.second, any))
            return failed();
        if (any.toLongLong() == 0)
            return true;
    }

    // Few candidates: look them up by row identity, keep those after from that pass, and
    // sort what is left. Materialized, so that the order's index cannot tempt the planner
    // into reading the whole table in order instead.
    auto fromCandidates = [&](const QVariantList &from) {
        const Condition where = sql.Where(Plan::ByCandidates);
        QStringList after;
        QVariantList afterParams;
        for (const Condition &c : sql.After(from, Plan::ByCandidates)) {
            after << QLatin1Char('(') + c.first + QLatin1Char(')');
            afterParams << c.second;
        }
        if (after.isEmpty())
            return true;   // nothing comes after the current record
        QStringList keys;
        const QStringList &cols = sql.KeyColumns();
        for (int i = 0; i < cols.size(); ++i)
            keys << cols[i] + QStringLiteral(" AS rk_k%1").arg(i);
        const QString inner = QStringLiteral("SELECT ") + keys.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + sql.TableSql() + QStringLiteral(" WHERE ")
            + and_({SqlDialect::rowIdColumn() + QStringLiteral(" IN (") + m.candidates.first + QLatin1Char(')'),
                    where.first, after.join(QStringLiteral(" OR ")), m.test.first});
        const QString q = QStringLiteral("WITH rk_m AS MATERIALIZED (") + inner + QStringLiteral(") SELECT rk_k")
            + QString::number(cols.size() - 1) + QStringLiteral(" FROM rk_m") + sql.OrderBy(QStringLiteral("rk_k"))
            + d.limit(1);
        if (!e.query(q, m.candidates.second + where.second + afterParams + m.test.second, take))
            return failed();
        return true;
    };
    if (byCandidates)
        return fromCandidates(startKey);

    // Many candidates: a common text is most likely found among the next records, each tested
    // as it is read.
    QVariantList key = startKey;
    {
        const Condition where = sql.Where(Plan::Ordered);
        int read = 0;
        bool more = false;
        for (const Condition &c : sql.After(startKey, Plan::Ordered)) {
            const int limit = m.nearRows - read;
            int got = 0;
            const QString q = QStringLiteral("SELECT ") + SqlDialect::rowIdColumn() + QStringLiteral(", CASE WHEN ")
                + m.test.first + QStringLiteral(" THEN 1 ELSE 0 END, ") + sql.KeySelectList() + QStringLiteral(" FROM ")
                + sql.TableSql() + QStringLiteral(" WHERE ") + and_({where.first, c.first}) + sql.OrderBy() + d.limit(limit);
            if (!e.query(q, m.test.second + where.second + c.second, [&](const QVariantList &row) {
                    ++got;
                    key = row.mid(2);
                    if (row.value(1).toInt() == 1)
                        return take(row);
                    return true;
                }))
                return failed();
            if (found)
                return true;
            read += got;
            if (read >= m.nearRows) {
                more = true;
                break;
            }
        }
        if (!more)
            return true;   // every record after the current one has been tested
    }
    if (!counted && !m.candidates.first.isEmpty() && !countCandidates())
        return failed();
    if (candidateCount == 0)
        return true;
    if (byCandidates)
        return fromCandidates(key);

    // Many candidates, or none known: read the list's order from the current record on.
    const Condition where = sql.Where(Plan::Ordered);
    for (const Condition &c : sql.After(key, Plan::Ordered)) {
        QStringList parts{where.first, c.first};
        QVariantList params = where.second + c.second;
        if (m.probe && !m.candidates.first.isEmpty()) {
            parts << d.noIndex(SqlDialect::rowIdColumn()) + QStringLiteral(" IN (") + m.candidates.first + QLatin1Char(')');
            params << m.candidates.second;
        }
        parts << m.test.first;
        params << m.test.second;
        const QString q = QStringLiteral("SELECT ") + SqlDialect::rowIdColumn() + QStringLiteral(" FROM ") + sql.TableSql()
            + QStringLiteral(" WHERE ") + and_(parts) + sql.OrderBy() + d.limit(1);
        if (!e.query(q, params, take))
            return failed();
        if (found)
            return true;
    }
    return true;
}

// The frame both searches share: finish a pending edit as a move would, start after the
// current record, and end on the match or on the last record.
SearchOutcome search(Table &table, const std::function<bool(CursorSql &, Match &, QString *)> &makeMatch, QString *why)
{
    if (!table.Active() || !table.Engine())
        return failedWith(why, QStringLiteral("Tabellen er ikke åpen"));
    FrozenControls frozen(table);
    if (table.State() == TableState::Insert && !table.Modified()) {
        table.Cancel();
    } else if (table.State() != TableState::Browse) {
        if (!table.Post())
            return failedWith(why, table.LastError().message);
    }
    // At the end there is nothing after the current record: the cursor stays on the last one.
    if (table.IsEmpty() || table.Eof())
        return SearchOutcome::NotFound;

    CursorSql sql;
    QString reason;
    if (!sql.Prepare(table, &reason))
        return failedWith(why, reason);
    Match m;
    bool none = false;
    if (!makeMatch(sql, m, &reason)) {
        if (!reason.isEmpty())
            return failedWith(why, reason);
        none = true;   // nothing can match
    }
    qint64 rid = 0;
    bool found = false;
    if (!none) {
        const qint64 current = table.GetBookmark().rowId;
        QVariantList key;
        bool known = false;
        if (!sql.KeyOf(current, key, known))
            return failedWith(why, engineError(sql.Engine()));
        if (!known)
            key = sql.KeyOfCurrent();
        if (!firstMatch(sql, key, m, rid, found, &reason))
            return failedWith(why, reason);
    }
    if (found) {
        if (!table.GotoBookmark(Bookmark{rid}))
            return failedWith(why, table.LastError().message);
        return SearchOutcome::Found;
    }
    if (!table.Last())
        return failedWith(why, table.LastError().message);
    return SearchOutcome::NotFound;
}

bool canonicalInteger(const QString &text, qint64 &n)
{
    bool ok = false;
    n = text.toLongLong(&ok);
    return ok && QString::number(n) == text;
}

} // namespace

QString SearchTextOf(const QString &typed)
{
    QString s = SearchUpper(typed);
    if (s.size() > 255) {
        // Never leave half of a character behind.
        const int cut = s.at(254).isHighSurrogate() ? 254 : 255;
        s.truncate(cut);
    }
    return s;
}

SearchOutcome FindNextText(Table &table, const QString &typed, QString *why, bool indexKnownReady)
{
    const QString text = SearchTextOf(typed);
    return search(table, [&](CursorSql &sql, Match &m, QString *) {
        if (text.isEmpty())
            return false;
        const SqlDialect &d = sql.Dialect();
        QStringList tests;
        for (const QString &f : ComplaintMemoFields()) {
            tests << ContainsSql(d, d.quote(f));
            m.test.second << text;
        }
        m.test.first = tests.join(QStringLiteral(" OR "));
        if (text.toUcs4().size() >= TextIndexMinLength) {
            DbEngine *e = &sql.Engine();
            m.findCandidates = [e, text, indexKnownReady](Match &match, QString *failure) {
                bool ok = true;
                const TextIndexState state =
                    indexKnownReady ? TextIndexState::Ready : ComplaintTextIndexState(*e, &ok);
                if (!ok) {
                    if (failure)
                        *failure = engineError(*e);
                    return false;
                }
                if (state == TextIndexState::Ready) {
                    match.candidates.first = TextIndexCandidates(e->dialect(), text, match.candidates.second);
                    match.probe = true;
                    // Counting a common text's candidates is cheap only where they come
                    // one by one. Elsewhere a screenful of the nearest records is tried
                    // first: a common text is found there, and a server computes every row
                    // of a statement it is asked for, the upper-casing of five memos each.
                    match.indexed = e->dialect().textCandidatesComeOneByOne();
                    match.nearRows = Table::PageSize;
                }
                return true;
            };
        }
        return true;
    }, why);
}

const QStringList &NumberSearchFields()
{
    static const QStringList fields{QStringLiteral("id"),          QStringLiteral("ordrenr"),
                                    QStringLiteral("kreditnotanr"), QStringLiteral("innkreditnr"),
                                    QStringLiteral("refbilag"),     QStringLiteral("partinummer"),
                                    QStringLiteral("fakturanr")};
    return fields;
}

SearchOutcome FindNextNumber(Table &table, const QString &typed, QString *why)
{
    const QString text = SearchTextOf(typed);
    return search(table, [&](CursorSql &sql, Match &m, QString *reason) {
        const SqlDialect &d = sql.Dialect();
        DbEngine &e = sql.Engine();
        const TableDef &def = table.Def();
        QStringList tests, arms;
        auto arm = [&](const QString &cond, const QVariantList &params) {
            arms << QStringLiteral("SELECT ") + SqlDialect::rowIdColumn() + QStringLiteral(" FROM ") + sql.TableSql()
                    + QStringLiteral(" WHERE ") + cond;
            m.candidates.second << params;
        };
        for (const QString &name : NumberSearchFields()) {
            const FieldDef *f = def.field(name);
            if (!f)
                continue;
            const QString col = d.quote(f->name);
            const QString probe = d.noIndex(col);
            switch (f->type) {
            case FieldType::String:
            case FieldType::Memo: {
                // Equal in the Norwegian order means equal character for character, so the
                // lookup may use the field's sort index.
                const QString keyed = col + d.collate(false);
                if (text.isEmpty()) {
                    tests << probe + QStringLiteral(" IS NULL") << probe + QStringLiteral(" = ''");
                    arm(col + QStringLiteral(" IS NULL"), {});
                    arm(keyed + QStringLiteral(" = ''"), {});
                } else {
                    tests << probe + QStringLiteral(" = ?");
                    m.test.second << text;
                    arm(keyed + QStringLiteral(" = ?"), {text});
                }
                break;
            }
            case FieldType::Float:
            case FieldType::Currency: {
                if (text.isEmpty()) {
                    tests << probe + QStringLiteral(" IS NULL");
                    arm(col + QStringLiteral(" IS NULL"), {});
                    break;
                }
                // The edit text has 15 significant digits, so several stored values may
                // read as the text: find those near it and keep the ones that do.
                bool ok = false;
                const double v = text.toDouble(&ok);
                if (!ok || !std::isfinite(v) || QString::number(v, 'g', 15) != text)
                    break;
                const double span = std::fabs(v) * 1e-14;
                QVariantList exact;
                if (!e.query(QStringLiteral("SELECT DISTINCT ") + col + QStringLiteral(" FROM ") + sql.TableSql()
                                 + QStringLiteral(" WHERE ") + col + QStringLiteral(" BETWEEN ? AND ?"),
                             {v - span, v + span}, [&](const QVariantList &row) {
                                 const double stored = row.value(0).toDouble();
                                 if (QString::number(stored, 'g', 15) == text)
                                     exact << stored;
                                 return true;
                             })) {
                    *reason = engineError(e);
                    return false;
                }
                for (const QVariant &x : exact) {
                    tests << probe + QStringLiteral(" = ?");
                    m.test.second << x;
                    arm(col + QStringLiteral(" = ?"), {x});
                }
                break;
            }
            case FieldType::AutoInc:
            case FieldType::Integer:
            case FieldType::SmallInt:
            case FieldType::Word: {
                if (text.isEmpty()) {
                    tests << probe + QStringLiteral(" IS NULL");
                    arm(col + QStringLiteral(" IS NULL"), {});
                    break;
                }
                qint64 n = 0;
                if (!canonicalInteger(text, n))
                    break;
                tests << probe + QStringLiteral(" = ?");
                m.test.second << QVariant(qlonglong(n));
                arm(col + QStringLiteral(" = ?"), {QVariant(qlonglong(n))});
                break;
            }
            default:
                break;
            }
        }
        if (tests.isEmpty())
            return false;   // the text is no edit text any of the fields can have
        m.test.first = tests.join(QStringLiteral(" OR "));
        m.candidates.first = arms.join(QStringLiteral(" UNION ALL "));
        m.indexed = true;
        m.countFirst = true;
        for (const QString &name : NumberSearchFields())
            if (def.field(name) && !table.HasIndex(name))
                m.indexed = false;
        return true;
    }, why);
}

bool EnsureNumberSearchIndexes(Table &table, QString *why)
{
    bool ok = true;
    for (const QString &name : NumberSearchFields()) {
        if (!table.Def().field(name) || table.HasIndex(name))
            continue;
        if (!table.AddIndex(name, name)) {
            ok = false;
            if (why)
                *why = table.LastError().message;
        }
    }
    return ok;
}
