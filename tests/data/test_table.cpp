// The dataset suite: the table cursor on each back end, through the engine interface only.
#include "datasource.h"
#include "norwegiancollation.h"
#include "table.h"
#include "tablebackends.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tablebackends;

namespace {

// Size stays 0 unless given; the text fields below pass their length in characters. The name is
// read as UTF-8.
FieldDef fd(const char *name, FieldType t, int size = 0)
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = t;
    f.size = size;
    return f;
}

// The order of the fields is part of the contract: rows from ReadRows are indexed by it, so
// rows[i][3] in the tests means navn (id 0, nr 1, aktiv 2, navn 3). Put new fields last or adjust
// those indexes.
TableDef kundeDef()
{
    TableDef d;
    d.component = QStringLiteral("KundeTable");
    d.tableName = QStringLiteral("kunde");
    d.fields << fd("id", FieldType::AutoInc) << fd("nr", FieldType::Integer) << fd("aktiv", FieldType::SmallInt)
             << fd("navn", FieldType::String, 30) << fd("dato", FieldType::DateTime) << fd("belop", FieldType::Float);
    FieldDef ok = fd("ok", FieldType::Boolean);
    // The text for true comes first, then the one for false: a stored true reads back as "Ja".
    ok.boolText = QStringLiteral("Ja;Nei");
    // The inner quotes belong to the expression, which is a quoted text and not the bare word Nei.
    ok.defaultExpression = QStringLiteral("'Nei'");
    d.fields << ok << fd("notat", FieldType::Memo);
    IndexDef id;
    id.name = QStringLiteral("id");
    id.fields = QStringList{QStringLiteral("id")};
    // The two-connection test depends on this being unique: a second record with id 1 must end in
    // a key violation.
    id.unique = true;
    IndexDef navn;
    navn.name = QStringLiteral("navn");
    navn.fields = QStringList{QStringLiteral("navn")};
    d.indexes << id << navn;
    return d;
}

// A detail table without an auto-increment field or a unique index. Its master field nr pairs with
// the field of index NR, and kode is required so that a post without it can be tested.
TableDef linjeDef()
{
    TableDef d;
    d.component = QStringLiteral("LinjeTable");
    d.tableName = QStringLiteral("linje");
    d.fields << fd("nr", FieldType::Integer) << fd("tekst", FieldType::String, 20);
    FieldDef kode = fd("kode", FieldType::String, 4);
    kode.required = true;
    d.fields << kode;
    IndexDef nr;
    nr.name = QStringLiteral("NR");
    nr.fields = QStringList{QStringLiteral("nr")};
    d.indexes << nr;
    d.masterFields = QStringList{QStringLiteral("nr")};
    return d;
}

// Runs every test once per back end, on a database object made anew in SetUp. The kunde table is
// already open and in browse state when a test body starts.
class TableSuite : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        db = std::make_unique<Database>(GetParam());
        RK_CONNECT_OR_SKIP(*db, engine);
        kunde = std::make_unique<Table>(kundeDef());
        kunde->SetEngine(engine.get());
        // Open gets nothing but the definition and the engine; no step in the suite creates the
        // table by hand.
        ASSERT_TRUE(kunde->Open()) << kunde->LastError().message.toStdString();
    }

    // Appends one row with the given fields and posts it.
    void add(Table &t, const QList<QPair<const char *, QVariant>> &values)
    {
        // A failed ASSERT in this helper leaves add but not the calling test, which then goes on
        // with that row missing.
        ASSERT_TRUE(t.Append()) << t.LastError().message.toStdString();
        for (const auto &v : values)
            ASSERT_TRUE(t.FieldByName(QString::fromUtf8(v.first))->SetValue(v.second)) << v.first;
        // The cursor stays on the posted row, so callers can read its id straight after add.
        ASSERT_TRUE(t.Post()) << t.LastError().message.toStdString();
    }

    // Collects one field as text from the first row to the last in the current order and filter.
    // It moves the cursor and leaves it at Eof. NULL comes out as an empty text. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    QStringList column(Table &t, const char *field)
    {
        QStringList out;
        EXPECT_TRUE(t.First());
        while (!t.Eof()) {
            out << t.FieldByName(QString::fromUtf8(field))->AsString();
            // Next also succeeds on the last row: it then sets Eof, which ends the loop.
            EXPECT_TRUE(t.Next());
        }
        return out;
    }

    // The order of these members matters. They are destroyed from the bottom up, so the table goes
    // before the engine it points to, and the engine before its database.
    std::unique_ptr<Database> db;
    std::unique_ptr<DbEngine> engine;
    std::unique_ptr<Table> kunde;
};

