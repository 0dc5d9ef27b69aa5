// The complaint list's counts and record positions after every kind of step, against a plain
// count and a plain ordered read of the same records, on both back ends: each status filter,
// the row order, the unique number and a text column with ties, NULLs and Norwegian letters,
// the first and the last record, a sort keeping the record, and a filter change coming before
// the position of the record it left was asked for, and screens read beside the rows held.
#include "catalogue.h"
#include "table.h"
#include "tablebackends.h"

#include <gtest/gtest.h>

using namespace tablebackends;

namespace {

const char *kKunder[] = {"Ås", "Berg", "Ødegård", nullptr, "Berg", "Æbelø", "berg", "Å", "Berg"};
const int kAktiv[] = {1, 3, 5, 10, 100, 1, 3, 5, 1, 3, 5};
constexpr int kRows = 45;

class ListPositions : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        db = std::make_unique<Database>(GetParam());
        RK_CONNECT_OR_SKIP(*db, engine);
        table = std::make_unique<Table>(*FindTableDef(QStringLiteral("ReklamasjonTable")));
        table->SetEngine(engine.get());
        ASSERT_TRUE(table->Open()) << table->LastError().message.toStdString();
        for (int i = 0; i < kRows; ++i) {
            const char *k = kKunder[i % std::size(kKunder)];
            ASSERT_TRUE(engine->exec(QStringLiteral("INSERT INTO reklamasjon (id, aktiv, kunde) VALUES (?, ?, ?)"),
                                     {i + 1, kAktiv[i % std::size(kAktiv)], k ? QVariant(QString::fromUtf8(k)) : QVariant()}))
                << engine->lastError().detail.toStdString();
        }
        ASSERT_TRUE(table->AddIndex(QStringLiteral("kunde"), QStringLiteral("kunde")));
        ASSERT_TRUE(table->Refresh());
    }

    QString where(const QString &filter) const { return filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter; }

    qint64 plainCount(const QString &filter)
    {
        QVariant v;
        EXPECT_TRUE(engine->queryValue(QStringLiteral("SELECT COUNT(*) FROM reklamasjon") + where(filter), {}, v));
        return v.toLongLong();
    }

    // The records under the filter in the order, by row identity.
    QList<qint64> plainOrder(const QString &filter, const QString &index)
    {
        const QString order = index.isEmpty() ? QStringLiteral("rk_rowid")
            : index == QLatin1String("id")    ? QStringLiteral("id, rk_rowid")
                                              : QStringLiteral("kunde COLLATE rk_nb NULLS FIRST, rk_rowid");
        QList<QVariantList> rows;
        EXPECT_TRUE(engine->queryRows(QStringLiteral("SELECT rk_rowid FROM reklamasjon") + where(filter)
                                          + QStringLiteral(" ORDER BY ") + order,
                                      {}, rows));
        QList<qint64> out;
        for (const QVariantList &r : rows)
            out << r.value(0).toLongLong();
        return out;
    }

    void setFilter(const QString &filter)
    {
        if (filter.isEmpty()) {
            ASSERT_TRUE(table->SetFiltered(false));
        } else {
            ASSERT_TRUE(table->SetFilter(filter));
            ASSERT_TRUE(table->SetFiltered(true));
        }
    }

    std::unique_ptr<Database> db;
    std::unique_ptr<DbEngine> engine;
    std::unique_ptr<Table> table;
};

const QStringList kFilters{QString(), QStringLiteral("aktiv<5"), QStringLiteral("aktiv=1"), QStringLiteral("aktiv=100")};
const QStringList kOrders{QString(), QStringLiteral("id"), QStringLiteral("kunde")};

TEST_P(ListPositions, CountsAndPositionsAfterEachStepAreThoseOfAPlainRead)
{
    for (const QString &filter : kFilters) {
        for (const QString &index : kOrders) {
            const std::string at = "filter '" + filter.toStdString() + "', order '" + index.toStdString() + "'";
            setFilter(filter);
            ASSERT_TRUE(table->SetIndexName(index)) << at;
            const QList<qint64> order = plainOrder(filter, index);
            ASSERT_EQ(table->RecordCount(), plainCount(filter)) << at;
            ASSERT_EQ(table->RecordCount(), order.size()) << at;
            ASSERT_GT(order.size(), 1) << at;

            ASSERT_TRUE(table->First());
            EXPECT_EQ(table->RecNo(), 1) << at;
            EXPECT_EQ(table->GetBookmark().rowId, order.first()) << at;
            ASSERT_TRUE(table->Last());
            EXPECT_EQ(table->RecNo(), order.size()) << at;
            EXPECT_EQ(table->GetBookmark().rowId, order.last()) << at;
            EXPECT_EQ(table->MoveBy(-(order.size() - 1)), -(order.size() - 1)) << at;
            EXPECT_EQ(table->RecNo(), 1) << at;

            // Every record reached by its bookmark, ties and the ends among them, knows its place.
            for (int i = 0; i < order.size(); ++i) {
                ASSERT_TRUE(table->GotoBookmark(Bookmark{order[i]})) << at;
                EXPECT_EQ(table->RecNo(), i + 1) << at << ", record " << order[i];
            }
            // And every place gives its record.
            for (int i = order.size() - 1; i >= 0; i -= 3) {
                ASSERT_TRUE(table->SetRecNo(i + 1)) << at;
                EXPECT_EQ(table->GetBookmark().rowId, order[i]) << at << ", place " << i + 1;
            }
            EXPECT_EQ(table->RecordCount(), order.size()) << at;
        }
    }
}

