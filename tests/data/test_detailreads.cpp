// What a detail and a filtered cursor read: only their own records across page edges, a
// first screen that comes back short gives the count without a count of its own, and a
// master read afresh brings its details' changes from another desk.
#include "datasource.h"
#include "table.h"
#include "tablebackends.h"

#include <gtest/gtest.h>

using namespace tablebackends;

namespace {

FieldDef fd(const char *name, FieldType t, int size = 0)
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = t;
    f.size = size;
    return f;
}

TableDef firmaDef()
{
    TableDef d;
    d.component = QStringLiteral("FirmaTable");
    d.tableName = QStringLiteral("firma");
    d.fields << fd("nr", FieldType::Integer) << fd("aktiv", FieldType::SmallInt) << fd("navn", FieldType::String, 30);
    IndexDef nr;
    nr.name = QStringLiteral("nr");
    nr.fields = QStringList{QStringLiteral("nr")};
    d.indexes << nr;
    return d;
}

TableDef kontaktDef()
{
    TableDef d;
    d.component = QStringLiteral("KontaktTable");
    d.tableName = QStringLiteral("kontakt");
    d.fields << fd("nr", FieldType::Integer) << fd("navn", FieldType::String, 30);
    IndexDef nr;
    nr.name = QStringLiteral("NR");
    nr.fields = QStringList{QStringLiteral("nr")};
    d.indexes << nr;
    d.masterFields = QStringList{QStringLiteral("nr")};
    return d;
}

class DetailReads : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        db = std::make_unique<Database>(GetParam());
        RK_CONNECT_OR_SKIP(*db, engine);
        firma = std::make_unique<Table>(firmaDef());
        firma->SetEngine(engine.get());
        firma->SetIndexName(QStringLiteral("nr"));
        ASSERT_TRUE(firma->Open()) << firma->LastError().message.toStdString();
        for (int i = 1; i <= 30; ++i)
            add(*firma, i * 10, i % 4, QStringLiteral("Firma %1").arg(i));
        kontakt = std::make_unique<Table>(kontaktDef());
        kontakt->SetEngine(engine.get());
        kontakt->SetIndexName(QStringLiteral("NR"));
        ASSERT_TRUE(kontakt->Open());
        // Company 20 has more contacts than a few pages, its neighbours in the order a few,
        // stored in turns so that the neighbours' rows lie between its own.
        for (int i = 0; i < 130; ++i) {
            const int nr = i % 13 == 0 ? 10 : i % 13 == 1 ? 30 : 20;
            add(*kontakt, nr, -1, QStringLiteral("Kontakt %1").arg(i));
        }
        source = std::make_unique<DataSource>(firma.get());
        kontakt->SetMasterSource(source.get());
    }

    static void add(Table &t, int nr, int aktiv, const QString &navn)
    {
        ASSERT_TRUE(t.Append()) << t.LastError().message.toStdString();
        t.FieldByName("nr")->SetAsInteger(nr);
        if (aktiv >= 0)
            t.FieldByName("aktiv")->SetAsInteger(aktiv);
        t.FieldByName("navn")->SetAsString(navn);
        ASSERT_TRUE(t.Post()) << t.LastError().message.toStdString();
    }

    bool gotoCompany(int nr) { return firma->FindKey({nr}); }

    std::unique_ptr<Database> db;
    std::unique_ptr<DbEngine> engine;
    std::unique_ptr<Table> firma, kontakt;
    std::unique_ptr<DataSource> source;
};

