// The filter parser: which texts it accepts, the SQL and parameters they give, that the SQL
// selects the right rows when SQLite runs it, and that no text can smuggle itself into SQL.
#include "filterexpr.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTime>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Feeds filter texts to ParseFilter, which checks them against a table layout and fills a
// FilterNode tree, and then has FilterToSql turn the tree into a WHERE condition with a separate
// parameter list. The caller supplies a function that writes each column name. Fixed cases pin
// down the exact SQL, the parameters and the refusals. A fixture runs the SQL on an in-memory
// SQLite table to see which rows it selects, and a random test checks that values stay in the
// parameters and out of the SQL.
TableDef layout()
{
    TableDef d;
    d.component = "TestTable";
    d.tableName = "test";
    // Only KODE is added as calculated. It and the picture field BILDE are in the layout so that
    // the refusal test can show that a known name is not enough to be filtered on.
    auto add = [&](const char *name, FieldType t, bool calc = false) {
        FieldDef f;
        f.name = name;
        f.type = t;
        f.calculated = calc;
        d.fields << f;
    };
    add("id", FieldType::AutoInc);
    add("aktiv", FieldType::SmallInt);
    add("REG_NR", FieldType::Float);
    add("AVLEST", FieldType::Boolean);
    add("DATO", FieldType::DateTime);
    add("Dag", FieldType::Date);
    add("FRA", FieldType::Time);
    add("Navn", FieldType::String);
    // The hyphen means that this name has to be written in square brackets in a filter.
    add("E-mail", FieldType::String);
    add("NOTAT", FieldType::Memo);
    add("BILDE", FieldType::Graphic);
    add("KODE", FieldType::String, true);
    add("Kunde", FieldType::Boolean);
    return d;
}

// Receives the name as the layout spells it, not as the filter does: AKTIV in a text comes out as
// "aktiv". Quotes inside a name are not doubled, so the layouts used here must not have any.
QString quoted(const QString &field) { return '"' + field + '"'; }

// Without a time this is midnight, the form in which the bounds of a whole day are expected.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// The parameters are listed in the order of the question marks in the SQL, and their types count
// as well as their values.
struct Valid {
    const char *text;
    const char *sql;
    QVariantList params;
};