TEST_P(TableSuite, EventsRunInDatasetOrderAndAbortSilently)
{
    QStringList log;
    // Makes a handler that writes its own name to the log. The name is copied into the handler,
    // while the log is shared by reference and must outlive the calls.
    auto rec = [&log](const char *name) { return [&log, name](Table &) { log << QString::fromLatin1(name); }; };
    kunde->BeforeInsert = rec("BeforeInsert");
    kunde->AfterInsert = rec("AfterInsert");
    // Logs the state too, to show that the table is already in insert state when defaults are
    // filled in; otherwise setting aktiv here would be refused.
    kunde->OnNewRecord = [&log](Table &t) {
        log << QStringLiteral("OnNewRecord:") + (t.State() == TableState::Insert ? "insert" : "other");
        t.FieldByName("aktiv")->SetAsInteger(1);
    };
    kunde->BeforePost = rec("BeforePost");
    kunde->AfterPost = rec("AfterPost");
    kunde->BeforeCancel = rec("BeforeCancel");
    kunde->BeforeDelete = rec("BeforeDelete");
    kunde->AfterDelete = rec("AfterDelete");
    kunde->AfterScroll = rec("AfterScroll");
    kunde->AfterOpen = rec("AfterOpen");

    ASSERT_TRUE(kunde->Insert());
    EXPECT_EQ(log, (QStringList{"BeforeInsert", "OnNewRecord:insert", "AfterInsert", "AfterScroll"}));
    EXPECT_FALSE(kunde->Modified()) << "values set by OnNewRecord are not the user's changes";
    log.clear();
    ASSERT_TRUE(kunde->FieldByName("navn")->SetAsString("Ås"));
    ASSERT_TRUE(kunde->Post());
    EXPECT_EQ(log, (QStringList{"BeforePost", "AfterPost"}));
    EXPECT_EQ(kunde->State(), TableState::Browse);

    log.clear();
    // The handlers belong to the table object and survive Close, so reopening logs the open and
    // then the scroll to the first row.
    kunde->Close();
    ASSERT_TRUE(kunde->Open());
    EXPECT_EQ(log, (QStringList{"AfterOpen", "AfterScroll"}));

    // Silent aborts: no error, the state and data stay as they were.
    kunde->BeforeDelete = [](Table &) { Abort(); };
    // An abort makes the call return false, yet it is kept apart from a real error: aborted is set
    // while isError() stays false, so callers can tell that there is nothing to report.
    EXPECT_FALSE(kunde->Delete());
    EXPECT_TRUE(kunde->LastError().aborted);
    EXPECT_FALSE(kunde->LastError().isError());
    EXPECT_EQ(kunde->RecordCount(), 1);

    kunde->BeforePost = [](Table &) { Abort(); };
    ASSERT_TRUE(kunde->Edit());
    kunde->FieldByName("navn")->SetAsString("Bø");
    // The aborted post leaves the table in edit state with the typed value still there, so Cancel
    // is needed to get "Ås" back.
    EXPECT_FALSE(kunde->Post());
    EXPECT_TRUE(kunde->LastError().aborted);
    EXPECT_EQ(kunde->State(), TableState::Edit);
    ASSERT_TRUE(kunde->Cancel());
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), "Ås");

    kunde->OnNewRecord = [](Table &) { Abort(); };
    // Here the abort comes after the insert has begun, so the table has to back out to browse
    // state by itself. Below, BeforeInsert stops it before anything has started.
    EXPECT_FALSE(kunde->Insert());
    EXPECT_EQ(kunde->State(), TableState::Browse);
    kunde->BeforeInsert = [](Table &) { Abort(); };
    EXPECT_FALSE(kunde->Insert());
    EXPECT_EQ(kunde->State(), TableState::Browse);
    EXPECT_EQ(kunde->RecordCount(), 1);
}

// Follows one record through post, reading over another connection, cancel, refused values and
// renumbering. The steps build on each other: the cursor is still on record 1 when the edits
// begin.
TEST_P(TableSuite, PostStoresTypedValuesAndCancelUndoes)
{
    const QDateTime when(QDate(2011, 12, 31), QTime(14, 30, 5));
    add(*kunde, {{"navn", QStringLiteral("Østlandet Æbler")}, {"aktiv", 3}, {"dato", when}, {"belop", 1234.5},
                 {"ok", true}, {"notat", QStringLiteral("linje 1\r\nlinje 2 æøå")}});
    EXPECT_EQ(kunde->FieldByName("id")->AsInteger(), 1) << "auto-increment starts at 1";

    // A second connection reads what was stored, in the field types.
    std::unique_ptr<DbEngine> other;
    // Reading through a second engine shows what is in the database, not what the first table
    // still holds in memory.
    RK_CONNECT_OR_SKIP(*db, other);
    Table t(kundeDef());
    t.SetEngine(other.get());
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.FieldByName("navn")->AsString(), "Østlandet Æbler");
    EXPECT_EQ(t.FieldByName("aktiv")->AsInteger(), 3);
    EXPECT_EQ(t.FieldByName("dato")->AsDateTime(), when);
    EXPECT_DOUBLE_EQ(t.FieldByName("belop")->AsFloat(), 1234.5);
    EXPECT_EQ(t.FieldByName("ok")->AsString(), "Ja");
    EXPECT_EQ(t.FieldByName("notat")->AsString(), "linje 1\r\nlinje 2 æøå");
    // The field was never set, and it must come back as NULL and not as 0.
    EXPECT_TRUE(t.FieldByName("nr")->IsNull());

    // Cancel of an edit restores the old values; cancel of an insert leaves nothing.
    ASSERT_TRUE(kunde->Edit());
    kunde->FieldByName("navn")->SetAsString("Feil");
    // During an edit the field holds both values: the new one and the one that Cancel goes back
    // to.
    EXPECT_EQ(kunde->FieldByName("navn")->OldValue().toString(), "Østlandet Æbler");
    ASSERT_TRUE(kunde->Cancel());
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), "Østlandet Æbler");
    ASSERT_TRUE(kunde->Insert());
    EXPECT_EQ(kunde->FieldByName("ok")->AsString(), "Nei") << "default expression 'Nei' on a boolean";
    kunde->FieldByName("navn")->SetAsString("Borte");
    ASSERT_TRUE(kunde->Cancel());
    EXPECT_EQ(kunde->RecordCount(), 1);

    // A value the field cannot hold is refused and the record is unchanged.
    ASSERT_TRUE(kunde->Edit());
    // SmallInt is a signed 16-bit number with 32767 as its highest value, so 70000 does not fit.
    // The refused calls leave the edit open and the earlier 3 in place.
    EXPECT_FALSE(kunde->FieldByName("aktiv")->SetAsInteger(70000));
    EXPECT_FALSE(kunde->FieldByName("belop")->SetAsString("tolv"));
    EXPECT_EQ(kunde->FieldByName("aktiv")->AsInteger(), 3);
    ASSERT_TRUE(kunde->Cancel());
    // Writing needs edit or insert state.
    EXPECT_FALSE(kunde->FieldByName("navn")->SetAsString("x"));

    // Deleting the highest number and inserting again gives that number again.
    add(*kunde, {{"navn", QStringLiteral("To")}});
    // With record 1 stored, the next number is 2. Once record 2 is deleted, 1 is the highest again
    // and the next insert gets 2 once more.
    EXPECT_EQ(kunde->FieldByName("id")->AsInteger(), 2);
    ASSERT_TRUE(kunde->Delete());
    add(*kunde, {{"navn", QStringLiteral("To igjen")}});
    EXPECT_EQ(kunde->FieldByName("id")->AsInteger(), 2);
}

