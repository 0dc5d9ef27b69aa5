// The list's text and number searches, run in the database, against the same searches done
// the slow way: record by record through the cursor, as the list describes them. On every
// back end, in several orders and filters, with the substring index missing, half built
// and ready.
#include "catalogue.h"
#include "complaintsearch.h"
#include "field.h"
#include "table.h"
#include "textcase.h"
#include "textindex.h"

#include "tablebackends.h"

#include <gtest/gtest.h>
#include <functional>

using namespace tablebackends;

namespace {

using Values = QList<QPair<QString, QVariant>>;

// The complaints the searches run over: rows stored out of id order, memos with æøå in any
// case, ß, line breaks, quotes and LIKE's wildcards, and numbers that look alike.
QList<Values> fixtureRows()
{
    // The rows are added in an order that is neither id nor kunde order, so a search that followed
    // the order of storage instead of the table's current order would stop on a different record
    // than the slow one. The ids start at 101, which leaves -1 free to mean no match.
    QList<Values> rows;
    auto add = [&](int id, int aktiv, const QString &kunde, Values more) {
        Values v{{QStringLiteral("id"), id}, {QStringLiteral("aktiv"), aktiv}, {QStringLiteral("kunde"), kunde}};
        v << more;
        rows << v;
    };
    const QString T = QStringLiteral("tiltak"), A = QStringLiteral("avtale"), B = QStringLiteral("beskrivelse"),
                  D = QStringLiteral("dokumentasjon"), L = QStringLiteral("lverandreklamasjon");
    add(105, 1, QStringLiteral("Ødegård Bygg"), {{T, QStringLiteral("Sendt til Østlandet")}, {QStringLiteral("fakturanr"), QStringLiteral("123")}});
    add(101, 3, QStringLiteral("Åsheim AS"), {{A, QStringLiteral("kunden på østlandet får ny vare")}});
    add(123, 5, QStringLiteral("Berg Elektro"), {{B, QStringLiteral("Lokket var sprukket")}, {QStringLiteral("ordrenr"), 4711.0}});
    add(110, 10, QStringLiteral("Zeta Rør"), {{D, QStringLiteral("Bilder av\r\nskaden på ØSTLANDET")}, {QStringLiteral("refbilag"), QString()}});
    add(102, 1, QStringLiteral("Æbler og Co"), {{L, QStringLiteral("Krav om 100% kreditt, a_b-avtale")}, {QStringLiteral("ordrenr"), 12.5}});
    // 130 holds "abc" in lower case and 104 below holds "ABC". Typed numbers are upper cased
    // before they are compared, so these two rows show whether a number search treats the stored
    // text exactly as the slow search does.
    add(130, 3, QStringLiteral("berg elektro"), {{T, QStringLiteral("Ny rutine i Straße-lageret")}, {QStringLiteral("kreditnotanr"), QStringLiteral("abc")}});
    add(104, 5, QStringLiteral("Haugen"), {{B, QStringLiteral("sier \"ikke levert\" om pakken")}, {QStringLiteral("partinummer"), QStringLiteral("ABC")}});
    add(120, 100, QStringLiteral("Dahl"), {{T, QStringLiteral("STRASSE stengt; Østlandet neste")}, {QStringLiteral("innkreditnr"), QStringLiteral("0123")}});
    // Two memos of 103 hold the same word, yet the record may be hit only once: an index with one
    // entry for each field must not give the complaint twice. Its customer is empty, which tests
    // where such a row falls in the two kunde orders.
    add(103, 2, QString(), {{A, QStringLiteral("ØSTLANDET")}, {T, QStringLiteral("østlandet")}, {QStringLiteral("ordrenr"), 123.0}});
    add(125, 1, QStringLiteral("Ås"), {{QStringLiteral("fakturanr"), QStringLiteral("1234")}, {QStringLiteral("refbilag"), QStringLiteral("12")}});
    add(112, 3, QStringLiteral("Lie"), {{B, QStringLiteral("æøå ÆØÅ")}, {QStringLiteral("kreditnotanr"), QStringLiteral("123")}});
    add(108, 5, QStringLiteral("Strøm"), {{D, QStringLiteral("Vest for Øst, øst for vest")}});
    // Every text field of the number search filled, so an empty text skips this one.
    Values full{{QStringLiteral("ordrenr"), 9.0}};
    for (const char *f : {"kreditnotanr", "innkreditnr", "refbilag", "partinummer", "fakturanr"})
        full << qMakePair(QString::fromLatin1(f), QVariant(QStringLiteral("9")));
    add(109, 1, QStringLiteral("Grønli"), full);
    // Ids 140 to 147 with customers running the other way: i = 0 gives "Kunde H", i = 7 gives
    // "Kunde A". Their id order and kunde order are therefore opposite. The statuses go 1, 3, 5,
    // 10 and round again, so a filter takes out some of them and leaves gaps between the hits.
    for (int i = 0; i < 8; ++i)
        add(140 + i, (i % 4 == 0) ? 1 : (i % 4 == 1) ? 3 : (i % 4 == 2) ? 5 : 10,
            QStringLiteral("Kunde %1").arg(QChar(u'A' + (7 - i))),
            {{B, QStringLiteral("Vare nr %1 er feil på Østlandet").arg(i)}, {QStringLiteral("fakturanr"), QString::number(200 + i)}});
    return rows;
}

// The lookup is done once and the pointer kept. It is dereferenced unchecked, so ReklamasjonTable
// must be in the catalogue; SetUp asserts the same lookup before its first call here.
const TableDef &complaintDef()
{
    static const TableDef *d = FindTableDef(QStringLiteral("ReklamasjonTable"));
    return *d;
}

// Runs each test once for each back end, with a fresh database, engine and open table every time.
// The tests change rows and indexes through the table and then let expectSameAsSlow compare the
// search functions with a plain walk of the same cursor. That walk is the authority: what counts
// as a match is defined by textMatches and numberMatches.
class SearchSuite : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        ASSERT_NE(FindTableDef(QStringLiteral("ReklamasjonTable")), nullptr);
        db = std::make_unique<Database>(GetParam());
        RK_CONNECT_OR_SKIP(*db, engine);
        ASSERT_TRUE(engine->ensureTable(complaintDef()));
        insertRows(fixtureRows());
        table = std::make_unique<Table>(complaintDef());
        table->SetEngine(engine.get());
        ASSERT_TRUE(table->Open()) << table->LastError().message.toStdString();
        // Every status, unless a case filters the list itself.
        ASSERT_TRUE(table->SetFiltered(false));
    }

    // Writes straight through the engine in one transaction and not through the table, so a table
    // that is already open must be refreshed before it is used; the tests that add rows later call
    // Refresh for this. It returns void because gtest's ASSERT macros need that.
    void insertRows(const QList<Values> &rows)
    {
        ASSERT_TRUE(engine->begin());
        for (const Values &row : rows) {
            QStringList cols, marks;
            QVariantList params;
            // Rows fill different columns, so each gets its own statement. Names, marks and values
            // are added in step, which keeps the nth question mark on the nth value: row 101 names
            // id, aktiv, kunde and avtale, with four marks and four values.
            for (const auto &v : row) {
                cols << engine->dialect().quote(v.first);
                marks << QStringLiteral("?");
                params << v.second;
            }
            ASSERT_TRUE(engine->exec(QStringLiteral("INSERT INTO reklamasjon (%1) VALUES (%2)")
                                         .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                     params))
                << engine->lastError().detail.toStdString();
        }
        ASSERT_TRUE(engine->commit());
    }

    qint64 currentId() { return table->FieldByName(QStringLiteral("id"))->AsInteger(); }

    // The search as the list describes it, record by record: never the current record, the
    // first match after it, or the last record when none. The id found, or -1.
    qint64 slowSearch(const std::function<bool(Table &)> &matches)
    {
        // Stepping first is what keeps the current record out of the search. Without it a repeated
        // search would stop on its own last hit for ever.
        if (!table->Eof())
            table->Next();
        while (!table->Eof()) {
            if (matches(*table))
                return currentId();
            table->Next();
        }
        // The loop has run past the end here, and the cursor is left on the last record. Callers
        // read currentId() afterwards and expect the fast search to have ended in the same place.
        return -1;
    }

    // Both sides are upper cased before the comparison, so "straße" becomes "STRASSE" and matches
    // 130's "Straße-lageret" as well as 120's "STRASSE stengt". contains() takes the text
    // literally, which makes % and _ ordinary characters. One memo with the text is enough.
    static bool textMatches(Table &t, const QString &typed)
    {
        const QString text = SearchTextOf(typed);
        // contains() is true for an empty text, so without this test an empty search would stop on
        // the very next record instead of finding nothing.
        if (text.isEmpty())
            return false;
        for (const QString &f : ComplaintMemoFields())
            if (SearchUpper(t.FieldByName(f)->AsString()).contains(text))
                return true;
        return false;
    }

    // Unlike the text search this compares the whole field: "123" matches neither "1234" nor
    // "0123". Typed "abc" is compared as "ABC", the partinummer of 104. An empty text is not
    // turned away here; it matches a record where one of the fields is empty.
    static bool numberMatches(Table &t, const QString &typed)
    {
        const QString text = SearchTextOf(typed);
        for (const QString &f : NumberSearchFields())
            if (t.FieldByName(f)->Text() == text)
                return true;
        return false;
    }

    // From every record of the list in turn, the fast search must stop where the slow one
    // does: on the same match, or on the last record without one.
    void expectSameAsSlow(const QString &typed, bool number, const std::string &where)
    {
        ASSERT_TRUE(table->First());
        // The starting points are gathered before any search is run, since both searches move the
        // cursor and would upset a walk in progress.
        QList<Bookmark> starts;
        while (!table->Eof()) {
            starts << table->GetBookmark();
            table->Next();
        }
        // An empty view would let the loop below pass without having checked anything.
        ASSERT_FALSE(starts.isEmpty());
        for (const Bookmark &start : starts) {
            ASSERT_TRUE(table->GotoBookmark(start));
            const qint64 from = currentId();
            const qint64 slow = slowSearch([&](Table &t) { return number ? numberMatches(t, typed) : textMatches(t, typed); });
            // The end position must be read before the cursor goes back to the start for the fast
            // search.
            const qint64 slowEnd = currentId();
            ASSERT_TRUE(table->GotoBookmark(start));
            QString why;
            const SearchOutcome out = number ? FindNextNumber(*table, typed, &why) : FindNextText(*table, typed, &why);
            // A search that could not be run is told apart from one without a match; otherwise an
            // error would count as -1 and agree with a slow search that found nothing.
            ASSERT_NE(out, SearchOutcome::Failed) << why.toStdString() << " " << where;
            EXPECT_EQ(out == SearchOutcome::Found ? currentId() : -1, slow)
                << where << " text '" << typed.toStdString() << "' from id " << from;
            // Without a match both ids above are -1, so only this line shows that the fast search
            // also ended on the last record of the view.
            EXPECT_EQ(currentId(), slowEnd) << where << " text '" << typed.toStdString() << "' from id " << from;
        }
    }

    // The list's orders and filters the searches are checked under.
    void forEachView(const std::function<void(const std::string &)> &check)
    {
        struct View {
            const char *index;
            const char *filter;
        };
        // A test may call this more than once on the same table, and the indexes stay after the
        // first call. They are added as a pair, so looking for the first is enough.
        if (!table->HasIndex(QStringLiteral("kunde"))) {
            ASSERT_TRUE(table->AddIndex(QStringLiteral("kunde"), QStringLiteral("kunde")));
            // Backwards and without regard to case, where the empty customer comes last.
            ASSERT_TRUE(table->AddIndex(QStringLiteral("kundeNed"), QStringLiteral("kunde"), false, true, true));
        }
        // Filters and orders are mixed so that a hit can be hidden or moved. On the untouched
        // fixture "aktiv=3" leaves just 101, 112, 130, 141 and 145, while "aktiv<10" drops 110,
        // 120, 143 and 147.
        for (const View &v : {View{"", ""}, View{"id", ""}, View{"kunde", "aktiv<5"}, View{"", "aktiv=3"},
                              View{"kundeNed", "aktiv<10"}}) {
            ASSERT_TRUE(table->SetIndexName(QString::fromLatin1(v.index))) << table->LastError().message.toStdString();
            table->SetFilter(QString::fromLatin1(v.filter));
            // An empty filter text switches filtering off, so the unfiltered views run over every
            // status.
            ASSERT_TRUE(table->SetFiltered(*v.filter != 0));
            check(std::string("index '") + v.index + "' filter '" + v.filter + "'");
        }
        // Puts back the unfiltered default order, so that a caller going on after this does not
        // inherit the last view.
        table->SetFiltered(false);
        table->SetIndexName(QString());
    }

    // Each text has its own difficulty. "ß" and "ss" both become "SS" and must find 120 and 130.
    // "100%", "a_b", "%" and "_" may match only 102, which holds those characters, and not act as
    // wildcards. "av\r\nsk" spans the line break in 110. The empty text must match nothing, and
    // 300 x's are cut to 255 and match nothing either.
    const QStringList texts{QStringLiteral("øst"), QStringLiteral("ØsTlAnDeT"), QStringLiteral("st"), QStringLiteral("ø"),
                            QStringLiteral("ß"), QStringLiteral("straße"), QStringLiteral("ss"),
                            QStringLiteral("\"ikke levert\""), QStringLiteral("100%"), QStringLiteral("a_b"),
                            QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("æøå æ"), QStringLiteral("av\r\nsk"),
                            QStringLiteral("på Ø"), QStringLiteral("finnes ikke"), QString(), QStringLiteral("x").repeated(300)};

    // The order of these three matters: members are destroyed from the last to the first, so the
    // table goes before the engine it holds a plain pointer to, and the engine before the
    // database.
    std::unique_ptr<Database> db;
    std::unique_ptr<DbEngine> engine;
    std::unique_ptr<Table> table;
};