TEST(FilterExpr, ValidTextsGiveTheirSqlAndParameters)
{
    // A date without a time stands for the whole day, so DATO<='31.12.2011' must become less than
    // midnight on 1 January 2012, and equality becomes a range from that midnight up to, but not
    // including, the next. The field's type decides the parameter's: '7' for aktiv gives an
    // integer, 1234 for Navn gives text. An empty text also matches NULL, hence the two-part
    // conditions for Navn.
    const Valid cases[] = {
        {"aktiv<10", "\"aktiv\" < ?", {qlonglong(10)}},
        {"aktiv<5", "\"aktiv\" < ?", {qlonglong(5)}},
        {"aktiv=1", "\"aktiv\" = ?", {qlonglong(1)}},
        {"AKTIV >= -3", "\"aktiv\" >= ?", {qlonglong(-3)}},
        {"aktiv<>10", "\"aktiv\" <> ?", {qlonglong(10)}},
        {"aktiv<=4.5", "\"aktiv\" <= ?", {4.5}},
        {"aktiv>'7'", "\"aktiv\" > ?", {qlonglong(7)}},
        {"REG_NR=12001 AND AVLEST=FALSE", "(\"REG_NR\" = ? AND \"AVLEST\" = ?)", {qlonglong(12001), false}},
        {"reg_nr=12001 and avlest=true", "(\"REG_NR\" = ? AND \"AVLEST\" = ?)", {qlonglong(12001), true}},
        {"REG_NR=1.5E3", "\"REG_NR\" = ?", {1500.0}},
        {"DATO<='31.12.2011' AND DATO>='01.01.2011'", "(\"DATO\" < ? AND \"DATO\" >= ?)",
         {at(2012, 1, 1), at(2011, 1, 1)}},
        {"DATO='1.2.2011'", "(\"DATO\" >= ? AND \"DATO\" < ?)", {at(2011, 2, 1), at(2011, 2, 2)}},
        {"DATO<>'01.02.2011'", "(\"DATO\" < ? OR \"DATO\" >= ?)", {at(2011, 2, 1), at(2011, 2, 2)}},
        {"DATO>'28.02.2011'", "\"DATO\" >= ?", {at(2011, 3, 1)}},
        {"DATO<'01.03.2011'", "\"DATO\" < ?", {at(2011, 3, 1)}},
        {"DATO<='01.03.2011 12:30'", "\"DATO\" <= ?", {at(2011, 3, 1, 12, 30)}},
        {"Dag>='29.02.2012'", "\"Dag\" >= ?", {QDate(2012, 2, 29)}},
        {"FRA<'08:15'", "\"FRA\" < ?", {QTime(8, 15)}},
        {"Navn='O''Brien'", "\"Navn\" = ?", {QString("O'Brien")}},
        {"Navn = 'Ærlig Øl & Å; DROP TABLE x'", "\"Navn\" = ?", {QString("Ærlig Øl & Å; DROP TABLE x")}},
        {"Navn=''", "(\"Navn\" IS NULL OR \"Navn\" = ?)", {QString()}},
        {"Navn<>''", "(\"Navn\" IS NOT NULL AND \"Navn\" <> ?)", {QString()}},
        {"Navn=1234", "\"Navn\" = ?", {QString("1234")}},
        {"[E-mail]='a@b.no'", "\"E-mail\" = ?", {QString("a@b.no")}},
        {"NOTAT>'m'", "\"NOTAT\" > ?", {QString("m")}},
        {"NOT aktiv=5", "(NOT \"aktiv\" = ?)", {qlonglong(5)}},
        {"not not Kunde=TRUE", "(NOT (NOT \"Kunde\" = ?))", {true}},
        // AND binds tighter than OR, NOT tighter than AND; parentheses override.
        {"aktiv=1 OR aktiv=3 AND Kunde=TRUE", "(\"aktiv\" = ? OR (\"aktiv\" = ? AND \"Kunde\" = ?))",
         {qlonglong(1), qlonglong(3), true}},
        {"(aktiv=1 OR aktiv=3) AND NOT Kunde=TRUE",
         "((\"aktiv\" = ? OR \"aktiv\" = ?) AND (NOT \"Kunde\" = ?))",
         {qlonglong(1), qlonglong(3), true}},
        {"aktiv=1 OR aktiv=3 OR aktiv=5", "(\"aktiv\" = ? OR \"aktiv\" = ? OR \"aktiv\" = ?)",
         {qlonglong(1), qlonglong(3), qlonglong(5)}},
        {"  ((aktiv<5))  ", "\"aktiv\" < ?", {qlonglong(5)}},
    };
    const TableDef def = layout();
    for (const Valid &c : cases) {
        SCOPED_TRACE(c.text);
        FilterNode node;
        QString error;
        ASSERT_TRUE(ParseFilter(QString::fromUtf8(c.text), def, node, &error)) << error.toStdString();
        QVariantList params;
        EXPECT_EQ(FilterToSql(node, quoted, params).toStdString(), c.sql);
        // The loop below indexes both lists by the same i, so a difference in length has to stop
        // the test first.
        ASSERT_EQ(params.size(), c.params.size());
        for (int i = 0; i < params.size(); ++i) {
            // QVariant compares numbers across types, so an integer 10 equals a double 10.0.
            // Without this line a parameter of the wrong numeric type would pass.
            EXPECT_EQ(params[i].metaType(), c.params[i].metaType()) << "parameter " << i;
            EXPECT_EQ(params[i], c.params[i]) << "parameter " << i;
        }
    }
}