TEST_P(DetailReads, ADetailMeetsOnlyItsOwnRecordsAcrossPages)
{
    ASSERT_TRUE(gotoCompany(20));
    const qint64 own = 130 - 10 - 10;
    EXPECT_EQ(kontakt->RecordCount(), own);
    QList<QVariantList> rows;
    QList<Bookmark> marks;
    ASSERT_TRUE(kontakt->ReadRows(1, 200, rows, &marks));
    ASSERT_EQ(rows.size(), own);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0].toInt(), 20) << i;
        if (i > 0) {
            EXPECT_GT(marks[i].rowId, marks[i - 1].rowId) << i;
        }
    }
    // Walked, both ways, and by position.
    int walked = 0;
    ASSERT_TRUE(kontakt->First());
    while (!kontakt->Eof()) {
        EXPECT_EQ(kontakt->FieldByName("nr")->AsInteger(), 20);
        ++walked;
        kontakt->Next();
    }
    EXPECT_EQ(walked, own);
    ASSERT_TRUE(kontakt->Last());
    EXPECT_EQ(kontakt->RecNo(), own);
    EXPECT_EQ(kontakt->MoveBy(-(own - 1)), -(own - 1));
    EXPECT_EQ(kontakt->RecNo(), 1);
    EXPECT_EQ(kontakt->GetBookmark().rowId, marks.first().rowId);
    ASSERT_TRUE(kontakt->SetRecNo(70));
    EXPECT_EQ(kontakt->GetBookmark().rowId, marks[69].rowId);
    ASSERT_TRUE(kontakt->ReadRows(101, 20, rows, &marks));
    EXPECT_EQ(rows.size(), own - 100);

    // A neighbour in the order: its ten, none of company 20's.
    ASSERT_TRUE(gotoCompany(30));
    ASSERT_TRUE(kontakt->ReadRows(1, 20, rows));
    EXPECT_EQ(rows.size(), 10);
    for (const QVariantList &r : rows)
        EXPECT_EQ(r[0].toInt(), 30);
    EXPECT_EQ(kontakt->RecordCount(), 10);
}

TEST_P(DetailReads, AShortFirstScreenGivesTheCount)
{
    // A detail on a new master and a filtered list: the screen's rows are all that is read,
    // with no count behind them.
    ASSERT_TRUE(gotoCompany(10));
    QList<QVariantList> rows;
    qint64 before = engine->rowsRead();
    ASSERT_TRUE(kontakt->ReadRows(1, 20, rows));
    EXPECT_EQ(kontakt->RecordCount(), 10);
    EXPECT_EQ(rows.size(), 10);
    EXPECT_LT(engine->rowsRead() - before, 10) << "the first contact was read as the link followed";

    ASSERT_TRUE(firma->SetFilter(QStringLiteral("aktiv=1")));
    before = engine->rowsRead();
    ASSERT_TRUE(firma->SetFiltered(true));
    ASSERT_TRUE(firma->ReadRows(1, 20, rows));
    EXPECT_EQ(firma->RecordCount(), 8);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows.first()[0].toInt(), 10);
    EXPECT_EQ(rows.last()[0].toInt(), 290);
    EXPECT_EQ(firma->FieldByName("nr")->AsInteger(), 10);
    EXPECT_EQ(engine->rowsRead() - before, 8);

    // A longer list still reads its screen and counts once.
    ASSERT_TRUE(firma->SetFilter(QString()));
    ASSERT_TRUE(firma->ReadRows(1, 20, rows));
    EXPECT_EQ(rows.size(), 20);
    EXPECT_EQ(firma->RecordCount(), 30);
    ASSERT_TRUE(firma->Last());
    EXPECT_EQ(firma->RecNo(), 30);
    EXPECT_EQ(firma->FieldByName("nr")->AsInteger(), 300);
}

TEST_P(DetailReads, AMasterReadAfreshBringsItsDetailsChanges)
{
    ASSERT_TRUE(gotoCompany(30));
    ASSERT_EQ(kontakt->RecordCount(), 10);
    std::unique_ptr<DbEngine> other;
    RK_CONNECT_OR_SKIP(*db, other);
    Table desk(kontaktDef());
    desk.SetEngine(other.get());
    ASSERT_TRUE(desk.Open());
    add(desk, 30, -1, QStringLiteral("Fra en annen pult"));

    ASSERT_TRUE(firma->Refresh());
    EXPECT_EQ(firma->FieldByName("nr")->AsInteger(), 30);
    EXPECT_EQ(kontakt->RecordCount(), 11);
    QList<QVariantList> rows;
    ASSERT_TRUE(kontakt->ReadRows(1, 20, rows));
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows.last()[1].toString(), QStringLiteral("Fra en annen pult"));
}

INSTANTIATE_TEST_SUITE_P(Backends, DetailReads, testing::ValuesIn(all()), name);

} // namespace