TEST_P(SearchSuite, TextSearchMeetsTheSlowSearchWithAndWithoutTheIndex)
{
    // The pass without the index must come first, because the index stays in the database once it
    // is built. Both passes expect the same hits, so the index may change the speed but not the
    // result.
    for (const bool indexed : {false, true}) {
        if (indexed) {
            QString why;
            ASSERT_TRUE(BuildComplaintTextIndex(*engine, {}, &why)) << why.toStdString();
            ASSERT_EQ(ComplaintTextIndexState(*engine), TextIndexState::Ready);
        }
        forEachView([&](const std::string &view) {
            for (const QString &t : texts)
                expectSameAsSlow(t, false, view + (indexed ? " with index" : " without index"));
        });
    }
}

TEST_P(SearchSuite, OstFindsOstlandetAndGoesOnToTheNextMatch)
{
    ASSERT_TRUE(BuildComplaintTextIndex(*engine, {}));
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("id")));
    ASSERT_TRUE(table->First());   // 101: its own "østlandet" is not looked at
    QList<qint64> found;
    // The loop comes to an end because a search never looks at the current record: each call
    // starts after the previous hit, and the last one returns something other than Found.
    while (FindNextText(*table, QStringLiteral("øst")) == SearchOutcome::Found)
        found << currentId();
    // In id order each complaint appears once, also 103, where two memos match. 101 is missing
    // because it is the starting record.
    EXPECT_EQ(found, (QList<qint64>{103, 105, 108, 110, 120, 140, 141, 142, 143, 144, 145, 146, 147}));
    EXPECT_EQ(currentId(), 147);   // no wrap: the last record
}