TEST(FilterExpr, InvalidTextsAreRefusedWithAReason)
{
    // Besides broken syntax, the list holds well-formed comparisons that do not fit the field: a
    // date that does not exist, a time given to a pure date field, TRUE for a number, an ordering
    // of booleans. SQL that is not part of the filter language, such as LIKE, IS NULL and
    // comments, is refused too.
    const char *cases[] = {
        "",
        "   ",
        "aktiv",
        "aktiv<",
        "aktiv<<5",
        "aktiv=>5",
        "aktiv!=5",
        "aktiv==5",
        "5<aktiv",
        "ukjent=1",
        "aktiv=1 AND",
        "aktiv=1 OR OR aktiv=2",
        "AND aktiv=1",
        "(aktiv=1",
        "aktiv=1)",
        "()",
        "aktiv=1 aktiv=2",
        "aktiv='fem'",
        "aktiv=TRUE",
        "aktiv=12abc",
        "aktiv=1.2.3",
        "AVLEST=1",
        "AVLEST='Ja'",
        "AVLEST<TRUE",
        "Navn=TRUE",
        "Navn='uten slutt",
        "Navn=\"dobbel\"",
        "DATO='31.02.2011'",
        "DATO='2011-12-31'",
        "DATO=31.12.2011",
        "DATO='31.12.2011 25:00'",
        "Dag='01.01.2011 10:00'",
        "FRA='8.15'",
        "KODE='x'",
        "BILDE=''",
        "[E-mail='x'",
        "[]='x'",
        "aktiv=1; DROP TABLE test",
        "aktiv=1 -- kommentar",
        "aktiv IS NULL",
        "Navn LIKE 'a%'",
        "aktiv=5*2",
        "\"aktiv\"=1",
    };
    const TableDef def = layout();
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        FilterNode node;
        // A marker value, so that a parser that writes to the node before it has accepted the
        // whole text is caught.
        node.field = "unchanged";
        QString error;
        EXPECT_FALSE(ParseFilter(QString::fromUtf8(text), def, node, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(node.field, "unchanged"); // a failed parse leaves the tree alone
    }
}

TEST(FilterExpr, NestingIsBoundedInsteadOfOverflowingTheStack)
{
    const TableDef def = layout();
    FilterNode node;
    QString error;
    // Brackets and NOT nest in different ways in the grammar, so each gets its own text with
    // 100000 levels. Both must come back as ordinary refusals.
    const QString deep = QString(100000, '(') + "aktiv=1" + QString(100000, ')');
    EXPECT_FALSE(ParseFilter(deep, def, node, &error));
    EXPECT_FALSE(ParseFilter(QString("NOT ").repeated(100000) + "aktiv=1", def, node, &error));
    // The limit must not get in the way of real filters: 20 levels have to pass. The exact limit
    // is left open by this test.
    const QString fine = QString(20, '(') + "aktiv=1" + QString(20, ')');
    EXPECT_TRUE(ParseFilter(fine, def, node, &error)) << error.toStdString();
}

// Runs the SQL of each filter on a small SQLite table and compares the rows it selects.
// Date-times are stored and bound as ISO text, as an engine storing them as text would.
class FilterOnSqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // DATO is text, and comparing it as text follows time order only because each value has
        // the same fixed-width form, from year down to second.
        exec("CREATE TABLE t (id INTEGER PRIMARY KEY, aktiv INTEGER, REG_NR REAL, AVLEST INTEGER,"
             " DATO TEXT, Navn TEXT)");
        // Row 5 has NULL in each column but id and Navn, to show that comparisons leave such a row
        // out, also under NOT.
        exec("INSERT INTO t VALUES"
             " (1, 1, 12001, 0, '2011-01-01 00:00:00', 'Ås')," // first moment of the year
             " (2, 3, 12001, 1, '2011-12-31 23:59:00', '')," // last minute of the year
             " (3, 5, 12002, 0, '2010-12-31 23:59:00', NULL),"
             " (4, 10, 12001, 0, '2012-01-01 00:00:00', 'Berg'),"
             " (5, NULL, NULL, NULL, NULL, 'O''Hara')");
    }
    // Needs each statement finalized first, since sqlite3_close refuses to close a connection that
    // still has one. If db is still null the call does nothing.
    void TearDown() override { sqlite3_close(db); }

    // A failed ASSERT returns from this helper only, not from its caller. A failure during SetUp
    // still keeps the test body from running, because googletest checks for fatal failures in
    // between.
    void exec(const char *sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    // Parses the filter, binds its parameters and returns the selected ids in ascending order.
    // ASSERT cannot be used in a function that returns a value, so errors are recorded with
    // ADD_FAILURE. The empty list returned then cannot pass for a correct empty result, as the
    // test has already failed.
    QList<int> select(const QString &filter)
    {
        TableDef def;
        // These must match the columns of table t by name, and the types steer how the parser
        // converts the values, for example a date text for DATO into date-times.
        for (auto [name, type] : {std::pair{"id", FieldType::AutoInc}, {"aktiv", FieldType::SmallInt},
                                  {"REG_NR", FieldType::Float}, {"AVLEST", FieldType::Boolean},
                                  {"DATO", FieldType::DateTime}, {"Navn", FieldType::String}}) {
            FieldDef f;
            f.name = name;
            f.type = type;
            def.fields << f;
        }
        FilterNode node;
        QString error;
        if (!ParseFilter(filter, def, node, &error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        QVariantList params;
        const QString where = FilterToSql(node, quoted, params);
        const QByteArray sql = ("SELECT id FROM t WHERE " + where + " ORDER BY id").toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.constData() << ": " << sqlite3_errmsg(db);
            return {};
        }
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params[i];
            // SQLite numbers its parameters from 1, the list from 0.
            const int slot = i + 1;
            switch (v.typeId()) {
            case QMetaType::LongLong: sqlite3_bind_int64(st, slot, v.toLongLong()); break;
            case QMetaType::Double: sqlite3_bind_double(st, slot, v.toDouble()); break;
            case QMetaType::Bool: sqlite3_bind_int(st, slot, v.toBool() ? 1 : 0); break;
            case QMetaType::QDateTime: {
                // Must give the same form as the stored texts. With a T between date and time, as
                // in Qt's ISO format, midnight would sort after each stored time of that day,
                // since a space comes before T.
                const QByteArray s = v.toDateTime().toString("yyyy-MM-dd hh:mm:ss").toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy; s is gone when this block ends,
                // before the statement is run.
                sqlite3_bind_text(st, slot, s.constData(), int(s.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray s = v.toString().toUtf8();
                sqlite3_bind_text(st, slot, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            }
            }
        }
        QList<int> ids;
        while (sqlite3_step(st) == SQLITE_ROW)
            ids << sqlite3_column_int(st, 0);
        // Has to come before TearDown closes the connection.
        sqlite3_finalize(st);
        return ids;
    }

    sqlite3 *db = nullptr;
};

TEST_F(FilterOnSqlite, SelectsTheRowsTheTextMeans)
{
    // NOT aktiv<5 gives rows 3 and 4 but not 5: there the comparison is NULL, and NOT NULL is
    // still NULL. DATO='31.12.2011' finds row 2 at 23:59 because the condition covers the whole
    // day. The last filter selects nothing, as rows 1 and 4 both have REG_NR 12001.
    const std::pair<const char *, QList<int>> cases[] = {
        {"aktiv<5", {1, 2}},
        {"aktiv<10", {1, 2, 3}},
        {"NOT aktiv<5", {3, 4}},
        {"REG_NR=12001 AND AVLEST=FALSE", {1, 4}},
        {"REG_NR=12001 AND AVLEST=TRUE", {2}},
        {"REG_NR=12001", {1, 2, 4}},
        // The whole of the year, both ends included, nothing of the years around it.
        {"DATO<='31.12.2011' AND DATO>='01.01.2011'", {1, 2}},
        {"DATO='31.12.2011'", {2}},
        {"DATO<>'31.12.2011'", {1, 3, 4}},
        {"DATO>'31.12.2011'", {4}},
        {"DATO<'01.01.2011'", {3}},
        {"Navn=''", {2, 3}},
        {"Navn<>''", {1, 4, 5}},
        {"Navn='O''Hara'", {5}},
        {"Navn='Ås'", {1}},
        {"aktiv=1 OR aktiv=10 AND REG_NR=12001", {1, 4}},
        {"(aktiv=1 OR aktiv=10) AND NOT REG_NR=12001", {}},
    };
    for (const auto &[text, ids] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(select(QString::fromUtf8(text)), ids);
    }
}

// Random texts: filters grown from the grammar, then mangled by inserting, dropping or
// swapping pieces and stray characters. The parser never crashes, and whatever it accepts
// becomes SQL built only of column expressions, placeholders, operators and brackets, with
// one parameter per placeholder.
TEST(FilterExpr, RandomTextsNeverReachTheSql)
{
    const TableDef def = layout();
    // KODE, BILDE and ukjent are there to be refused, so that even unmangled texts take both
    // paths.
    const QStringList fields = {"aktiv", "REG_NR", "AVLEST", "DATO", "Dag", "FRA", "Navn",
                                "[E-mail]", "NOTAT", "id", "Kunde", "KODE", "BILDE", "ukjent"};
    const QStringList ops = {"=", "<>", "<", "<=", ">", ">="};
    const QStringList values = {"5", "-3", "4.5", "1e3", "'x'", "'31.12.2011'", "'01.01.2011 10:00'",
                                "'08:15'", "''", "'O''B'", "TRUE", "FALSE", "'); DROP TABLE t; --"};
    // The last entries test what counts as a space or a digit: Qt classes the no-break space and
    // the Arabic digits as such, although they are not ASCII.
    const QStringList junk = {
        "=", "<>", "AND", "OR", "NOT", "(", ")", "'", "[", "]", ";", "--", "/*", "\"", "DROP",
        "SELECT", "%", "_", "\\", "æøå", "\t", "\n", " ", QString(QChar(0)), "\u00a0", "١٢", "𝟘",
    };
    // The fixed seed makes a failing round come back on the next run of the same build.
    QRandomGenerator rng(20111231);
    auto pick = [&](const QStringList &l) { return l[int(rng.bounded(qsizetype(l.size())))]; };
    // A std::function, because the lambda has to call itself through the captured name.
    std::function<QString(int)> grow = [&](int depth) -> QString {
        // Below depth 3 only 0 and 1 can come up, which gives a plain comparison and ends the
        // recursion. A text therefore has at most 2 to the power of 4, or 16, comparisons before
        // it is mangled.
        const int r = int(rng.bounded(depth > 3 ? 2 : 6));
        if (r < 2)
            return pick(fields) + (rng.bounded(2) ? " " : "") + pick(ops) + pick(values);
        if (r == 2)
            return "NOT " + grow(depth + 1);
        if (r == 3)
            return "(" + grow(depth + 1) + ")";
        return grow(depth + 1) + (r == 4 ? " AND " : " or ") + grow(depth + 1);
    };
    // The five keywords are the only letters allowed, and quotes are not allowed at all, so a
    // field name or text value copied from the filter would not match.
    const QRegularExpression allowed(
        R"(^(\s|#\d+|\?|\(|\)|=|<>|<=|>=|<|>|\bAND\b|\bOR\b|\bNOT\b|\bIS\b|\bNULL\b)*$)");
    // Writes columns as numbers instead of names, so that column references cannot be confused
    // with text from the filter.
    auto column = [&](const QString &field) { return QStringLiteral("#%1").arg(def.fieldIndex(field)); };
    int accepted = 0, refused = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text = grow(0);
        for (int m = int(rng.bounded(3)); m > 0; --m) {
            // The position may equal the length, so pieces can also be added at the very end;
            // removing there changes nothing.
            const int at = int(rng.bounded(qsizetype(text.size()) + 1));
            switch (rng.bounded(3)) {
            case 0: text.insert(at, pick(junk)); break;
            case 1: text.remove(at, 1 + int(rng.bounded(4))); break;
            // The upper bound is exclusive, so the character lies between 1 and 0xD7FE, below the
            // surrogates. NUL comes in through the junk list instead.
            default: text.insert(at, QChar(char16_t(rng.bounded(1, 0xD7FF))));
            }
        }
        FilterNode node;
        QString error;
        if (!ParseFilter(text, def, node, &error)) {
            ++refused;
            ASSERT_FALSE(error.isEmpty()) << text.toStdString();
            continue;
        }
        ++accepted;
        QVariantList params;
        const QString sql = FilterToSql(node, column, params);
        ASSERT_TRUE(allowed.match(sql).hasMatch()) << text.toStdString() << " -> " << sql.toStdString();
        // The inserted character may itself be a question mark. If one leaked from a value into
        // the SQL, there would be more marks than parameters.
        ASSERT_EQ(params.size(), sql.count('?')) << text.toStdString();
        ASSERT_FALSE(sql.contains("#-1")) << text.toStdString();
    }
    // Both paths must be reached often, or the checks above prove little.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 1000);
}

} // namespace
