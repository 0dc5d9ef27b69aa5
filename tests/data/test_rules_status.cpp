// The complaint status vocabulary: what each code shows in the status box, the list and the
// summary, and which complaints each list filter entry lets through on a real table.
#include "catalogue.h"
#include "complaintstatus.h"
#include "filterexpr.h"
#include "sqliteengine.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <set>

TEST(ComplaintStatus, EachCodeMapsToItsTexts)
{
    // One row per code: its place in the status box, its text, its row colour if it has one, and
    // the summary columns that count it. A box place of -1 means that the code has none; 100 has
    // place 4 but no text.
    const struct {
        int aktiv;
        int box;
        const char *text;
        bool coloured;
        QColor colour;
        QStringList summary;
    } cases[] = {
        {1, 0, "Registrert", true, QColor(0, 0, 255),
         {"Alle avvik", "Registrert, ikke behandlet", "Registrerte og under behandling"}},
        {3, 1, "Under behandling", true, QColor(0, 128, 0),
         {"Alle avvik", "Under behandling", "Registrerte og under behandling"}},
        {5, 2, "Ferdigstilt", true, QColor(128, 128, 128), {"Alle avvik", "Ferdigstiltet avvik"}},
        {10, 3, "Avist", true, QColor(255, 0, 0), {"Alle avvik", "Avvist"}},
        {100, 4, "", false, QColor(), {"Alle avvik"}},
        {0, -1, "", false, QColor(), {"Alle avvik"}},
        {2, -1, "", false, QColor(), {"Alle avvik"}},
        {4, -1, "", false, QColor(), {"Alle avvik"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StatusBoxIndexOf(c.aktiv), c.box) << c.aktiv;
        EXPECT_EQ(StatusText(c.aktiv), QString::fromUtf8(c.text)) << c.aktiv;
        // Only codes with a place in the box can be turned back; -1 stands for several codes at
        // once.
        if (c.box >= 0) {
            EXPECT_EQ(StatusOfBoxIndex(c.box), c.aktiv);
        }
        // Starts as a colour that no status uses, so a call that reports a colour without setting
        // it is caught.
        QColor got(1, 2, 3);
        EXPECT_EQ(StatusRowColour(c.aktiv, &got), c.coloured) << c.aktiv;
        if (c.coloured) {
            EXPECT_EQ(got, c.colour) << c.aktiv;
        }
        EXPECT_EQ(StatusSummaryColumnsOf(c.aktiv), c.summary) << c.aktiv;
    }
    EXPECT_EQ(StatusOfBoxIndex(5), -1);
    EXPECT_EQ(StatusOfBoxIndex(-1), -1);
    EXPECT_EQ(StatusBoxTexts().size(), 4); // 100 sits one past the entries
    EXPECT_EQ(StatusSelectedBackground(), QColor(255, 255, 102));
    // These are the six different column names that occur in the cases above.
    EXPECT_EQ(StatusSummaryColumns().size(), 6);
}

TEST(ComplaintStatus, FilterEntriesSelectTheirCodesOnARealTable)
{
    // Declared before the engine and so destroyed after it: the folder outlasts the open database.
    auto dir = testenv::scratchDir();
    SqliteEngine db;
    ASSERT_TRUE(db.open(dir->filePath("status.db")));
    const TableDef &def = *FindTableDef("ReklamasjonTable");
    ASSERT_TRUE(db.ensureTable(def)) << db.lastError().message.toStdString();
    const QString table = db.dialect().quote(def.tableName);
    int id = 0;
    // One complaint for each code, with those that have no status text, such as 0, 2 and 4, among
    // them, since a filter may let them through.
    for (int aktiv : {0, 1, 2, 3, 4, 5, 10, 100})
        ASSERT_TRUE(db.exec("INSERT INTO " + table + " (" + db.dialect().quote("id") + ", "
                                + db.dialect().quote("aktiv") + ") VALUES (?, ?)",
                            {++id, aktiv}));

    // In the order of the filter entries. The fourth, for registered and under way, takes
    // everything below 5 and so also 0, 2 and 4.
    const std::set<int> expected[] = {
        {0, 1, 2, 3, 4, 5, 10, 100}, // "Alle reklamasjoner": filtering off
        {1}, {3}, {0, 1, 2, 3, 4}, {5}, {10},
    };
    const QList<StatusFilterEntry> &entries = StatusFilterEntries();
    // Must hold before the loop, which uses the same index for the entries and for the six
    // expected sets.
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[DefaultStatusFilterEntry].text, "Registrerte og under behandling");
    EXPECT_EQ(entries[4].text, "Ferdigstilte reklamsjoner");
    for (int i = 0; i < entries.size(); ++i) {
        QString where;
        QVariantList params;
        // An entry without a filter leaves the condition out, and every row comes back. The others
        // are parsed against the table's fields and turned into SQL, which fills params with the
        // values to bind.
        if (!entries[i].filter.isEmpty()) {
            FilterNode n;
            QString err;
            ASSERT_TRUE(ParseFilter(entries[i].filter, def, n, &err)) << err.toStdString();
            where = " WHERE " + FilterToSql(n, [&](const QString &f) { return db.dialect().quote(f); }, params);
        }
        // A set is enough because each code was stored once, and it makes the order of the rows
        // irrelevant.
        std::set<int> got;
        ASSERT_TRUE(db.query("SELECT " + db.dialect().quote("aktiv") + " FROM " + table + where, params,
                             [&](const QVariantList &row) {
                                 got.insert(row[0].toInt());
                                 return true;
                             }));
        EXPECT_EQ(got, expected[i]) << entries[i].text.toStdString();
    }
}