TEST_P(SearchSuite, IndexFollowsPostsAndDeletes)
{
    ASSERT_TRUE(BuildComplaintTextIndex(*engine, {}));
    // Collects every hit after the first record of the current order. The id order chosen below
    // makes 101 that record and the lists ascending.
    auto findAll = [&](const QString &text) {
        QList<qint64> ids;
        table->First();
        // The first record is never looked at; none of the texts below is in it.
        while (FindNextText(*table, text) == SearchOutcome::Found)
            ids << currentId();
        return ids;
    };
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("id")));
    ASSERT_TRUE(table->FindKey({123}));
    ASSERT_TRUE(table->Edit());
    ASSERT_TRUE(table->FieldByName(QStringLiteral("beskrivelse"))->SetValue(QStringLiteral("Lokket var knust i Vestfold")));
    ASSERT_TRUE(table->Post());
    // The edit replaced "Lokket var sprukket", so the new word must be found and the old one gone.
    // An index that only added entries on a post would pass the first check and fail the second.
    EXPECT_EQ(findAll(QStringLiteral("vestfold")), QList<qint64>{123});
    EXPECT_TRUE(findAll(QStringLiteral("sprukket")).isEmpty());

    ASSERT_TRUE(table->FindKey({112}));
    ASSERT_TRUE(table->Delete());
    // 112 was the only complaint with this text, so a hit here would come from an index entry left
    // behind by the delete.
    EXPECT_TRUE(findAll(QStringLiteral("æøå")).isEmpty());

    ASSERT_TRUE(table->Append());
    // 150 lies after the fixture's highest id, 147, so in id order the new record comes after 123
    // in the expected list.
    ASSERT_TRUE(table->FieldByName(QStringLiteral("id"))->SetValue(150));
    ASSERT_TRUE(table->FieldByName(QStringLiteral("aktiv"))->SetValue(1));
    ASSERT_TRUE(table->FieldByName(QStringLiteral("dokumentasjon"))->SetValue(QStringLiteral("Målt i Vestfold")));
    ASSERT_TRUE(table->Post());
    EXPECT_EQ(findAll(QStringLiteral("vestfold")), (QList<qint64>{123, 150}));
    // A change of status alone leaves the texts as they are.
    ASSERT_TRUE(table->FindKey({150}));
    ASSERT_TRUE(table->Edit());
    // Going from 1 to 3 also moves 150 into the "aktiv=3" view, which forEachView checks at the
    // end of the test.
    ASSERT_TRUE(table->FieldByName(QStringLiteral("aktiv"))->SetValue(3));
    ASSERT_TRUE(table->Post());
    EXPECT_EQ(findAll(QStringLiteral("vestfold")), (QList<qint64>{123, 150}));
    forEachView([&](const std::string &view) {
        for (const QString &t : {QStringLiteral("vest"), QStringLiteral("øst"), QStringLiteral("lokket")})
            expectSameAsSlow(t, false, view);
    });
}

