// The guarded table operations on a real SQLite table: what they do, what they refuse, which
// error window and log lines a failure gives, and the hooks later parts plug into.
#include "loglines.h"
#include "datasource.h"
#include "dialogs.h"
#include "log.h"
#include "failurerecorder.h"
#include "modalwatch.h"
#include "settings.h"
#include "sqliteengine.h"
#include "table.h"
#include "tableops.h"
#include "tslettedialog.h"

#include "cp1252.h"
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

// Readable failure messages.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// gtest finds PrintTo by argument-dependent lookup, so these overloads stand in the global
// namespace beside the Qt types and not in the anonymous one below. The bar shows where one entry
// ends and the next begins, as in {a|b}.
void PrintTo(const QStringList &l, std::ostream *os) { *os << '{' << l.join("|").toStdString() << '}'; }
// Slashes part the texts and bars part the panels, so an empty panel still shows as a gap when an
// expected window differs from the one seen. Exactly three panel entries are read.
void PrintTo(const SeenError &e, std::ostream *os)
{
    *os << '[' << e.caption.toStdString() << " / " << e.heading.toStdString() << " / "
        << e.second.toStdString() << " / " << e.panel[0].toStdString() << " | "
        << e.panel[1].toStdString() << " | " << e.panel[2].toStdString() << ']';
}