TEST_P(TableSuite, MovingOnPostsAChangedRecordAndDropsAnUntouchedNewOne)
{
    add(*kunde, {{"navn", QStringLiteral("A")}});
    add(*kunde, {{"navn", QStringLiteral("B")}});
    ASSERT_TRUE(kunde->First());
    ASSERT_TRUE(kunde->Edit());
    kunde->FieldByName("aktiv")->SetAsInteger(5);
    // Moving away posts the pending edit first, so the table is back in browse state without a
    // call to Post.
    ASSERT_TRUE(kunde->Next());
    EXPECT_EQ(kunde->State(), TableState::Browse);
    ASSERT_TRUE(kunde->First());
    EXPECT_EQ(kunde->FieldByName("aktiv")->AsInteger(), 5);

    // The handler gives the new record a value, but that does not count as a change. Without this
    // distinction, moving away would store a row for each abandoned insert.
    kunde->OnNewRecord = [](Table &t) { t.FieldByName("aktiv")->SetAsInteger(1); };
    ASSERT_TRUE(kunde->Insert());
    ASSERT_TRUE(kunde->Last());
    EXPECT_EQ(kunde->RecordCount(), 2) << "a new record nobody touched is not stored";
    ASSERT_TRUE(kunde->Insert());
    // One value set by the caller is enough to make the record modified, so First posts it and the
    // count goes from 2 to 3.
    kunde->FieldByName("navn")->SetAsString("C");
    ASSERT_TRUE(kunde->First());
    EXPECT_EQ(kunde->RecordCount(), 3);

    // A required field without a value: refused with 9732, the record stays in insert state.
    Table linje(linjeDef());
    linje.SetEngine(engine.get());
    ASSERT_TRUE(linje.Open());
    ASSERT_TRUE(linje.Insert());
    linje.FieldByName("tekst")->SetAsString("uten kode");
    EXPECT_FALSE(linje.Post());
    EXPECT_EQ(linje.LastError().code, DbErrorCode::FieldRequired);
    EXPECT_EQ(linje.State(), TableState::Insert);
    // The refused record keeps its tekst, so filling in the missing field and posting again is
    // enough.
    linje.FieldByName("kode")->SetAsString("K1");
    EXPECT_TRUE(linje.Post());
}

// The order the index gives, computed here: Norwegian letters, NULLs first, ties by insertion.
QStringList expectedOrder(const QStringList &names, bool backwards = false)
{
    QList<int> idx;
    for (int i = 0; i < names.size(); ++i)
        idx << i;
    // Sorts positions and not texts, and the stable sort keeps equal names in insertion order. Two
    // NULLs must compare as equal (false both ways), or the comparison would not be a valid
    // ordering for the sort.
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        if (names[a].isNull() != names[b].isNull())
            return names[a].isNull();
        if (names[a].isNull())
            return false;
        return CompareNorwegian(names[a], names[b]) < 0;
    });
    QStringList out;
    for (int i : idx)
        out << (names[i].isNull() ? QString("") : names[i]);
    // Reversing the finished list also turns ties around, which is what walking the same index
    // backwards gives.
    if (backwards)
        std::reverse(out.begin(), out.end());
    return out;
}