TEST_P(SearchSuite, StoppedBuildResumesAndMissesNothingChangedMeanwhile)
{
    int steps = 0;
    QString why;
    // The callback answers true twice and false on the third call. That stops the build midway: it
    // returns false, gives "Avbrutt" as the reason and leaves the index Partial rather than
    // Missing.
    const bool ready = BuildComplaintTextIndex(*engine, [&](qint64, qint64) { return ++steps <= 2; }, &why, 4);
    ASSERT_FALSE(ready);
    ASSERT_EQ(why, QStringLiteral("Avbrutt"));
    ASSERT_EQ(ComplaintTextIndexState(*engine), TextIndexState::Partial);
    // While the index is half built the search reads the table, and is still right.
    expectSameAsSlow(QStringLiteral("østlandet"), false, "half built");

    // Changes in the built part and in the part still to come.
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("id")));
    // 105 is among the lowest ids and 146 among the highest, so one change falls on each side of
    // the point where the build stopped. Both texts replace one that held "Østlandet", so each
    // record must lose one hit and gain another.
    for (const auto &[id, text] : {qMakePair(105, QStringLiteral("Sendt til Vestfold")), qMakePair(146, QStringLiteral("Vestfold igjen"))}) {
        ASSERT_TRUE(table->FindKey({id}));
        ASSERT_TRUE(table->Edit());
        ASSERT_TRUE(table->FieldByName(id == 105 ? QStringLiteral("tiltak") : QStringLiteral("beskrivelse"))->SetValue(text));
        ASSERT_TRUE(table->Post());
    }
    // 101 is the only complaint with "kunden på". The search for it after the resumed build must
    // find nothing, which shows that the delete was not lost while the index was half built.
    ASSERT_TRUE(table->FindKey({101}));
    ASSERT_TRUE(table->Delete());
    ASSERT_TRUE(table->Append());
    // The new record holds both "Vestfold" and "Østlandet", so it must turn up in two of the
    // searches below although it did not exist when the build began.
    ASSERT_TRUE(table->FieldByName(QStringLiteral("id"))->SetValue(160));
    ASSERT_TRUE(table->FieldByName(QStringLiteral("avtale"))->SetValue(QStringLiteral("Vestfold og Østlandet")));
    ASSERT_TRUE(table->Post());

    // The same call as before, now without a callback that stops it, must carry a Partial index
    // through to Ready.
    ASSERT_TRUE(BuildComplaintTextIndex(*engine, {}, &why, 4)) << why.toStdString();
    ASSERT_EQ(ComplaintTextIndexState(*engine), TextIndexState::Ready);
    for (const QString &t : {QStringLiteral("vestfold"), QStringLiteral("østlandet"), QStringLiteral("kunden på")})
        expectSameAsSlow(t, false, "resumed");
}