namespace {

// The layout that the fixture's table is built from. The column aktiv has no index on purpose of
// use: the test of TableSetIndex needs a column whose index must first be created.
TableDef testLayout()
{
    TableDef d;
    d.component = "TestTable";
    d.tableName = "Firma";
    // Size stays 0 for the number columns; only the text column Navn passes a length.
    auto add = [&](const char *name, FieldType t, int size = 0) {
        FieldDef f;
        f.name = name;
        f.type = t;
        f.size = size;
        d.fields << f;
    };
    add("Nr", FieldType::Integer);
    add("Navn", FieldType::String, 30);
    add("aktiv", FieldType::SmallInt);
    IndexDef byName;
    byName.name = "Navn";
    byName.fields = QStringList{"Navn"};
    IndexDef byNr;
    byNr.name = "NR";
    byNr.fields = QStringList{"Nr"};
    // This is what refuses a second record with the same Nr. The key violation test depends on it,
    // and the other tests must give their records different numbers.
    byNr.unique = true;
    d.indexes << byName << byNr;
    return d;
}

// Each test gets its own database file, engine and table. Settings, log, switches and hooks belong
// to the whole process and outlive the fixture object, so SetUp puts them back before every test.
class TableOps : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // release() hands the directory over to a plain static pointer, since it must outlive the
        // single fixture objects; TearDownTestSuite deletes it.
        s_dir = testenv::scratchDir().release();
        // Set before the settings and the log are started, so that a path they take from APPDATA
        // lies in the scratch directory and not in the user's own profile.
        qputenv("APPDATA", (s_dir->path() + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        SetLogSwitch(true);
        LogFileName();
        // The log lines name this user: every expected line for an opening or closing ends in "av
        // OLA".
        SetCurrentUserName("OLA");
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        // The counter is static because gtest builds a new fixture object for each test. The first
        // test opens db1.ff2 and the second db2.ff2, so no test finds the records of another.
        static int n = 0;
        m_path = s_dir->path() + QStringLiteral("/db%1.ff2").arg(++n);
        ASSERT_TRUE(m_engine.open(m_path));
        m_table = std::make_unique<Table>(testLayout());
        // Engine and alias are set directly, so a test needs a session hook only when it is about
        // the alias itself.
        m_table->SetEngine(&m_engine);
        m_table->SetDatabaseName("Verkstua");
        SetProgramEnding(false);
        SetOpeningAllTables(false);
        // An empty function takes the hook away. Several tests install lambdas that capture their
        // own locals by reference, and such a lambda must not be called once its test has
        // returned.
        SetSessionHook({});
        SetAliasDialogHook({});
        SetAutoTimerHook({});
        for (const char *key : {"Bekreft_Slett", "LagreNyPost", "Database_SistBrukt", "Net_Alias"})
            WriteSetting(key, QString());
        // Done last, so that a test comparing the whole log sees only the lines it caused itself.
        QFile::remove(LogFilePath());
    }

    // Adds records straight through the table, outside the guarded operations.
    void fill(std::initializer_list<std::tuple<int, const char *, int>> rows)
    {
        Table &t = *m_table;
        // A table that was closed is closed again afterwards, because some tests check that an
        // operation opens it. A table that was open stays open.
        const bool wasOpen = t.Active();
        if (!wasOpen) {
            // ASSERT_TRUE returns from fill only, not from the calling test, which runs on and
            // will probably fail further down as well.
            ASSERT_TRUE(t.Open());
        }
        for (const auto &[nr, navn, aktiv] : rows) {
            ASSERT_TRUE(t.Append());
            t.FieldByName("Nr")->SetValue(nr);
            t.FieldByName("Navn")->SetValue(QString::fromUtf8(navn));
            t.FieldByName("aktiv")->SetValue(aktiv);
            // Each record is posted by itself, so a refused one is reported with the table's own
            // error message and the rest are not added.
            ASSERT_TRUE(t.Post()) << t.LastError().message.toStdString();
        }
        if (!wasOpen)
            t.Close();
    }

    QStringList logged() { return LoggedLines(); }

    int currentNr() { return m_table->FieldByName("Nr")->AsInteger(); }

    static QTemporaryDir *s_dir;
    QString m_path;
    // Declared before m_table and therefore destroyed after it: the table holds a pointer to this
    // engine, which must still be there when the table goes.
    SqliteEngine m_engine;
    std::unique_ptr<Table> m_table;
};
QTemporaryDir *TableOps::s_dir = nullptr;

// Builds the window a test expects, to be compared with one from FailureRecorder. The caption is
// the same for all; p0 to p2 fill the panels from left to right, for instance "BDE", "9729", "Key
// violation". The texts are UTF-8 because of the Norwegian letters.
SeenError errorWindow(const char *heading, const char *second, const char *p0, const char *p1, const char *p2)
{
    return {QStringLiteral("FEIL"), QString::fromUtf8(heading), QString::fromUtf8(second),
            {QString::fromUtf8(p0), QString::fromUtf8(p1), QString::fromUtf8(p2)}};
}

TEST_F(TableOps, OpenAndCloseLogWhoOpenedAndReopenAnOpenTable)
{
    FailureRecorder watch;
    ASSERT_TRUE(TableOpen(*m_table));
    EXPECT_TRUE(m_table->Active());
    ASSERT_TRUE(TableOpen(*m_table)); // reopens
    TableClose(*m_table);
    EXPECT_FALSE(m_table->Active());
    TableClose(*m_table); // closed already: nothing
    // The second TableOpen closes and opens again, which gives the two middle lines. The second
    // TableClose adds none, so the five calls leave four lines.
    EXPECT_EQ(logged(), QStringList({"DB: Verkstua:Firma åpnes av OLA", "DB: Verkstua:Firma lukkes av OLA",
                                     "DB: Verkstua:Firma åpnes av OLA", "DB: Verkstua:Firma lukkes av OLA"}));
    EXPECT_TRUE(watch.errors.isEmpty());
}

TEST_F(TableOps, OpenGivesATableWithoutAliasTheCurrentOne)
{
    FailureRecorder watch;
    m_table->SetDatabaseName(QString());
    ASSERT_TRUE(TableOpen(*m_table));
    EXPECT_EQ(m_table->DatabaseName(), "Verkstua");
    TableClose(*m_table);

    // SetUp left this setting empty, and the alias above became Verkstua. Once it has a value,
    // that value is used instead.
    WriteSetting("Net_Alias", "Regnskap");
    // The first open wrote the alias it found into the table, so it has to be cleared again; a
    // table with an alias keeps its own.
    m_table->SetDatabaseName(QString());
    ASSERT_TRUE(TableOpen(*m_table));
    EXPECT_EQ(m_table->DatabaseName(), "Regnskap");
    EXPECT_EQ(logged().last(), "DB: Regnskap:Firma åpnes av OLA");
}

TEST_F(TableOps, NothingOpensWhileTheProgramEnds)
{
    FailureRecorder watch;
    SetProgramEnding(true);
    EXPECT_FALSE(TableOpen(*m_table));
    EXPECT_FALSE(m_table->Active());
    // TableInsert opens a closed table first, so it has to be refused here too, and just as
    // quietly.
    EXPECT_FALSE(TableInsert(*m_table));
    EXPECT_FALSE(m_table->Active());
    EXPECT_TRUE(logged().isEmpty());
    EXPECT_TRUE(watch.errors.isEmpty());
}

TEST_F(TableOps, OpenFailuresNameTheAliasOrTheTable)
{
    // An alias the session does not know.
    {
        // The hook answers whether the session knows the table's alias. It says no to Ukjent, so
        // the table itself is never tried, and the window names the alias with code 4101.
        SetSessionHook([](Table &t) { return t.DatabaseName() == "Verkstua"; });
        m_table->SetDatabaseName("Ukjent");
        FailureRecorder watch;
        EXPECT_FALSE(TableOpen(*m_table));
        ASSERT_EQ(watch.errors.size(), 1);
        EXPECT_EQ(watch.errors[0], errorWindow("Databasen finnes ikke", "Ukjent", "FlashFiler", "4101", ""));
        // One failure gives two log lines with the same number: first the source of the error,
        // then the name it concerns.
        EXPECT_EQ(logged(), QStringList({"FEIL NR.4101: FlashFiler ", "FEIL NR.4101: Ukjent "}));
    }
    // A known alias whose database cannot give the table.
    {
        QFile::remove(LogFilePath());
        SqliteEngine broken;
        // A file of 4096 times the letter x lacks the header of a SQLite database, so no table can
        // be read from it.
        const QString junk = s_dir->path() + "/junk.ff2";
        ASSERT_TRUE(testenv::writeFile(junk, QByteArray(4096, 'x')));
        broken.open(junk, false);
        // This hook accepts any alias but switches the table to the broken engine. The failure
        // then comes from opening the table, so the window names Firma with code 4100 and the
        // alias moves to the third panel.
        SetSessionHook([&](Table &t) {
            t.SetEngine(&broken);
            return true;
        });
        m_table->SetDatabaseName("Lager");
        FailureRecorder watch;
        EXPECT_FALSE(TableOpen(*m_table));
        EXPECT_FALSE(m_table->Active());
        ASSERT_EQ(watch.errors.size(), 1);
        EXPECT_EQ(watch.errors[0], errorWindow("Kan ikke åpne tabell", "Firma", "FlashFiler", "4100", "Alias:Lager"));
        EXPECT_EQ(logged(), QStringList({"FEIL NR.4100: FlashFiler Alias:Lager", "FEIL NR.4100: Firma Alias:Lager"}));

        // While all tables are being opened: one log line and no window.
        QFile::remove(LogFilePath());
        SetOpeningAllTables(true);
        EXPECT_FALSE(TableOpen(*m_table));
        SetOpeningAllTables(false);
        // The count is still the one from the failure above: this second failure went to the log
        // alone.
        EXPECT_EQ(watch.errors.size(), 1);
        EXPECT_EQ(logged(), QStringList({"FEIL UNDER ÅPNING AV TABELL! DB: Lager:Firma"}));
        // The hook refers to the engine of this block and the table points to it. Both ties are
        // cut before the block ends and destroys it.
        SetSessionHook({});
        m_table->SetEngine(&m_engine);
    }
}

TEST_F(TableOps, EditAndPost)
{
    fill({{1, "Berg", 1}});
    FailureRecorder watch;
    ASSERT_TRUE(TableOpen(*m_table));
    EXPECT_TRUE(TablePost(*m_table)); // nothing pending
    ASSERT_TRUE(TableEdit(*m_table));
    EXPECT_EQ(m_table->State(), TableState::Edit);
    EXPECT_TRUE(TableEdit(*m_table)); // already editing
    m_table->FieldByName("Navn")->SetValue("Bakke");
    ASSERT_TRUE(TablePost(*m_table));
    EXPECT_EQ(m_table->State(), TableState::Browse);
    // Read again before the check, so that the new name is seen after the post and not just as the
    // value set during editing.
    ASSERT_TRUE(m_table->Refresh());
    EXPECT_EQ(m_table->FieldByName("Navn")->AsString(), "Bakke");
    EXPECT_TRUE(watch.errors.isEmpty());
}

TEST_F(TableOps, PostRefusedByAKeyViolationCanBePostedAgain)
{
    fill({{1, "Berg", 1}});
    FailureRecorder watch;
    ASSERT_TRUE(TableOpen(*m_table));
    // Drops the line from the opening, so that the log check below covers the refused post alone.
    QFile::remove(LogFilePath());
    ASSERT_TRUE(TableInsert(*m_table));
    // Berg already has number 1, and the index on Nr is unique.
    m_table->FieldByName("Nr")->SetValue(1);
    m_table->FieldByName("Navn")->SetValue("Dobbel");
    EXPECT_FALSE(TablePost(*m_table));
    ASSERT_EQ(watch.errors.size(), 1);
    EXPECT_EQ(watch.errors[0], errorWindow("Kan ikke lagre denne posten", "Firma", "BDE", "9729", "Key violation"));
    EXPECT_EQ(logged(), QStringList({"FEIL NR.9729: BDE Key violation",
                                     "FEIL NR.9729: Kan ikke lagre denne posten Firma"}));
    // The refused record stays pending with its values. Changing Nr to 2 is enough to post it,
    // which gives two records and no second error window.
    EXPECT_EQ(m_table->State(), TableState::Insert);
    m_table->FieldByName("Nr")->SetValue(2);
    EXPECT_TRUE(TablePost(*m_table));
    EXPECT_EQ(m_table->RecordCount(), 2);
    EXPECT_EQ(watch.errors.size(), 1);
}

TEST_F(TableOps, InsertOpensTheTableAndStartsOneRecordOnly)
{
    fill({{1, "Berg", 1}});
    FailureRecorder watch;
    int inserts = 0;
    // Counts the records actually begun. TableInsert also returns true when it leaves a running
    // insert or edit alone, so its result cannot tell the two apart.
    m_table->BeforeInsert = [&](Table &) { ++inserts; };
    ASSERT_TRUE(TableInsert(*m_table)); // closed: opened first
    EXPECT_EQ(m_table->State(), TableState::Insert);
    EXPECT_TRUE(TableInsert(*m_table)); // already inserting: no second record
    EXPECT_EQ(inserts, 1);
    m_table->FieldByName("Nr")->SetValue(7);
    ASSERT_TRUE(TablePost(*m_table));
    EXPECT_EQ(m_table->RecordCount(), 2);
    ASSERT_TRUE(TableEdit(*m_table));
    EXPECT_TRUE(TableInsert(*m_table)); // editing: no new record either
    EXPECT_EQ(m_table->State(), TableState::Edit);
    EXPECT_EQ(inserts, 1);
    EXPECT_TRUE(watch.errors.isEmpty());
}

TEST_F(TableOps, InsertRefusesAReadOnlyTable)
{
    FailureRecorder watch;
    m_table->SetReadOnly(true);
    EXPECT_FALSE(TableInsert(*m_table));
    EXPECT_EQ(m_table->State(), TableState::Browse); // opened, nothing started
    ASSERT_EQ(watch.errors.size(), 1);
    // This refusal comes from the operation itself and not from the database, so the window has no
    // source, the number 0 and no detail.
    EXPECT_EQ(watch.errors[0], errorWindow("Kan ikke sette inn ny post i skrivebeskyttet tabell", "Firma", "", "0", ""));
}

TEST_F(TableOps, ASilentAbortStaysSilent)
{
    fill({{1, "Berg", 1}});
    FailureRecorder watch;
    ASSERT_TRUE(TableOpen(*m_table));
    // Abort ends the operation without a message: the call returns false, no window is shown and
    // the state stays as it was, Browse for the insert and Edit for the post.
    m_table->BeforeInsert = [](Table &) { Abort(); };
    m_table->BeforePost = [](Table &) { Abort(); };
    EXPECT_FALSE(TableInsert(*m_table));
    EXPECT_EQ(m_table->State(), TableState::Browse);
    ASSERT_TRUE(TableEdit(*m_table));
    EXPECT_FALSE(TablePost(*m_table));
    EXPECT_EQ(m_table->State(), TableState::Edit);
    EXPECT_TRUE(watch.errors.isEmpty());
}

TEST_F(TableOps, FirstOpensAndMovesToTheStart)
{
    {
        FailureRecorder watch;
        EXPECT_TRUE(TableFirst(*m_table)); // an empty table has nothing to fail on
        EXPECT_TRUE(m_table->Active());
        EXPECT_TRUE(watch.errors.isEmpty());
        TableClose(*m_table);
    }
    // Added out of order, so that the first record by number is not the first one added: with
    // index NR, TableFirst must land on 1 and not on 3.
    fill({{3, "C", 1}, {1, "A", 1}, {2, "B", 1}});
    m_table->SetIndexName("NR");
    ASSERT_TRUE(TableFirst(*m_table));
    EXPECT_EQ(currentNr(), 1);
    // Moves to record 3 first, otherwise the next TableFirst could pass without moving at all.
    m_table->Last();
    ASSERT_TRUE(TableFirst(*m_table));
    EXPECT_EQ(currentNr(), 1);
}

TEST_F(TableOps, FilterAppliesATextAndKeepsOneInForce)
{
    // The value 10 shows that numbers are compared as numbers: compared as text, "10" would come
    // before "5", and the filter aktiv<5 would give three records instead of two.
    fill({{1, "A", 1}, {2, "B", 3}, {3, "C", 5}, {4, "D", 10}});
    FailureRecorder watch;
    m_table->SetIndexName("NR");
    ASSERT_TRUE(TableFilter(*m_table, "aktiv<5")); // closed: opened first
    EXPECT_TRUE(m_table->Filtered());
    EXPECT_EQ(m_table->RecordCount(), 2);

    // The same text again leaves the table alone: no refresh, the cursor stays.
    ASSERT_TRUE(m_table->Next());
    EXPECT_EQ(currentNr(), 2);
    int scrolls = 0;
    // Set after the move to record 2, so only movements caused by the repeated filter are counted.
    m_table->AfterScroll = [&](Table &) { ++scrolls; };
    EXPECT_TRUE(TableFilter(*m_table, "aktiv<5"));
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(currentNr(), 2);

    ASSERT_TRUE(TableFilter(*m_table, "aktiv=10 OR aktiv=5"));
    // Again two records, but other ones: 3 and 4 instead of 1 and 2. The number alone would not
    // prove the change, so the filter text is checked as well.
    EXPECT_EQ(m_table->RecordCount(), 2);
    EXPECT_EQ(m_table->Filter(), "aktiv=10 OR aktiv=5");

    // Empty text: refused, nothing changes.
    EXPECT_FALSE(TableFilter(*m_table, ""));
    EXPECT_EQ(m_table->Filter(), "aktiv=10 OR aktiv=5");
    EXPECT_TRUE(m_table->Filtered());
    EXPECT_TRUE(watch.errors.isEmpty());
    // No hourglass is left behind, neither by the filters that were applied nor by the refused
    // one.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The filter texts the program itself builds, run on a real table: dates cover whole days,
// booleans and numbers compare as stored.
TEST_F(TableOps, FilterTextsOfTheProgramSelectTheirRecords)
{
    TableDef def;
    def.component = "TidTable";
    def.tableName = "TIMER";
    for (auto [name, type] : {std::pair{"REG_NR", FieldType::Float}, {"AVLEST", FieldType::Boolean},
                              {"DATO", FieldType::DateTime}, {"TEKST", FieldType::String}}) {
        FieldDef f;
        f.name = name;
        f.type = type;
        f.size = type == FieldType::String ? 40 : 0;
        def.fields << f;
    }
    Table t(def);
    t.SetEngine(&m_engine);
    t.SetDatabaseName("Verkstua");
    ASSERT_TRUE(TableOpen(t));
    // The dates lie at the edges of the year 2011: a on its first midnight, b in the afternoon of
    // its last day, c one minute before it and d on the midnight after it. A comparison with the
    // bare date 31.12.2011 would lose b if it meant midnight only.
    const struct {
        double regNr;
        bool avlest;
        QDateTime dato;
        const char *tekst;
    } rows[] = {
        {12001, false, QDateTime(QDate(2011, 1, 1), QTime(0, 0)), "a"},
        {12001, true, QDateTime(QDate(2011, 12, 31), QTime(16, 45)), "b"},
        {12002, false, QDateTime(QDate(2010, 12, 31), QTime(23, 59)), "c"},
        {12001, false, QDateTime(QDate(2012, 1, 1), QTime(0, 0)), "d"},
    };
    for (const auto &r : rows) {
        ASSERT_TRUE(t.Append());
        t.FieldByName("REG_NR")->SetValue(r.regNr);
        t.FieldByName("AVLEST")->SetValue(r.avlest);
        t.FieldByName("DATO")->SetValue(r.dato);
        t.FieldByName("TEKST")->SetValue(QString::fromUtf8(r.tekst));
        ASSERT_TRUE(t.Post()) << t.LastError().message.toStdString();
    }
    FailureRecorder watch;
    // Each filter stands with the letters of the records it must select. In the last one NOT
    // leaves only c, from 2010, and OR adds d, which gives "cd".
    const std::pair<const char *, const char *> cases[] = {
        {"REG_NR=12001 AND AVLEST=FALSE", "ad"},
        {"REG_NR=12001 AND AVLEST=TRUE", "b"},
        {"REG_NR=12001", "abd"},
        {"DATO<='31.12.2011' AND DATO>='01.01.2011'", "ab"},
        {"DATO='31.12.2011'", "b"},
        {"NOT (DATO>='01.01.2011') OR TEKST='d'", "cd"},
    };
    for (const auto &[filter, expected] : cases) {
        SCOPED_TRACE(filter);
        ASSERT_TRUE(TableFilter(t, QString::fromUtf8(filter)));
        QString seen;
        // Stops at the end of the records and also when a move fails, so a failing table cannot
        // keep the loop running. No index is selected, and the letters are expected in the order
        // the records were added.
        for (bool ok = t.First(); ok && !t.Eof(); ok = t.Next())
            seen += t.FieldByName("TEKST")->AsString();
        EXPECT_EQ(seen, QString::fromUtf8(expected));
        // Each record adds one letter, so the length of the expected text is also the number of
        // records.
        EXPECT_EQ(t.RecordCount(), qsizetype(strlen(expected)));
    }
    EXPECT_TRUE(watch.errors.isEmpty());
    TableClose(t);
}

TEST_F(TableOps, FilterDeclinesAnEmptyUnfilteredTableButNotAnEmptyFilteredOne)
{
    FailureRecorder watch;
    ASSERT_TRUE(TableOpen(*m_table));
    // With no records and no filter there is nothing to select. The call is declined without a
    // window, and the text is not stored in the table.
    EXPECT_FALSE(TableFilter(*m_table, "aktiv<5"));
    EXPECT_FALSE(m_table->Filtered());
    EXPECT_EQ(m_table->Filter(), "");

    fill({{1, "A", 1}});
    // Now the table looks empty only because of its filter. If that were declined like the case
    // above, a filter without hits could never be replaced by another.
    ASSERT_TRUE(TableFilter(*m_table, "aktiv=3")); // hides every record
    EXPECT_TRUE(m_table->IsEmpty());
    EXPECT_TRUE(TableFilter(*m_table, "aktiv=1")); // filtered, so it may change
    EXPECT_EQ(m_table->RecordCount(), 1);
    EXPECT_TRUE(watch.errors.isEmpty());
}

TEST_F(TableOps, FilterThatDoesNotParseIsReported)
{
    fill({{1, "A", 1}, {2, "B", 3}});
    ASSERT_TRUE(TableOpen(*m_table));
    // Four ways to fail: an operator that does not exist, an unknown column, a second statement
    // after the filter and a text that is never closed. The record count after the loop shows that
    // the DELETE was not carried out.
    for (const char *bad : {"aktiv<<5", "ukjent=1", "aktiv=1; DELETE FROM Firma", "Navn='uten slutt"}) {
        SCOPED_TRACE(bad);
        // Removed in each round, because the expected log holds the two lines of one failure only.
        QFile::remove(LogFilePath());
        FailureRecorder watch;
        EXPECT_FALSE(TableFilter(*m_table, QString::fromUtf8(bad)));
        ASSERT_EQ(watch.errors.size(), 1);
        EXPECT_EQ(watch.errors[0], errorWindow("Ingenting å filtrere", "Firma", "", "0", ""));
        EXPECT_EQ(logged(), QStringList({"FEIL NR.0:  ", "FEIL NR.0: Ingenting å filtrere Firma"}));
        EXPECT_FALSE(m_table->Filtered());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(m_table->RecordCount(), 2);
}

TEST_F(TableOps, FilterLeavesAnHourglassShownBeforeItInPlace)
{
    fill({{1, "A", 1}});
    ASSERT_TRUE(TableOpen(*m_table));
    // Qt keeps override cursors on a stack. TableFilter may remove only what it put there itself;
    // one removal too many would take the caller's hourglass away.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EXPECT_TRUE(TableFilter(*m_table, "aktiv=1"));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    // After the test has removed its own cursor the stack must be empty, which shows that
    // TableFilter left no extra one on it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TableOps, SetIndexSelectsOrCreatesTheColumnsIndex)
{
    // Three different orders: by Nr, by Navn (2, 3, 1) and by aktiv (2, 3, 1). Record 1 comes
    // first as added but last by the other two, so the checks can tell whether an index is in use.
    fill({{1, "C", 5}, {2, "A", 1}, {3, "B", 3}});
    FailureRecorder watch;
    ASSERT_TRUE(TableOpen(*m_table));
    TableSetIndex(*m_table, "Navn");
    EXPECT_EQ(m_table->IndexName(), "Navn");
    ASSERT_TRUE(m_table->First());
    EXPECT_EQ(m_table->FieldByName("Navn")->AsString(), "A");

    EXPECT_FALSE(m_table->HasIndex("aktiv"));
    TableSetIndex(*m_table, "aktiv");
    EXPECT_TRUE(m_table->HasIndex("aktiv"));
    EXPECT_EQ(m_table->IndexName(), "aktiv");
    EXPECT_TRUE(m_table->Active());
    // Making the index must leave the table open and shared, as it was before.
    EXPECT_FALSE(m_table->Exclusive());
    ASSERT_TRUE(m_table->Last());
    // The largest value belongs to record 1. Without the new index the last record would be number
    // 3, with the value 3.
    EXPECT_EQ(m_table->FieldByName("aktiv")->AsInteger(), 5);
    EXPECT_TRUE(watch.errors.isEmpty());

    // No such column, so no index can be made. The name is used both for the index and for the
    // field, which is why it stands twice in the window.
    TableSetIndex(*m_table, "finnesikke");
    ASSERT_EQ(watch.errors.size(), 1);
    EXPECT_EQ(watch.errors[0], errorWindow("Kan ikke lage index: finnesikke (felt:finnesikke)", "Firma", "", "0", ""));

    // A closed table is left alone.
    TableClose(*m_table);
    TableSetIndex(*m_table, "Nr");
    EXPECT_FALSE(m_table->HasIndex("Nr") && m_table->IndexName() == "Nr");
    EXPECT_EQ(watch.errors.size(), 1);
}

TEST_F(TableOps, AddIndexKeepsTheTablesMode)
{
    fill({{1, "A", 1}});
    FailureRecorder watch;
    ASSERT_TRUE(TableOpen(*m_table));
    // Two columns in one index, parted by a semicolon. The table was open and shared, and must be
    // so again afterwards.
    TableAddIndex(*m_table, "NavnNed", "Navn;Nr", IndexOptions{false, true, false});
    EXPECT_TRUE(m_table->HasIndex("NavnNed"));
    EXPECT_TRUE(m_table->Active());
    EXPECT_FALSE(m_table->Exclusive());

    // Closed before it is made exclusive and then opened again, so that the second index is added
    // in the other mode. That mode must be kept too.
    TableClose(*m_table);
    m_table->SetExclusive(true);
    ASSERT_TRUE(TableOpen(*m_table));
    TableAddIndex(*m_table, "Aktiv2", "aktiv");
    EXPECT_TRUE(m_table->HasIndex("Aktiv2"));
    EXPECT_TRUE(m_table->Active());
    EXPECT_TRUE(m_table->Exclusive());
    EXPECT_TRUE(watch.errors.isEmpty());
}

TEST_F(TableOps, ChangeAliasMovesTheTableOnlyWhenTheDialogSaysOk)
{
    SqliteEngine other;
    ASSERT_TRUE(other.open(s_dir->path() + "/annen.ff2"));
    // Stands in for the session: each known alias leads to its own database, and any other alias
    // is refused.
    SetSessionHook([&](Table &t) {
        if (t.DatabaseName() == "Verkstua")
            t.SetEngine(&m_engine);
        else if (t.DatabaseName() == "Annen")
            t.SetEngine(&other);
        else
            return false;
        return true;
    });
    fill({{1, "A", 1}});
    FailureRecorder watch;
    ASSERT_TRUE(TableOpen(*m_table));
    m_table->SetIndexName("Navn");
    // The alias the table moves to is read from this setting once the dialog is confirmed.
    WriteSetting("Database_SistBrukt", "Annen");

    EXPECT_FALSE(TableChangeAlias(*m_table)); // no dialog in this program yet
    int shown = 0;
    // The first call returns false, as for Cancel, and the second true, as for OK. Together with
    // the count it also shows that each attempt asks once.
    SetAliasDialogHook([&] { return ++shown == 2; }); // cancelled first, then OK
    EXPECT_FALSE(TableChangeAlias(*m_table));
    EXPECT_EQ(m_table->DatabaseName(), "Verkstua");
    EXPECT_TRUE(m_table->Active());

    ASSERT_TRUE(TableChangeAlias(*m_table));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(m_table->DatabaseName(), "Annen");
    EXPECT_TRUE(m_table->Active());
    // The chosen index is dropped in the move and not carried over to the other database.
    EXPECT_EQ(m_table->IndexName(), "");
    EXPECT_EQ(m_table->RecordCount(), 0); // the other database's own table
    EXPECT_TRUE(watch.errors.isEmpty());
    // The other engine is a local and is destroyed before the fixture's table, so the table is
    // closed and the hook that refers to the engine removed while it still exists.
    TableClose(*m_table);
    SetSessionHook({});
}

TEST(Confirmations, DeleteAsksUnlessBekreftSlettIsNei)
{
    struct Case {
        const char *setting;
        bool clickOk;
        bool asked, result;
    };
    // Only the exact spelling "Nei" skips the question; "nei" and "NEI" ask like an empty setting.
    // In the first case no window comes up, so its button value is never used.
    const Case cases[] = {
        {"Nei", true, false, true}, {"nei", true, true, true},  {"NEI", false, true, false},
        {"", true, true, true},     {"", false, true, false},   {"Ja", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.clickOk ? " ok" : " avbryt"));
        WriteSetting("Bekreft_Slett", c.setting);
        QString question;
        // ConfirmDelete waits until its window is closed, so the click must come from this
        // callback while the call is running. The question is read before the click closes the
        // window.
        ModalWatch watch([&](QWidget *w) {
            if (auto *d = qobject_cast<TSlettedialog *>(w)) {
                question = d->Label1->text();
                QTest::mouseClick(c.clickOk ? d->OKBtn : d->CancelBtn, Qt::LeftButton);
            }
        });
        EXPECT_EQ(ConfirmDelete(), c.result);
        // Exactly one window when the question is due and none otherwise; a count of two would
        // mean that it was asked twice.
        EXPECT_EQ(watch.others, c.asked ? 1 : 0);
        EXPECT_EQ(watch.leftOpen, 0);
        if (c.asked) {
            EXPECT_EQ(question, "slette denne posten ?");
        }
    }
    WriteSetting("Bekreft_Slett", QString());
}

TEST(Confirmations, SaveNewUnlessLagreNyPostIsNei)
{
    // The same strict spelling as for deleting: everything but "Nei" means yes, even "0" and an
    // empty setting.
    const std::pair<const char *, bool> cases[] = {{"Nei", false}, {"nei", true}, {"", true}, {"Ja", true}, {"0", true}};
    for (const auto &[setting, result] : cases) {
        WriteSetting("LagreNyPost", setting);
        EXPECT_EQ(ConfirmSaveNew(), result) << setting;
    }
    WriteSetting("LagreNyPost", QString());
}

TEST_F(TableOps, FunctionKeysActOnTheTableAndRestartTheCountdown)
{
    fill({{1, "A", 1}});
    FailureRecorder watch;
    int restarts = 0;
    // The countdown must start again on each key that arrives, also on those that do nothing to
    // the table.
    SetAutoTimerHook([&] { ++restarts; });
    Table *printed = nullptr;
    SetTableKeyAction(Qt::ControlModifier, Qt::Key_P, [&](Table &t) { printed = &t; });

    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        bool active;
        TableState state;
    };
    // The steps build on each other, each starting in the state the one before left. F2 begins an
    // edit, Cancel drops it, F4 begins a record that is dropped as well, and F3 posts the second
    // edit. Moving one step changes what the next ones must give.
    const Step steps[] = {
        {Qt::Key_F11, Qt::NoModifier, true, TableState::Browse},      // closed: opened
        {Qt::Key_F2, Qt::ShiftModifier, true, TableState::Browse},    // modifiers must match
        {Qt::Key_F2, Qt::NoModifier, true, TableState::Edit},
        {Qt::Key_Cancel, Qt::NoModifier, true, TableState::Browse},
        {Qt::Key_F4, Qt::NoModifier, true, TableState::Insert},
        {Qt::Key_Cancel, Qt::NoModifier, true, TableState::Browse},
        {Qt::Key_F2, Qt::NoModifier, true, TableState::Edit},
        {Qt::Key_F3, Qt::NoModifier, true, TableState::Browse},
        {Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, true, TableState::Browse},
        {Qt::Key_F11, Qt::ControlModifier, true, TableState::Browse}, // nothing registered
        {Qt::Key_F11, Qt::NoModifier, false, TableState::Inactive},   // open: closed
    };
    int n = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(n);
        TableKeyCommand(*m_table, s.key, s.mods);
        ++n;
        EXPECT_EQ(m_table->Active(), s.active);
        EXPECT_EQ(m_table->State(), s.state);
        // n has just been raised, so it equals the number of keys sent so far, including those
        // without an action.
        EXPECT_EQ(restarts, n);
    }
    EXPECT_EQ(printed, nullptr); // Ctrl+Shift+P is not Ctrl+P
    // The keypad flag does not count as a modifier here, so this is still Ctrl+P. The last step
    // closed the table, and the action runs all the same.
    TableKeyCommand(*m_table, Qt::Key_P, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(printed, m_table.get());
    EXPECT_EQ(restarts, n + 1);
    EXPECT_TRUE(watch.errors.isEmpty());
    // An empty action removes the registered one. It refers to a local of this test, so it must
    // not stay behind for later tests.
    SetTableKeyAction(Qt::ControlModifier, Qt::Key_P, {});
    printed = nullptr;
    TableKeyCommand(*m_table, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed, nullptr);
}

} // namespace

namespace {

// A new filter text while filtering is on is one change of the records: the controls hear of
// one new layout, and what is read is the new filter's count and first page, never the
// unfiltered table in between.
TEST_F(TableOps, AFilterChangeReadsTheNewRecordsOnceAndNothingUnfiltered)
{
    ASSERT_TRUE(m_table->Open());
    for (int i = 1; i <= 300; ++i) {
        ASSERT_TRUE(m_table->Append());
        m_table->FieldByName("Nr")->SetValue(i);
        m_table->FieldByName("Navn")->SetValue(QStringLiteral("Firma %1").arg(i));
        // The numbers 30, 60 and so on up to 300 get the value 3, which makes ten records; the
        // other 290 get 1.
        m_table->FieldByName("aktiv")->SetValue(i % 30 == 0 ? 3 : 1); // ten with 3
        ASSERT_TRUE(m_table->Post());
    }
    FailureRecorder watch;
    ASSERT_TRUE(TableFilter(*m_table, "aktiv=1"));
    EXPECT_EQ(m_table->RecordCount(), 290);

    // Connected after the first filter, so only the change from one filter to the other is
    // counted.
    DataSource source(m_table.get());
    int layouts = 0;
    QList<qint64> counts;
    QObject::connect(&source, &DataSource::LayoutChange, [&] {
        ++layouts;
        // Asking inside the signal catches a state in between: if the old filter were taken off
        // first and announced, 300 would appear in the list.
        counts << m_table->RecordCount(); // as a grid asks at once
    });
    // The engine counts rows from the start, so the cost of the filter change is the difference
    // from this value.
    const qint64 before = m_engine.rowsRead();
    ASSERT_TRUE(TableFilter(*m_table, "aktiv=3"));
    EXPECT_EQ(m_table->RecordCount(), 10);
    EXPECT_EQ(m_table->FieldByName("Nr")->AsInteger(), 30);
    // Taken after the count and the field have been read, so rows fetched only when asked for are
    // included too.
    const qint64 read = m_engine.rowsRead() - before;
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(counts, QList<qint64>{10});
    // The count and the ten records, and nothing of the 300.
    EXPECT_LE(read, 11) << read;
    EXPECT_TRUE(watch.errors.isEmpty());
}

} // namespace