// Checks one index order in several ways against a list computed in memory: forwards, backwards,
// by position, by bookmark, as blocks of rows and under a filter. The later steps start from where
// the earlier ones left the cursor.
TEST_P(TableSuite, PagesThroughAnIndexInBothDirectionsWithPositions)
{
    // More rows than a few pages, with repeated keys and empty ones.
    const QStringList stems{"Ås", "Berg", "Ørn", "Æra", "aker", "Zeta", QString(), "Åsen", "berg", "Øst", "Ålesund", "Ærlig"};
    QStringList names;
    // The 12 stems and 7 suffixes repeat together after 84 rows, so 260 rows hold each name three
    // or four times. The empty stem turns up at i = 6, 18 and so on to 258, which gives 22 NULL
    // rows.
    for (int i = 0; i < 260; ++i)
        names << (stems[i % stems.size()].isNull() ? QString() : stems[i % stems.size()] + QString::number(i % 7));
    // One transaction around the inserts avoids a commit for each of the 260 rows.
    ASSERT_TRUE(engine->begin());
    // aktiv is derived from the length of the name, so the filter further down can be worked out
    // from the names alone: "Berg0" has 5 characters and gets 1, a NULL name gets 0.
    for (const QString &n : names)
        add(*kunde, {{"navn", n.isNull() ? QVariant() : QVariant(n)}, {"aktiv", n.size() % 4}});
    ASSERT_TRUE(engine->commit());

    ASSERT_TRUE(kunde->SetIndexName("NAVN")) << "index names without regard to case";
    const QStringList want = expectedOrder(names);
    EXPECT_EQ(column(*kunde, "navn"), want);
    EXPECT_TRUE(kunde->Eof());

    QStringList back;
    ASSERT_TRUE(kunde->Last());
    while (!kunde->Bof()) {
        back << kunde->FieldByName("navn")->AsString();
        // Prior mirrors Next: on the first row it succeeds and sets Bof, so the first row is
        // collected before the loop ends.
        ASSERT_TRUE(kunde->Prior());
    }
    EXPECT_EQ(back, expectedOrder(names, true));

    // Positions: counted on demand, reached directly, read without moving.
    EXPECT_EQ(kunde->RecordCount(), 260);
    // Record numbers start at 1 and the list at 0, so record 200 is want[199].
    ASSERT_TRUE(kunde->SetRecNo(200));
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), want[199]);
    const Bookmark at200 = kunde->GetBookmark();
    ASSERT_TRUE(kunde->First());
    ASSERT_TRUE(kunde->GotoBookmark(at200));
    EXPECT_EQ(kunde->RecNo(), 200) << "position of a record reached by bookmark";
    // MoveBy stops at the edge and returns the steps actually taken, with their sign: from 200
    // back to 1 is -199. From 1 forward, 300 is cut to 259, which ends on record 260.
    EXPECT_EQ(kunde->MoveBy(-250), -199);
    EXPECT_TRUE(kunde->Bof());
    EXPECT_EQ(kunde->RecNo(), 1);
    EXPECT_EQ(kunde->MoveBy(300), 259);
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), want[259]);

    // The start positions cover the first row, the middle and the end. From 251 there are just 261
    // - 251 = 10 rows left, so a block that runs past the end is shorter and not an error.
    for (qint64 first : {1, 37, 130, 251}) {
        QList<QVariantList> rows;
        ASSERT_TRUE(kunde->ReadRows(first, 20, rows));
        ASSERT_EQ(rows.size(), qMin<qint64>(20, 261 - first)) << first;
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i][3].toString(), want[first - 1 + i]) << "row " << first + i;
    }
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), want[259]) << "ReadRows leaves the cursor";

    // Under a filter the count and the order are those of the rows it lets through.
    ASSERT_TRUE(kunde->SetFilter("aktiv=1"));
    ASSERT_TRUE(kunde->SetFiltered(true));
    QStringList filtered;
    // Applies the same rule to the expected list. Names of five characters pass, so the stems of
    // four letters remain: Berg, aker, Zeta, Åsen and berg.
    for (const QString &n : want)
        if (n.size() % 4 == 1)
            filtered << n;
    EXPECT_EQ(kunde->RecordCount(), filtered.size());
    EXPECT_EQ(column(*kunde, "navn"), filtered);
    ASSERT_TRUE(kunde->SetRecNo(filtered.size() - 2));
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), filtered[filtered.size() - 3]);
}

// Puts an upper limit on the rows fetched during a typical round of opening, jumping, counting,
// searching and refreshing on 3000 records.
TEST_P(TableSuite, TheCursorNeverReadsTheWholeTable)
{
    const int n = 3000;
    ASSERT_TRUE(engine->begin());
    // 7919 shares no factor with 3000, so every number from 0 to 2999 is used once as a name, but
    // scattered. The order by navn is therefore quite different from the order by nr.
    for (int i = 0; i < n; ++i)
        add(*kunde, {{"nr", i}, {"aktiv", i % 5}, {"navn", QStringLiteral("Navn %1").arg((i * 7919) % n)}});
    ASSERT_TRUE(engine->commit());

    kunde->Close();
    kunde->SetFilter("aktiv<4");
    kunde->SetFiltered(true);
    // The counter runs on for the life of the engine, so it is noted after the inserts and just
    // the difference is judged.
    const qint64 before = engine->rowsRead();
    ASSERT_TRUE(kunde->Open());
    ASSERT_TRUE(kunde->Last());
    // The last row, nr 2999, has aktiv 2999 % 5 = 4 and is hidden by the filter, so Last ends on
    // 2998.
    EXPECT_EQ(kunde->FieldByName("nr")->AsInteger(), n - 2);
    ASSERT_TRUE(kunde->First());
    EXPECT_EQ(kunde->MoveBy(40), 40);
    // Four of every five rows have aktiv below 4, which makes 2400.
    EXPECT_EQ(kunde->RecordCount(), n * 4 / 5);
    ASSERT_TRUE(kunde->SetRecNo(1500));
    EXPECT_EQ(kunde->RecNo(), 1500);
    QList<QVariantList> rows;
    ASSERT_TRUE(kunde->ReadRows(1200, 30, rows));
    EXPECT_EQ(rows.size(), 30);
    ASSERT_TRUE(kunde->SetIndexName("navn"));
    // Part of a name is enough: the search stops at the first name not before "Navn 2" in the
    // index.
    ASSERT_TRUE(kunde->FindNearest({QStringLiteral("Navn 2")}));
    EXPECT_TRUE(kunde->FieldByName("navn")->AsString().startsWith("Navn 2"));
    // The result is -5, and any number other than 0 counts as true here.
    ASSERT_TRUE(kunde->MoveBy(-5));
    ASSERT_TRUE(kunde->Refresh());
    // Pages and key-only walks between known positions; nowhere near the whole table.
    EXPECT_LT(engine->rowsRead() - before, n / 4);
}