TEST_P(SearchSuite, DroppedIndexLeavesPostsAndSearchesWorking)
{
    ASSERT_TRUE(BuildComplaintTextIndex(*engine, {}));
    QString why;
    ASSERT_TRUE(DropComplaintTextIndex(*engine, &why)) << why.toStdString();
    EXPECT_EQ(ComplaintTextIndexState(*engine), TextIndexState::Missing);
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("id")));
    ASSERT_TRUE(table->FindKey({105}));
    // A post must not depend on the index being there: were something still trying to update the
    // dropped index, the Post below would fail.
    ASSERT_TRUE(table->Edit());
    ASSERT_TRUE(table->FieldByName(QStringLiteral("tiltak"))->SetValue(QStringLiteral("Vestfold")));
    ASSERT_TRUE(table->Post()) << table->LastError().message.toStdString();
    expectSameAsSlow(QStringLiteral("vestfold"), false, "dropped");
    // Built again, it holds the change made meanwhile.
    ASSERT_TRUE(BuildComplaintTextIndex(*engine, {}));
    // Only 105 holds "Vestfold", and that text was posted while no index existed, so the rebuild
    // must have read the records as they are now.
    expectSameAsSlow(QStringLiteral("vestfold"), false, "rebuilt");
}

TEST_P(SearchSuite, NumberSearchMeetsTheSlowSearch)
{
    QString why;
    ASSERT_TRUE(EnsureNumberSearchIndexes(*table, &why)) << why.toStdString();
    // Each searched field must have an index under its own name, since HasIndex is asked for the
    // field name itself.
    for (const QString &f : NumberSearchFields())
        EXPECT_TRUE(table->HasIndex(f)) << f.toStdString();
    forEachView([&](const std::string &view) {
        // The texts lie close to each other on purpose. "12" is the refbilag of 125 and must not
        // match 123 or 1234; "0123" is not "123"; "123.0", "1e3" and "-" look more or less like
        // numbers, and a back end must not convert them into a match that the slow search does not
        // make. The empty text stops on records with an empty field, which leaves out 109.
        for (const QString &t : {QStringLiteral("123"), QStringLiteral("12"), QStringLiteral("4711"), QStringLiteral("12.5"),
                                 QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("0123"), QString(),
                                 QStringLiteral("9"), QStringLiteral("123.0"), QStringLiteral("1e3"), QStringLiteral("-")})
            expectSameAsSlow(t, true, view);
    });
}

