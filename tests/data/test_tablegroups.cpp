// The opening plan of the table groups held against the catalogue: every table that belongs
// to a group opens in exactly one step, and only in a step of its own group; the bar only
// moves forward.
#include "catalogue.h"
#include "tablegroups.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

TEST(TableGroups, EveryGroupTableOfTheCatalogueOpensOnceInAStepOfItsGroup)
{
    QHash<QString, int> seen;
    for (const GroupOpening &step : TableGroupOpenings()) {
        EXPECT_FALSE(step.tables.isEmpty()) << step.group.toStdString();
        for (const TableOpening &o : step.tables) {
            ++seen[o.table];
            const TableDef *def = FindTableDefByName(o.table);
            ASSERT_NE(def, nullptr) << o.table.toStdString();
            EXPECT_EQ(def->tableName, o.table); // spelled as stored
            EXPECT_EQ(def->group, step.group) << o.table.toStdString();
            if (o.flags & KeepFixedAlias) {
                EXPECT_FALSE(def->fixedAlias.isEmpty()) << o.table.toStdString();
            }
        }
    }
    int grouped = 0;
    for (const TableDef &def : TableCatalogue()) {
        if (def.group.isEmpty())
            continue;
        ++grouped;
        EXPECT_EQ(seen.value(def.tableName), 1) << def.tableName.toStdString();
    }
    EXPECT_EQ(seen.size(), grouped);
}

TEST(TableGroups, TheBarOnlyMovesForwardAndEndsFull)
{
    int bar = 4; // where the window starts
    for (const GroupOpening &step : TableGroupOpenings()) {
        if (step.barBefore) {
            EXPECT_GT(step.barBefore, bar) << step.group.toStdString();
            bar = step.barBefore;
        }
        for (const TableOpening &o : step.tables) {
            if (o.barAfter) {
                EXPECT_GT(o.barAfter, bar) << o.table.toStdString();
                bar = o.barAfter;
            }
        }
        if (step.barEnd) {
            EXPECT_GT(step.barEnd, bar) << step.group.toStdString();
            bar = step.barEnd;
        }
    }
    EXPECT_EQ(bar, 100);
}

} // namespace