TEST_P(TableSuite, FiltersGoThroughTheParser)
{
    struct Row { const char *navn; int aktiv; QDateTime dato; bool ok; };
    // The dates lie on both sides of the year 2011: A an hour before it starts, B on its first
    // second, C in the evening of its last day, D on the first second after it. E has no date.
    const QList<Row> rows{{"A", 1, QDateTime(QDate(2010, 12, 31), QTime(23, 0)), true},
                          {"B", 3, QDateTime(QDate(2011, 1, 1), QTime(0, 0)), false},
                          {"C", 5, QDateTime(QDate(2011, 12, 31), QTime(18, 0)), true},
                          {"D", 10, QDateTime(QDate(2012, 1, 1), QTime(0, 0)), false},
                          {"E", 100, QDateTime(), false}};
    for (const Row &r : rows)
        add(*kunde, {{"navn", QString::fromLatin1(r.navn)}, {"aktiv", r.aktiv}, {"dato", r.dato}, {"ok", r.ok}});

    // Each filter is paired with the names it must let through. "aktiv<10" must compare numbers,
    // as 3 and 5 come after 10 when compared as text. An upper bound given as a date alone covers
    // that whole day, so C at 18:00 is included and D is not. In the last case the doubled quotes
    // are part of one long text value, which matches no name.
    const struct { const char *filter; const char *names; } valid[] = {
        {"aktiv<5", "AB"},
        {"aktiv<10", "ABC"},
        {"aktiv=10", "D"},
        {"AKTIV=1 OR aktiv=100", "AE"},
        {"NOT (aktiv<5)", "CDE"},
        {"dato<='31.12.2011' AND dato>='01.01.2011'", "BC"},
        {"ok=TRUE AND aktiv>1", "C"},
        {"navn='C'", "C"},
        {"navn='x'' OR ''1''=''1'", ""},
    };
    for (const auto &c : valid) {
        // With filtering off, SetFilter just keeps the text, and the parsing happens in
        // SetFiltered(true). That keeps the two results apart.
        ASSERT_TRUE(kunde->SetFiltered(false));
        ASSERT_TRUE(kunde->SetFilter(QString::fromUtf8(c.filter)));
        ASSERT_TRUE(kunde->SetFiltered(true)) << c.filter << ": " << kunde->LastError().detail.toStdString();
        EXPECT_EQ(column(*kunde, "navn").join(""), QString::fromLatin1(c.names)) << c.filter;
        EXPECT_EQ(kunde->RecordCount(), qstrlen(c.names)) << c.filter;
    }

    // Texts that do not parse: the filtering step fails, filtering stays off, the table is intact.
    for (const char *bad : {"aktiv<", "ukjent=1", "aktiv=1; DROP TABLE kunde", "aktiv=1 OR 1=1", "navn=C"}) {
        ASSERT_TRUE(kunde->SetFiltered(false));
        ASSERT_TRUE(kunde->SetFilter(QString::fromUtf8(bad)));
        EXPECT_FALSE(kunde->SetFiltered(true)) << bad;
        EXPECT_FALSE(kunde->Filtered()) << bad;
        EXPECT_FALSE(kunde->LastError().message.isEmpty()) << bad;
        // All five rows are still counted, so the refused text neither hid nor removed anything.
        EXPECT_EQ(kunde->RecordCount(), 5) << bad;
    }
    // A record posted outside the filter stays current, so editing goes on on that record.
    ASSERT_TRUE(kunde->SetFilter("aktiv=5"));
    ASSERT_TRUE(kunde->SetFiltered(true));
    ASSERT_TRUE(kunde->Insert());
    kunde->FieldByName("navn")->SetAsString("F");
    kunde->FieldByName("aktiv")->SetAsInteger(1);
    ASSERT_TRUE(kunde->Post());
    QList<QVariantList> shown;
    ASSERT_TRUE(kunde->ReadRows(1, 10, shown));
    // The current record F has aktiv 1 and fails the filter, so ReadRows leaves it out although
    // the cursor is on it.
    ASSERT_EQ(shown.size(), 1) << "a grid still shows only what the filter lets through";
    EXPECT_EQ(shown[0][3].toString(), "C");
    ASSERT_TRUE(kunde->Edit());
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), "F");
    kunde->FieldByName("belop")->SetAsFloat(7);
    ASSERT_TRUE(kunde->Post());
    ASSERT_TRUE(kunde->Refresh());
    EXPECT_EQ(column(*kunde, "navn").join(""), "C") << "once the cursor moves, the filter holds";
    ASSERT_TRUE(kunde->SetFiltered(false));
    ASSERT_TRUE(kunde->Last());
    EXPECT_EQ(kunde->FieldByName("belop")->AsFloat(), 7.0);
    // F has to go before the counts below: with its aktiv of 1 it would make "aktiv<5" give three
    // rows and not two.
    ASSERT_TRUE(kunde->Delete());
    ASSERT_TRUE(kunde->SetFiltered(true));

    // Changing the text while filtering is on applies it at once; a bad one switches it off.
    ASSERT_TRUE(kunde->SetFilter("aktiv=5"));
    ASSERT_TRUE(kunde->SetFiltered(true));
    ASSERT_TRUE(kunde->SetFilter("aktiv=3"));
    EXPECT_EQ(column(*kunde, "navn").join(""), "B");
    // With filtering on, the text is parsed inside SetFilter, so this time SetFilter itself
    // returns false.
    EXPECT_FALSE(kunde->SetFilter("aktiv=="));
    EXPECT_FALSE(kunde->Filtered());

    // A filter that is on when the table opens is applied; a bad one fails the open.
    kunde->Close();
    kunde->SetFilter("aktiv<5");
    kunde->SetFiltered(true);
    ASSERT_TRUE(kunde->Open());
    EXPECT_EQ(kunde->RecordCount(), 2);
    kunde->Close();
    // On a closed table nothing is parsed yet, and the error shows up in Open, which leaves the
    // table inactive.
    kunde->SetFilter("aktiv<<5");
    EXPECT_FALSE(kunde->Open());
    EXPECT_FALSE(kunde->Active());
}