TEST_P(SearchSuite, NumberSearchFindsTheComplaintNumberAndTheInvoiceNumber)
{
    ASSERT_TRUE(EnsureNumberSearchIndexes(*table));
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("id")));
    ASSERT_TRUE(table->First());
    QList<qint64> found;
    // 120 with "0123" and 125 with "1234" lie on the way and must be passed over, because whole
    // values are compared.
    while (FindNextNumber(*table, QStringLiteral("123")) == SearchOutcome::Found)
        found << currentId();
    // 103: ordrenr 123, 105: fakturanr "123", 112: kreditnotanr "123", 123: the number itself.
    EXPECT_EQ(found, (QList<qint64>{103, 105, 112, 123}));
    EXPECT_EQ(currentId(), 147);
    // On the last record nothing is found and the cursor stays.
    EXPECT_EQ(FindNextNumber(*table, QStringLiteral("123")), SearchOutcome::NotFound);
    EXPECT_EQ(currentId(), 147);
}

// With thousands of candidates the search reads the order on from the current record instead
// of sorting them all, near the record and far from it; the hits must be the same.
TEST_P(SearchSuite, CommonTextsAcrossThousandsOfComplaints)
{
    QList<Values> many;
    for (int i = 0; i < 3500; ++i) {
        // 7919 and 3500 have no common factor, so each number from K0000 to K3499 is used exactly
        // once, but scattered: i = 1 gives K0919, i = 2 gives K1838 and i = 4 gives K0176. The
        // kunde order is then quite unlike the id order.
        Values v{{QStringLiteral("id"), 1000 + i}, {QStringLiteral("aktiv"), 1 + (i % 3) * 2},
                 {QStringLiteral("kunde"), QStringLiteral("K%1").arg((i * 7919) % 3500, 4, 10, QLatin1Char('0'))},
                 {QStringLiteral("beskrivelse"), QStringLiteral("Felles tekst for mange")}};
        // Three degrees of rarity: "Felles" is in all 3500 new rows, "Sjelden" only in id 3100,
        // and "Delt" in 1000 to 1999 and 3200 to 4499. From 1999 in id order the next "delt" is
        // thus 3200, more than a thousand records on, while from 4400 it is the very next record.
        if (i == 2100)
            v << qMakePair(QStringLiteral("tiltak"), QVariant(QStringLiteral("Sjelden Østlandet-sak")));
        else if (i < 1000 || i >= 2200)
            v << qMakePair(QStringLiteral("tiltak"), QVariant(QStringLiteral("Delt tekst")));
        many << v;
    }
    insertRows(many);
    // The rows went in through the engine while the table was open, so the cursor must read them
    // before FindKey can be used on their ids.
    ASSERT_TRUE(table->Refresh());
    ASSERT_TRUE(BuildComplaintTextIndex(*engine, {}));
    ASSERT_TRUE(table->AddIndex(QStringLiteral("kunde"), QStringLiteral("kunde")));
    struct Case {
        const char *text;
        qint64 fromId;
        const char *index;
    };
    for (const Case &c : {Case{"felles", 1000, "kunde"}, Case{"FELLES TEKST", 4499, "kunde"}, Case{"felles", 147, "kunde"},
                          Case{"sjelden", 1000, "kunde"}, Case{"østlandet", 2000, "kunde"}, Case{"mange", 3100, "kunde"},
                          Case{"delt", 1999, "id"}, Case{"delt", 1999, ""}, Case{"delt", 4400, "id"}}) {
        // The starting record is looked up by id, so the id order is set first and the case's own
        // order afterwards. The bookmark is taken after the change, so that both searches start
        // from the same place in the order being tested.
        ASSERT_TRUE(table->SetIndexName(QStringLiteral("id")));
        ASSERT_TRUE(table->FindKey({c.fromId}));
        ASSERT_TRUE(table->SetIndexName(QString::fromLatin1(c.index)));
        const Bookmark start = table->GetBookmark();
        const QString text = QString::fromUtf8(c.text);
        const qint64 slow = slowSearch([&](Table &t) { return textMatches(t, text); });
        const qint64 slowEnd = currentId();
        ASSERT_TRUE(table->GotoBookmark(start));
        const SearchOutcome out = FindNextText(*table, text);
        EXPECT_EQ(out == SearchOutcome::Found ? currentId() : -1, slow) << c.text << " from " << c.fromId;
        EXPECT_EQ(currentId(), slowEnd) << c.text << " from " << c.fromId;
    }
}

