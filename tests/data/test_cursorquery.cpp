// The cursor's SQL view, as the table pages through it and the searches read it: which
// columns the planner may use an index for, the master link, and the ranges after a key
// (no range of ties on a unique index, NULLs first ascending and last descending).
#include "cursorquery.h"
#include "filterexpr.h"
#include "sqlitedialect.h"

#include <gtest/gtest.h>

namespace {

// Builds a cursor query over a small three-column table and compares the SQL text and bound values
// it produces, without running anything against a database. The table definition feeds a helper
// that orders by kunde and then the row id, so a key given to the query holds those two values in
// that order. The tests then ask the query for its condition, its ranges after a key and its
// ordering.
TableDef layout()
{
    TableDef d;
    d.tableName = "reklamasjon";
    for (const char *name : {"kunde", "aktiv", "REGNR"}) {
        FieldDef f;
        f.name = name;
        f.type = QByteArray(name) == "kunde" ? FieldType::String : FieldType::Integer;
        f.size = 30;
        d.fields << f;
    }
    return d;
}

// A null filter leaves the query without one, so a condition can come from the master link alone.
// The unique flag tells the query whether rows may tie on kunde.
CursorQuery query(const TableDef &def, bool unique, bool descending, const char *filter)
{
    const SqlDialect &d = SqliteDialect::instance();
    CursorQuery q;
    q.SetTable(d, def);
    CursorQuery::KeyPart kunde;
    kunde.field = 0;
    kunde.column = d.quote("kunde");
    kunde.collate = d.collate(false);
    CursorQuery::KeyPart rid;
    rid.column = SqlDialect::rowIdColumn();
    q.SetOrder({kunde, rid}, descending, unique);
    if (filter) {
        auto node = std::make_shared<FilterNode>();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // won't compile in a function returning a CursorQuery.
        EXPECT_TRUE(ParseFilter(QString::fromLatin1(filter), def, *node, nullptr));
        q.SetFilter(node);
    }
    return q;
}

TEST(CursorQuery, OnlyTheLeadingColumnKeepsItsIndexWhilePagingAndNoneAmongCandidates)
{
    const TableDef def = layout();
    const CursorQuery q = query(def, false, false, "kunde='A' AND aktiv<5");
    // In SQLite a unary plus leaves the value as it is but keeps the column from being matched to
    // an index. With OrderOnly, kunde stays bare because it leads the order, while aktiv gets the
    // plus.
    const struct {
        CursorQuery::IndexUse use;
        const char *sql;
    } cases[] = {
        {CursorQuery::IndexUse::Any, "((\"kunde\" = ? AND \"aktiv\" < ?))"},
        {CursorQuery::IndexUse::OrderOnly, "((\"kunde\" = ? AND +\"aktiv\" < ?))"},
        {CursorQuery::IndexUse::None, "((+\"kunde\" = ? AND +\"aktiv\" < ?))"},
    };
    for (const auto &c : cases) {
        const CursorQuery::Condition w = q.Where(c.use);
        EXPECT_EQ(w.first.toStdString(), c.sql);
        EXPECT_EQ(w.second, (QVariantList{QStringLiteral("A"), qlonglong(5)}));
    }
}

TEST(CursorQuery, TheMasterLinkSelectsTheMastersRecordsOrNoneWithoutItsValue)
{
    const TableDef def = layout();
    CursorQuery q = query(def, false, false, nullptr);
    q.SetMaster(true, {"REGNR"}, {12});
    EXPECT_EQ(q.Where(CursorQuery::IndexUse::Any), (CursorQuery::Condition{"\"REGNR\" = ?", {12}}));
    EXPECT_EQ(q.Where(CursorQuery::IndexUse::None), (CursorQuery::Condition{"+\"REGNR\" = ?", {12}}));
    // A linked master whose value is NULL gives a constant false condition with nothing bound.
    // Leaving the condition out would let the whole table through.
    q.SetMaster(true, {"REGNR"}, {QVariant()});
    EXPECT_EQ(q.Where(CursorQuery::IndexUse::Any), (CursorQuery::Condition{"1 = 0", {}}));
    q.SetMaster(false, {"REGNR"}, {QVariant()}); // a closed master: unlinked
    EXPECT_EQ(q.Where(CursorQuery::IndexUse::Any), (CursorQuery::Condition{"", {}}));
}

TEST(CursorQuery, RangesAfterAKeyInReadingOrder)
{
    const TableDef def = layout();
    const QString k = "\"kunde\" COLLATE rk_nb";
    const QString r = SqlDialect::rowIdColumn();
    // The wanted ranges are listed in reading order. After {"B", 7} ascending come the ties on B
    // with a higher row id, then the greater values. Descending or backward turns the comparison
    // to "<", which NULL never satisfies, so the NULLs need a range of their own at the end. A
    // NULL key is tested with IS NULL, leaving only 7 to bind.
    const struct {
        const char *what;
        bool unique, descending, backward, inclusive;
        QVariantList key;
        QList<CursorQuery::Condition> want;
    } cases[] = {
        {"ties broken by the row", false, false, false, false, {"B", 7},
         {{k + " = ? AND " + r + " > ?", {"B", 7}}, {k + " > ?", {"B"}}}},
        {"no ties on a unique index", true, false, false, false, {"B", 7}, {{k + " > ?", {"B"}}}},
        {"a NULL key may repeat on a unique index", true, false, false, false, {QVariant(), 7},
         {{k + " IS NULL AND " + r + " > ?", {7}}, {k + " IS NOT NULL", {}}}},
        {"descending: NULLs last", false, true, false, false, {"B", 7},
         {{k + " = ? AND " + r + " < ?", {"B", 7}}, {k + " < ?", {"B"}}, {k + " IS NULL", {}}}},
        {"backward from a key, itself included", true, false, true, true, {"B", 7},
         {{k + " = ? AND " + r + " = ?", {"B", 7}}, {k + " < ?", {"B"}}, {k + " IS NULL", {}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CursorQuery q = query(def, c.unique, c.descending, nullptr);
        EXPECT_EQ(q.After(c.key, c.backward, c.inclusive, CursorQuery::IndexUse::Any), c.want);
    }
    const CursorQuery q = query(def, false, false, nullptr);
    EXPECT_EQ(q.After({"B", 7}, false, false, CursorQuery::IndexUse::None).last(),
              (CursorQuery::Condition{"+\"kunde\" COLLATE rk_nb > ?", {"B"}}));
    EXPECT_EQ(q.OrderBy().toStdString(), " ORDER BY \"kunde\" COLLATE rk_nb ASC, rk_rowid ASC");
    // Reading backward turns both parts to DESC, since the row id must reverse together with kunde
    // to keep ties in exact opposite order. The prefix replaces the column names with numbered
    // ones, and the collation stays.
    EXPECT_EQ(q.OrderBy(true, "rk_k").toStdString(), " ORDER BY rk_k0 COLLATE rk_nb DESC, rk_k1 DESC");
}

} // namespace