TEST_P(TableSuite, IndexByNameAddIndexAndFindNearest)
{
    // The names are added out of order, so the order by id (Ørsta first) and the order by navn
    // (Arendal first) cannot be mistaken for each other.
    for (const char *n : {"Ørsta", "Berg", "Åsane", "Zinken", "Ærfugl", "Bø", "Arendal"})
        add(*kunde, {{"navn", QString::fromUtf8(n)}});
    ASSERT_TRUE(kunde->First());
    ASSERT_TRUE(kunde->Next()); // Berg
    ASSERT_TRUE(kunde->SetIndexName("navn"));
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), "Berg") << "switching the index keeps the record";
    EXPECT_EQ(column(*kunde, "navn"), (QStringList{"Arendal", "Berg", "Bø", "Zinken", "Ærfugl", "Ørsta", "Åsane"}));

    // An index that does not exist is refused and the order stays.
    EXPECT_FALSE(kunde->SetIndexName("kunde_mangler"));
    EXPECT_EQ(kunde->IndexName(), "navn");
    EXPECT_FALSE(kunde->LastError().message.isEmpty());

    ASSERT_TRUE(kunde->FindNearest({QStringLiteral("C")}));
    // No name starts with C, so the search goes on to the next one in the index, which is Zinken.
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), "Zinken");
    ASSERT_TRUE(kunde->FindNearest({QStringLiteral("Ø")}));
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), "Ørsta");
    ASSERT_TRUE(kunde->FindNearest({QStringLiteral("Åz")}));
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), "Åsane") << "nothing after: the last record";
    EXPECT_TRUE(kunde->FindKey({QStringLiteral("Bø")}));
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), "Bø");
    EXPECT_FALSE(kunde->FindKey({QStringLiteral("Bx")}));
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), "Bø") << "a failed FindKey does not move";

    // A new index on a second column, descending; its name is remembered for later opens.
    ASSERT_TRUE(kunde->AddIndex("aktiv_navn", "aktiv;navn", false, true));
    EXPECT_FALSE(kunde->AddIndex("aktiv_navn", "navn")) << "the name is taken";
    EXPECT_FALSE(kunde->AddIndex("feil", "finnes_ikke"));
    EXPECT_TRUE(kunde->HasIndex("AKTIV_NAVN"));
    ASSERT_TRUE(kunde->SetIndexName("aktiv_navn"));
    // No row has a value in aktiv, so the first column is equal throughout and navn decides.
    // Descending, that puts Åsane on top.
    EXPECT_EQ(column(*kunde, "navn").first(), "Åsane");
    kunde->Close();
    kunde->SetIndexName("aktiv_navn");
    ASSERT_TRUE(kunde->Open());
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), "Åsane");
    // Ordered by fields without naming an index.
    ASSERT_TRUE(kunde->SetIndexFieldNames({"id"}));
    // Ørsta was added first and has the lowest id.
    EXPECT_EQ(column(*kunde, "navn").first(), "Ørsta");
}

TEST_P(TableSuite, BookmarksSurviveChangesAroundThem)
{
    for (int i = 0; i < 120; ++i)
        add(*kunde, {{"nr", i}, {"aktiv", i % 2}});
    // nr starts at 0, so record 60 has nr 59.
    ASSERT_TRUE(kunde->SetRecNo(60));
    const Bookmark bm = kunde->GetBookmark();
    ASSERT_TRUE(kunde->First());
    ASSERT_TRUE(kunde->Delete());
    // Deleting the first row moved this record from position 60 to 59. The bookmark still finds
    // it, so it stands for the record and not for a position.
    ASSERT_TRUE(kunde->GotoBookmark(bm));
    EXPECT_EQ(kunde->FieldByName("nr")->AsInteger(), 59);
    EXPECT_TRUE(kunde->BookmarkValid(bm));
    ASSERT_TRUE(kunde->Delete());
    EXPECT_EQ(kunde->FieldByName("nr")->AsInteger(), 60) << "after a delete the cursor is on the next record";
    EXPECT_FALSE(kunde->BookmarkValid(bm));
    EXPECT_FALSE(kunde->GotoBookmark(bm));
    EXPECT_EQ(kunde->RecordCount(), 118);

    // A record the filter hides cannot be reached by its bookmark.
    const Bookmark odd = kunde->GetBookmark(); // nr 60: aktiv 0
    ASSERT_TRUE(kunde->SetFilter("aktiv=1"));
    ASSERT_TRUE(kunde->SetFiltered(true));
    EXPECT_FALSE(kunde->GotoBookmark(odd));
    // Deleting the last record leaves the cursor on the new last one.
    ASSERT_TRUE(kunde->Last());
    ASSERT_TRUE(kunde->Delete());
    // The filter leaves the odd numbers. With 119 deleted the new last one is 117, because 118 is
    // hidden.
    EXPECT_EQ(kunde->FieldByName("nr")->AsInteger(), 117);
}