TEST_P(SearchSuite, ATextOrNumberNoRecordHoldsIsKnownFromTheIndexesWithoutReadingTheNextRecords)
{
    // Over a thousand records after the current one: trying the nearest first would read a
    // thousand rows only to learn what the indexes say at once.
    QList<Values> many;
    // Ids 1001 to 2500 with fakturanr 5000 to 6499. Both "nr 1499" and "6499" belong only to the
    // last row, i = 1499, so a match lies as far away as it can, and all four cases must end on
    // 2500.
    for (int i = 0; i < 1500; ++i)
        many << Values{{QStringLiteral("id"), 1001 + i}, {QStringLiteral("aktiv"), 1 + (i % 3) * 2},
                       {QStringLiteral("fakturanr"), QString::number(5000 + i)},
                       {QStringLiteral("beskrivelse"), QStringLiteral("Felles tekst nr %1").arg(i)}};
    insertRows(many);
    ASSERT_TRUE(table->Refresh());
    ASSERT_TRUE(BuildComplaintTextIndex(*engine, {}));
    ASSERT_TRUE(EnsureNumberSearchIndexes(*table));
    struct Case {
        const char *typed;
        bool number;
        bool found;
    };
    for (const Case &c : {Case{"ingen slik tekst", false, false}, Case{"987654321", true, false},
                          Case{"nr 1499", false, true}, Case{"6499", true, true}}) {
        ASSERT_TRUE(table->First());
        // The count is taken after First(), so the reading done to get to the first record is not
        // charged to the search.
        const qint64 before = engine->rowsRead();
        const QString typed = QString::fromUtf8(c.typed);
        const SearchOutcome out = c.number ? FindNextNumber(*table, typed) : FindNextText(*table, typed);
        EXPECT_EQ(out, c.found ? SearchOutcome::Found : SearchOutcome::NotFound) << c.typed;
        // The match, or the last record where a search without one ends.
        EXPECT_EQ(currentId(), 2500) << c.typed;
        // The pages at the end and the candidates, not the thousand records after the first.
        const qint64 read = engine->rowsRead() - before;
        // The table holds 1521 records, 21 from the fixture and 1500 from here. Reading on to the
        // end would go far beyond 300, so the limit tells the two ways of searching apart without
        // fixing an exact count.
        EXPECT_LT(read, 300) << c.typed;
    }
}

TEST(SearchText, UpperCasedAndCutTo255)
{
    EXPECT_EQ(SearchTextOf(QStringLiteral("øst æøå")), QStringLiteral("ØST ÆØÅ"));
    // Upper casing can make a text longer: six characters become seven, since ß turns into SS.
    EXPECT_EQ(SearchTextOf(QStringLiteral("straße")), QStringLiteral("STRASSE"));
    EXPECT_EQ(SearchTextOf(QStringLiteral("a").repeated(300)), QStringLiteral("A").repeated(255));
    // A character outside the first plane is never cut in half.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The emoji takes two QChars, so 254 letters and the emoji make 256. Cutting at 255 would
    // leave half a character, so the whole of it is dropped and 254 remain.
    EXPECT_EQ(SearchTextOf(QStringLiteral("a").repeated(254) + emoji), QStringLiteral("A").repeated(254));
}

// Makes one instance of every SearchSuite test for each back end in all(); the last argument
// supplies the name that tells the instances apart in the test output.
INSTANTIATE_TEST_SUITE_P(Backends, SearchSuite, testing::ValuesIn(all()), name);

} // namespace