TEST_P(ListPositions, ASortKeepsTheRecordAtItsPlaceInTheNewOrder)
{
    for (const QString &filter : kFilters) {
        setFilter(filter);
        const QList<qint64> rows = plainOrder(filter, QString());
        const QList<qint64> byKunde = plainOrder(filter, QStringLiteral("kunde"));
        for (qint64 rid : rows) {
            ASSERT_TRUE(table->SetIndexName(QString()));
            ASSERT_TRUE(table->GotoBookmark(Bookmark{rid}));
            ASSERT_TRUE(table->SetIndexName(QStringLiteral("kunde")));
            EXPECT_EQ(table->GetBookmark().rowId, rid);
            EXPECT_EQ(table->RecNo(), byKunde.indexOf(rid) + 1) << "filter '" << filter.toStdString() << "', record " << rid;
            EXPECT_EQ(table->RecordCount(), byKunde.size());
        }
    }
}

TEST_P(ListPositions, AFilterChangeBeforeThePlaceWasAskedCountsUnderTheNewFilter)
{
    // The cursor is put on a record in customer order, its place not counted yet, and the
    // filter changes: what it shows then is the new filter's count and the new place.
    const QList<QPair<QString, QString>> changes{{QStringLiteral("aktiv<5"), QStringLiteral("aktiv=1")},
                                                 {QStringLiteral("aktiv=1"), QString()},
                                                 {QString(), QStringLiteral("aktiv<5")},
                                                 {QStringLiteral("aktiv=100"), QStringLiteral("aktiv<5")}};
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("kunde")));
    for (const auto &change : changes) {
        const std::string at = "'" + change.first.toStdString() + "' to '" + change.second.toStdString() + "'";
        setFilter(change.first);
        const QList<qint64> before = plainOrder(change.first, QStringLiteral("kunde"));
        for (qint64 rid : {before.first(), before[before.size() / 2], before.last()}) {
            setFilter(change.first);
            ASSERT_TRUE(table->GotoBookmark(Bookmark{rid})) << at;
            setFilter(change.second);
            const QList<qint64> after = plainOrder(change.second, QStringLiteral("kunde"));
            EXPECT_EQ(table->RecordCount(), plainCount(change.second)) << at;
            const qint64 now = table->GetBookmark().rowId;
            ASSERT_TRUE(after.contains(now)) << at << ", record " << now;
            EXPECT_EQ(table->RecNo(), after.indexOf(now) + 1) << at << ", record " << now;
        }
    }
}

TEST_P(ListPositions, ScreensReadBesideTheRowsHeldAreThoseOfAPlainRead)
{
    // A screen is read beside the rows the cursor holds after a jump to either end or to a
    // record: before them, after them, across them and with a gap; then the cursor walks
    // through what was read, knowing its place.
    struct Screen {
        int from;    // first place, counted from the cursor's (negative: before it)
        int rows;
    };
    const Screen screens[] = {{-20, 16}, {-16, 16}, {-5, 12}, {1, 16}, {4, 16}, {-40, 30}, {0, 3}};
    for (const QString &filter : kFilters) {
        for (const QString &index : kOrders) {
            setFilter(filter);
            ASSERT_TRUE(table->SetIndexName(index));
            const QList<qint64> order = plainOrder(filter, index);
            const int n = int(order.size());
            for (int start : {0, n / 2, n - 1}) {
                for (const Screen &sc : screens) {
                    const std::string at = "filter '" + filter.toStdString() + "', order '" + index.toStdString()
                        + "', from place " + std::to_string(start + 1) + " at " + std::to_string(sc.from);
                    ASSERT_TRUE(start == 0 ? table->First() : start == n - 1 ? table->Last() : table->GotoBookmark(Bookmark{order[start]}));
                    const int first = qBound(0, start + sc.from, n - 1);
                    QList<QVariantList> rows;
                    QList<Bookmark> marks;
                    ASSERT_TRUE(table->ReadRows(first + 1, sc.rows, rows, &marks)) << at;
                    const int expected = qMin(sc.rows, n - first);
                    ASSERT_EQ(marks.size(), expected) << at;
                    for (int i = 0; i < expected; ++i)
                        EXPECT_EQ(marks[i].rowId, order[first + i]) << at << ", row " << i;
                    // The cursor stayed, and walks on from there through the rows read.
                    EXPECT_EQ(table->GetBookmark().rowId, order[start]) << at;
                    EXPECT_EQ(table->RecNo(), start + 1) << at;
                    for (int step : {-1, -1, 1, 1, 1}) {
                        const qint64 before = table->RecNo();
                        table->MoveBy(step);
                        const qint64 place = table->RecNo();
                        EXPECT_EQ(place, qBound<qint64>(1, before + step, qint64(n))) << at;
                        EXPECT_EQ(table->GetBookmark().rowId, order[place - 1]) << at;
                    }
                    EXPECT_EQ(table->RecordCount(), n) << at;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ListPositions, testing::ValuesIn(all()), name);

} // namespace