TEST_P(TableSuite, DetailFollowsItsMaster)
{
    add(*kunde, {{"nr", 10}, {"navn", QStringLiteral("Med linjer")}});
    add(*kunde, {{"nr", 20}, {"navn", QStringLiteral("Uten linjer")}});
    // Declared before linje so that it outlives the detail table that points to it.
    DataSource kundeSource(kunde.get());
    Table linje(linjeDef());
    linje.SetEngine(engine.get());
    linje.SetMasterSource(&kundeSource);
    linje.SetIndexName("NR");
    ASSERT_TRUE(linje.Open());

    ASSERT_TRUE(kunde->First());
    for (const char *t : {"en", "to"}) {
        ASSERT_TRUE(linje.Append());
        EXPECT_EQ(linje.FieldByName("nr")->AsInteger(), 10) << "a new detail takes the master's value";
        linje.FieldByName("tekst")->SetAsString(t);
        linje.FieldByName("kode")->SetAsString("K");
        ASSERT_TRUE(linje.Post());
    }
    EXPECT_EQ(linje.RecordCount(), 2);
    int scrolls = 0;
    linje.AfterScroll = [&scrolls](Table &) { ++scrolls; };
    // No call is made on linje: moving the master is enough to make the detail show the lines for
    // nr 20, of which there are none.
    ASSERT_TRUE(kunde->Next());
    EXPECT_TRUE(linje.IsEmpty());
    EXPECT_EQ(linje.RecordCount(), 0);
    ASSERT_TRUE(kunde->First());
    EXPECT_EQ(linje.RecordCount(), 2);
    EXPECT_EQ(column(linje, "tekst"), (QStringList{"en", "to"}));
    // The test asks for at least one scroll event and does not fix how many the detail fires while
    // it follows.
    EXPECT_GE(scrolls, 1);

    // Editing the master's link value moves the details with it once posted.
    ASSERT_TRUE(kunde->Edit());
    kunde->FieldByName("nr")->SetAsInteger(30);
    ASSERT_TRUE(kunde->Post());
    // The stored lines are not renumbered. The detail now looks for nr 30 and finds nothing.
    EXPECT_TRUE(linje.IsEmpty());
    // While the master is closed the link has no effect; reopened, it holds again.
    kunde->Close();
    EXPECT_EQ(linje.RecordCount(), 2);
    ASSERT_TRUE(kunde->Open());
    ASSERT_TRUE(kunde->First());
    EXPECT_TRUE(linje.IsEmpty());
}

TEST_P(TableSuite, TwoConnectionsInsertingAndEditingAtOnce)
{
    std::unique_ptr<DbEngine> other;
    RK_CONNECT_OR_SKIP(*db, other);
    Table second(kundeDef());
    second.SetEngine(other.get());
    ASSERT_TRUE(second.Open());

    // Both compute the same next number; the second post is refused and can be posted again.
    ASSERT_TRUE(kunde->Insert());
    ASSERT_TRUE(second.Insert());
    // The number is set by hand on both sides, so the collision happens on every run and does not
    // hang on timing.
    kunde->FieldByName("id")->SetAsInteger(1);
    second.FieldByName("id")->SetAsInteger(1);
    ASSERT_TRUE(kunde->Post());
    EXPECT_FALSE(second.Post());
    EXPECT_EQ(second.LastError().code, DbErrorCode::KeyViolation);
    EXPECT_EQ(second.State(), TableState::Insert);
    // The refused record is still in insert state, so a new number is all it takes to post it.
    second.FieldByName("id")->SetAsInteger(2);
    ASSERT_TRUE(second.Post()) << second.LastError().message.toStdString();

    // Numbers left to the database never collide.
    ASSERT_TRUE(kunde->Insert());
    ASSERT_TRUE(second.Insert());
    ASSERT_TRUE(kunde->Post());
    ASSERT_TRUE(second.Post());
    // Both records were open at the same time without a number, and each gets its own when it is
    // posted.
    EXPECT_NE(kunde->FieldByName("id")->AsInteger(), second.FieldByName("id")->AsInteger());
    ASSERT_TRUE(second.Refresh());
    EXPECT_EQ(second.RecordCount(), 4);

    // Posting over a record the other desk changed since it was read is refused.
    ASSERT_TRUE(kunde->First());
    ASSERT_TRUE(second.First());
    ASSERT_TRUE(kunde->Edit());
    ASSERT_TRUE(second.Edit());
    second.FieldByName("navn")->SetAsString("Fra andre");
    ASSERT_TRUE(second.Post());
    kunde->FieldByName("navn")->SetAsString("Fra første");
    // The table compares with the record as it was when read. The other connection has changed
    // navn since, so this post must not overwrite it.
    EXPECT_FALSE(kunde->Post());
    EXPECT_EQ(kunde->LastError().code, DbErrorCode::RecordChanged);
    EXPECT_EQ(kunde->State(), TableState::Edit) << "the user's change is still there to keep or drop";
    ASSERT_TRUE(kunde->Cancel());
    // Edit fetches the stored record again: "Fra andre" appears without a Refresh on this table.
    ASSERT_TRUE(kunde->Edit());
    EXPECT_EQ(kunde->FieldByName("navn")->AsString(), "Fra andre") << "editing starts from what is stored";
    kunde->FieldByName("navn")->SetAsString("Fra første");
    ASSERT_TRUE(kunde->Post());

    // And over one the other desk deleted.
    ASSERT_TRUE(kunde->Edit());
    // The second table must read again first, because its copy is older than the change just
    // posted through kunde.
    ASSERT_TRUE(second.Refresh());
    ASSERT_TRUE(second.First());
    ASSERT_TRUE(second.Delete());
    kunde->FieldByName("navn")->SetAsString("Borte");
    EXPECT_FALSE(kunde->Post());
    // A deleted record gives the same code as a changed one, so callers handle both in one place.
    EXPECT_EQ(kunde->LastError().code, DbErrorCode::RecordChanged);
}

TEST_P(TableSuite, DataSourceTellsControlsAndEditsOnDemand)
{
    add(*kunde, {{"navn", QStringLiteral("A")}});
    add(*kunde, {{"navn", QStringLiteral("B")}});
    DataSource ds(kunde.get());
    QSignalSpy moved(&ds, &DataSource::RecordMoved);
    QSignalSpy state(&ds, &DataSource::StateChange);
    QSignalSpy data(&ds, &DataSource::DataChange);

    ASSERT_TRUE(kunde->First());
    EXPECT_EQ(moved.count(), 1);
    // Editing through the data source puts the table itself in edit state, as long as AutoEdit is
    // on.
    ASSERT_TRUE(ds.Edit());
    EXPECT_EQ(kunde->State(), TableState::Edit);
    EXPECT_EQ(state.count(), 1);
    // Drops whatever was signalled while the edit began, so that the count below covers the one
    // field change.
    data.clear();
    kunde->FieldByName("navn")->SetAsString("A2");
    ASSERT_EQ(data.count(), 1);
    // The signal carries the field that changed, so a control can tell whether it is concerned.
    EXPECT_EQ(data.first().first().value<Field *>(), kunde->FieldByName("navn"));
    // Before posting, controls are asked to write their pending text.
    QObject::connect(&ds, &DataSource::UpdateData, [this] { kunde->FieldByName("aktiv")->SetAsInteger(9); });
    // The handler sets aktiv while the table is still in edit state, before the record is written,
    // so the 9 is stored with the same post.
    ASSERT_TRUE(kunde->Post());
    EXPECT_EQ(kunde->FieldByName("aktiv")->AsInteger(), 9);

    ds.SetAutoEdit(false);
    EXPECT_FALSE(ds.Edit());
    EXPECT_EQ(kunde->State(), TableState::Browse);

    // Disabled controls hear nothing until they are enabled again.
    moved.clear();
    kunde->DisableControls();
    ASSERT_TRUE(kunde->Next());
    ASSERT_TRUE(kunde->First());
    EXPECT_EQ(moved.count(), 0);
    QSignalSpy layout(&ds, &DataSource::LayoutChange);
    // The two moves made meanwhile are not replayed; a single LayoutChange tells the controls to
    // read everything again.
    kunde->EnableControls();
    EXPECT_EQ(layout.count(), 1);

    // A read-only table refuses changes.
    kunde->Close();
    // Set while the table is closed, so it is in force from the open on.
    kunde->SetReadOnly(true);
    ASSERT_TRUE(kunde->Open());
    EXPECT_FALSE(kunde->Edit());
    EXPECT_FALSE(kunde->Insert());
    EXPECT_FALSE(kunde->Delete());
    EXPECT_EQ(kunde->RecordCount(), 2);
}

TEST_P(TableSuite, CalculatedFieldsFollowEachRow)
{
    TableDef def = kundeDef();
    FieldDef kode = fd("kode", FieldType::String, 20);
    kode.calculated = true;
    // Placing the calculated field first moves the others one step: kode is column 0 in ReadRows
    // and navn is now column 4.
    def.fields.prepend(kode);
    Table t(def);
    t.SetEngine(engine.get());
    t.OnCalcFields = [](Table &x) {
        x.FieldByName("kode")->SetAsString(x.FieldByName("navn")->AsString() + "!");
    };
    ASSERT_TRUE(t.Open());
    add(t, {{"navn", QStringLiteral("a")}});
    add(t, {{"navn", QStringLiteral("b")}});
    EXPECT_EQ(column(t, "kode"), (QStringList{"a!", "b!"}));
    QList<QVariantList> rows;
    // These rows are read without moving the cursor, yet each must carry the value calculated from
    // its own navn and not from the current record.
    ASSERT_TRUE(t.ReadRows(1, 2, rows));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1][0].toString(), "b!");
    ASSERT_TRUE(t.Edit());
    t.FieldByName("navn")->SetAsString("c");
    // The value is calculated again as soon as navn changes, before any post.
    EXPECT_EQ(t.FieldByName("kode")->AsString(), "c!");
    // The calculated field is not stored: the database table has no such column.
    QStringList cols;
    ASSERT_TRUE(engine->columnNames("kunde", cols));
    EXPECT_FALSE(cols.contains("kode", Qt::CaseInsensitive));
}

// Makes one copy of the suite for each back end in all(); name supplies the ending of the test
// names, so a failure shows which back end it belongs to.
INSTANTIATE_TEST_SUITE_P(Backends, TableSuite, testing::ValuesIn(all()), name);

} // namespace
