// The "TCP/IP" back end on the test server: what a failed login says, values of every field
// type through a real table on both back ends, exclusive tables between desks, a unit of work
// the server threw away, early stops and dropped connections, and the databases a role sees.
#include "norwegiancollation.h"
#include "pgengine.h"
#include "table.h"
#include "tablebackends.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace tablebackends;

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace beside QString; inside the unnamed namespace below it would not be picked up, and a
// failed comparison would not show the text in quotes.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A variable that is set but empty counts as no server.
bool haveServer()
{
    return !qEnvironmentVariableIsEmpty("RK_PG_HOST");
}

// This is a macro because FAIL and GTEST_SKIP return from the function they are expanded in, so it
// may stand only in functions returning void. A missing server skips the test on a desk but fails
// it under CI, where a silent skip would hide that nothing had been tested.
#define RK_NEED_SERVER()                                                                  \
    do {                                                                                  \
        if (!haveServer()) {                                                              \
            if (qgetenv("CI") == "true")                                                  \
                FAIL() << "PostgreSQL is required under CI";                              \
            GTEST_SKIP() << "RK_PG_HOST is not set";                                      \
        }                                                                                 \
    } while (0)

QString adminDatabase()
{
    // The fallback applies only when the variable is unset; one that is set to nothing gives an
    // empty database name.
    return qEnvironmentVariable("RK_PG_DB", QStringLiteral("postgres"));
}

// A port on 127.0.0.1 where nothing listens.
int closedPort()
{
    QTcpServer s;
    // Port 0 lets the system pick a free port. Its number has to be read before close(), since a
    // server that no longer listens reports port 0.
    s.listen(QHostAddress::LocalHost, 0);
    const int port = s.serverPort();
    s.close();
    return port;
}

TEST(PgEngine, AFailedConnectionSaysWhyWithoutThePassword)
{
    RK_NEED_SERVER();
    const PgLogin good = pgLogin();
    struct Case {
        const char *what;
        PgLogin login;
        QString database;
        PgEngine::Failure failure;
        int code;
        QString message;
    };
    PgLogin wrongPassword = good;
    wrongPassword.password = QStringLiteral("feil-Passord-91");
    // The unknown role is expected to give the same code and message as the wrong password. It has
    // a password of its own, so the search for leaked text further down looks for a string that
    // belongs to this case alone.
    PgLogin unknownRole = good;
    unknownRole.user = QStringLiteral("ingen_slik_rolle");
    unknownRole.password = QStringLiteral("hemmelig-77");
    PgLogin noListener = good;
    noListener.host = QStringLiteral("127.0.0.1");
    noListener.port = closedPort();
    PgLogin noHost = good;
    // The top-level name "invalid" is reserved and never resolves, so this fails by name lookup on
    // any network; the short timeout bounds the wait.
    noHost.host = QStringLiteral("ingen-slik-vert.invalid");
    noHost.connectTimeoutSeconds = 2;
    const QString at = good.host + ':' + QString::number(good.port);
    const Case cases[] = {
        {"wrong password", wrongPassword, adminDatabase(), PgEngine::Failure::LoginRefused, 4099,
         "Databaseserveren " + at + " godtar ikke brukernavnet eller passordet"},
        {"unknown role", unknownRole, adminDatabase(), PgEngine::Failure::LoginRefused, 4099,
         "Databaseserveren " + at + " godtar ikke brukernavnet eller passordet"},
        {"nothing listening", noListener, adminDatabase(), PgEngine::Failure::Unreachable, 4098,
         "Finner ikke databaseserveren 127.0.0.1:" + QString::number(noListener.port)},
        {"unknown host", noHost, adminDatabase(), PgEngine::Failure::Unreachable, 4098,
         "Finner ikke databaseserveren ingen-slik-vert.invalid:" + QString::number(good.port)},
        {"missing database", good, QStringLiteral("finnes_ikke_her"), PgEngine::Failure::DatabaseMissing, 4101,
         "Databasen finnes ikke"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh engine, so a failure or message left by the case before cannot
        // satisfy the checks.
        PgEngine e;
        EXPECT_FALSE(e.open(c.login, c.database));
        EXPECT_FALSE(e.isOpen());
        EXPECT_EQ(e.failure(), c.failure);
        EXPECT_EQ(e.lastError().code, c.code);
        EXPECT_EQ(e.lastError().message, c.message);
        EXPECT_FALSE(e.lastError().detail.isEmpty()) << "the server's own words for the log";
        // Every string contains the empty string, so for a server that lets the good login in
        // without a password these two checks would fail with nothing leaked.
        if (!c.login.password.isEmpty()) {
            EXPECT_FALSE(e.lastError().message.contains(c.login.password));
            EXPECT_FALSE(e.lastError().detail.contains(c.login.password));
        }
    }
    // And the right login gets in.
    PgEngine e;
    ASSERT_TRUE(e.open(good, adminDatabase())) << e.lastError().message.toStdString();
    EXPECT_EQ(e.failure(), PgEngine::Failure::None);
    EXPECT_EQ(e.databaseName(), adminDatabase());
}

// Every field type through a real table: stored by one connection, read by another.
class FieldTypes : public testing::TestWithParam<Backend> {};

TEST_P(FieldTypes, EveryTypeComesBackAsStored)
{
    // Two connections are opened so that what the reader sees must have passed through the
    // database and not through anything the writer still holds.
    Database db(GetParam());
    std::unique_ptr<DbEngine> a, b;
    RK_CONNECT_OR_SKIP(db, a);
    RK_CONNECT_OR_SKIP(db, b);
    TableDef def;
    def.component = QStringLiteral("AlleTable");
    def.tableName = QStringLiteral("Alle typer");
    struct Col {
        const char *name;
        FieldType type;
        int size;
        QVariant value;
    };
    // The picture holds each byte value from 0 to 255 once, so a zero byte or a byte that is not
    // valid text must survive storage.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    // The values sit where a conversion is likely to go wrong: the ends of the 16-bit and 32-bit
    // ranges, 0.1, which has no exact binary form, milliseconds, midnight on a leap day, and a
    // text with quotes, a question mark and "$1" that must not be taken for SQL or a placeholder.
    // The memo is 7 characters repeated 500 times, 3500 in all. The invalid QVariant in "tom"
    // stands for null.
    const QList<Col> cols{
        {"tekst", FieldType::String, 40, QStringLiteral("Blåbær's \"?\" $1 -- ; æøå")},
        {"liten", FieldType::SmallInt, 0, -32768},
        {"heltall", FieldType::Integer, 0, 2147483647},
        {"ord", FieldType::Word, 0, 65535},
        {"nummer", FieldType::AutoInc, 0, 7},
        {"flyt", FieldType::Float, 0, 0.1},
        {"stor", FieldType::Float, 0, -1.25e300},
        {"belop", FieldType::Currency, 0, 1234567.89},
        {"ja", FieldType::Boolean, 0, true},
        {"nei", FieldType::Boolean, 0, false},
        {"tid1", FieldType::DateTime, 0, QDateTime(QDate(2011, 12, 31), QTime(23, 59, 58, 500))},
        {"tid2", FieldType::DateTime, 0, QDateTime(QDate(1999, 1, 2), QTime(3, 4, 5, 7))},
        {"tid3", FieldType::DateTime, 0, QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"dag", FieldType::Date, 0, QDate(2020, 2, 29)},
        {"klokke", FieldType::Time, 0, QTime(7, 30, 15, 20)},
        {"notat", FieldType::Memo, 0, QString(QStringLiteral("linje\r\n")).repeated(500)},
        {"bilde", FieldType::Graphic, 0, bytes},
        {"tom", FieldType::String, 10, QVariant()},
    };
    for (const Col &c : cols) {
        FieldDef f;
        f.name = QString::fromLatin1(c.name);
        f.type = c.type;
        f.size = c.size;
        def.fields << f;
    }
    Table writer(def);
    writer.SetEngine(a.get());
    ASSERT_TRUE(writer.Open()) << writer.LastError().message.toStdString();
    ASSERT_TRUE(writer.Append());
    // The AutoInc column is given 7 here, and the reader expects 7 back, so a value set by the
    // caller must win over a generated one.
    for (const Col &c : cols)
        ASSERT_TRUE(writer.FieldByName(c.name)->SetValue(c.value)) << c.name;
    ASSERT_TRUE(writer.Post()) << writer.LastError().message.toStdString() << writer.LastError().detail.toStdString();

    Table reader(def);
    reader.SetEngine(b.get());
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.RecordCount(), 1);
    for (const Col &c : cols) {
        SCOPED_TRACE(c.name);
        const QVariant got = reader.FieldByName(c.name)->Value();
        // Null gets its own check because a null and an empty text both turn into "" under
        // toString(), so the comparison below could not tell them apart.
        if (!c.value.isValid()) {
            EXPECT_TRUE(got.isNull());
            continue;
        }
        // Comparing as text allows the two variants to hold different types for the same value.
        // Numbers with a fraction are compared once more as doubles, where a lost last digit would
        // show.
        EXPECT_EQ(got.toString(), c.value.toString());
        if (c.type == FieldType::Float || c.type == FieldType::Currency) {
            EXPECT_EQ(got.toDouble(), c.value.toDouble()) << "exactly, not nearly";
        }
    }

    // Filters compare in the column's type: a day against a date-time, a time, a boolean.
    for (const auto &[filter, rows] : std::initializer_list<std::pair<const char *, int>>{
             {"tid1='31.12.2011'", 1}, {"tid1<'31.12.2011'", 0}, {"tid2<='02.01.1999'", 1},
             {"dag='29.02.2020'", 1}, {"klokke>'07:30:00'", 1}, {"ja=TRUE AND nei=FALSE", 1},
             {"flyt>0.09 AND flyt<0.11", 1}, {"heltall=2147483647", 1}, {"liten<-32767.5", 1},
             {"tekst='Blåbær''s \"?\" $1 -- ; æøå'", 1}, {"tom=''", 1}, {"tom<>''", 0}}) {
        // In the list above a bare day covers the whole day: tid1 is 23:59:58.500 on 31.12.2011,
        // yet it equals '31.12.2011' and is not less than it. The limit -32767.5 must not be
        // rounded to the column's type, or -32768 could stop being below it. The null in "tom"
        // counts as equal to the empty text, so tom='' finds the row and tom<>'' does not.
        SCOPED_TRACE(filter);
        ASSERT_TRUE(reader.SetFilter(filter)) << reader.LastError().message.toStdString();
        ASSERT_TRUE(reader.SetFiltered(true)) << reader.LastError().detail.toStdString();
        EXPECT_EQ(reader.RecordCount(), rows);
        // The filter is switched off again so that the next text is set on an unfiltered table.
        reader.SetFiltered(false);
    }
}

// Norwegian order on both back ends, capitals first among equal letters; a caseless index
// (the index option) puts upper and lower case together and finds either.
TEST_P(FieldTypes, NorwegianOrderWithAndWithoutRegardToCase)
{
    Database db(GetParam());
    std::unique_ptr<DbEngine> e;
    RK_CONNECT_OR_SKIP(db, e);
    TableDef def;
    def.component = QStringLiteral("NavnTable");
    def.tableName = QStringLiteral("navn");
    FieldDef navn;
    navn.name = QStringLiteral("navn");
    navn.size = 30;
    def.fields << navn;
    Table t(def);
    t.SetEngine(e.get());
    ASSERT_TRUE(t.Open());
    // The names go in unsorted, so the order they come back in can only be the work of the index.
    for (const char *n : {"ærlig", "berg", "Zeta", "Øst", "Berg", "åsen", "Ås", "aker", "Aker", "Ærlig", "Äpple"}) {
        ASSERT_TRUE(t.Append());
        t.FieldByName("navn")->SetAsString(QString::fromUtf8(n));
        ASSERT_TRUE(t.Post());
    }
    // Walks the table from first to last in whatever index is current and returns the names. It
    // uses EXPECT_TRUE because ASSERT_TRUE returns without a value, which a lambda returning a
    // list does not allow.
    auto column = [&t] {
        QStringList out;
        EXPECT_TRUE(t.First());
        while (!t.Eof()) {
            out << t.FieldByName("navn")->AsString();
            t.Next();
        }
        return out;
    };
    ASSERT_TRUE(t.AddIndex("navn", "navn"));
    ASSERT_TRUE(t.SetIndexName("navn"));
    // Æ, Ø and Å follow Z in that order, and Ä sorts as Æ: "Äpple" comes after "Zeta" but before
    // "Ærlig", because p comes before r.
    EXPECT_EQ(column(), (QStringList{"Aker", "aker", "Berg", "berg", "Zeta", "Äpple", "Ærlig", "ærlig", "Øst", "Ås", "åsen"}));

    ASSERT_TRUE(t.AddIndex("navn_ci", "navn", false, false, true));
    ASSERT_TRUE(t.SetIndexName("navn_ci"));
    const QStringList caseless = column();
    ASSERT_EQ(caseless.size(), 11);
    // In a caseless index "Berg" and "berg" are equal and may come in either order, so no fixed
    // list is expected; each of the ten neighbouring pairs is only checked for not being in the
    // wrong order.
    for (int i = 0; i + 1 < caseless.size(); ++i)
        EXPECT_LE(CompareNorwegian(caseless[i], caseless[i + 1], true), 0)
            << caseless[i].toStdString() << " before " << caseless[i + 1].toStdString();
    // Either "Berg" or "berg" is a right answer here, hence the toLower() below. "Øst" occurs only
    // once, so that search can be checked to the letter.
    ASSERT_TRUE(t.FindNearest({QStringLiteral("BERG")}));
    EXPECT_EQ(t.FieldByName("navn")->AsString().toLower(), "berg");
    ASSERT_TRUE(t.FindNearest({QStringLiteral("ØST")}));
    EXPECT_EQ(t.FieldByName("navn")->AsString(), "Øst");
}

// Runs every FieldTypes test once for each back end in all(), with name() supplying the ending of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, FieldTypes, testing::ValuesIn(all()), name);

// Each call gives a separate definition of the same stored table, so two Table objects built from
// it meet in one table on the server.
TableDef smallDef()
{
    TableDef d;
    d.component = QStringLiteral("LagerTable");
    d.tableName = QStringLiteral("lager");
    FieldDef nr;
    nr.name = QStringLiteral("nr");
    nr.type = FieldType::Integer;
    d.fields << nr;
    return d;
}

class PgDesk : public testing::Test {
protected:
    // Both macros return from SetUp when there is no server, and GoogleTest then leaves out the
    // test body, so the tests may use a and b without checking them.
    void SetUp() override
    {
        RK_NEED_SERVER();
        db = std::make_unique<Database>(Backend::PostgreSQL);
        RK_CONNECT_OR_SKIP(*db, a);
        RK_CONNECT_OR_SKIP(*db, b);
    }
    // The cast is unchecked. It holds because SetUp makes the database with Backend::PostgreSQL;
    // an engine of another kind must not be passed in.
    PgEngine &pg(std::unique_ptr<DbEngine> &e) { return static_cast<PgEngine &>(*e); }

    // Members are destroyed in reverse order, so both engines go before the Database they were
    // connected to.
    std::unique_ptr<Database> db;
    std::unique_ptr<DbEngine> a, b;
};

TEST_F(PgDesk, AnExclusiveTableIsRefusedToTheOtherDeskUntilLetGo)
{
    Table first(smallDef()), second(smallDef());
    first.SetEngine(a.get());
    second.SetEngine(b.get());
    // Exclusive use is asked for before Open(), since it is the opening that takes the table or is
    // refused.
    first.SetExclusive(true);
    second.SetExclusive(true);
    ASSERT_TRUE(first.Open()) << first.LastError().message.toStdString() << first.LastError().detail.toStdString();
    EXPECT_FALSE(second.Open());
    EXPECT_EQ(second.LastError().code, DbErrorCode::SharingViolation);
    EXPECT_FALSE(second.Active());
    // The same desk may hold it twice (another window on the same table).
    Table again(smallDef());
    again.SetEngine(a.get());
    again.SetExclusive(true);
    ASSERT_TRUE(again.Open());
    // Holds are counted per desk: the desk has two here, and this gives up one. The other desk
    // gets in only when first.Close() brings the count to zero.
    again.Close();
    EXPECT_FALSE(second.Open()) << "closing one of two still leaves the desk holding it";
    first.Close();
    ASSERT_TRUE(second.Open()) << second.LastError().message.toStdString();
    // A desk that goes away lets go of it too.
    b->close();
    ASSERT_TRUE(first.Open()) << first.LastError().message.toStdString();
}

TEST_F(PgDesk, AUnitTheServerThrewAwayIsNotReportedAsStored)
{
    Table t(smallDef());
    t.SetEngine(a.get());
    ASSERT_TRUE(t.Open());
    const QString table = a->dialect().quote("lager");
    ASSERT_TRUE(a->begin());
    ASSERT_TRUE(a->exec("INSERT INTO " + table + " (" + a->dialect().quote("nr") + ") VALUES (?)", {1}));
    // Text in an integer column makes the statement fail, and PostgreSQL then marks the whole
    // transaction as aborted. A COMMIT sent after that is answered with a rollback and not with an
    // error, so commit() has to look at what the server did, not just at whether the command went
    // through.
    EXPECT_FALSE(a->exec("INSERT INTO " + table + " (" + a->dialect().quote("nr") + ") VALUES (?)",
                         {QStringLiteral("ikke et tall")}));
    EXPECT_EQ(a->lastError().code, DbErrorCode::DataError);
    EXPECT_FALSE(a->commit()) << "the server rolled the unit back";
    QVariant n;
    // The count is read over the other connection, which sees only committed rows. Zero means that
    // the valid row with 1 went down together with the bad one.
    ASSERT_TRUE(b->queryValue("SELECT COUNT(*) FROM " + table, {}, n));
    EXPECT_EQ(n.toLongLong(), 0);
    // The connection goes on working.
    ASSERT_TRUE(a->exec("INSERT INTO " + table + " (" + a->dialect().quote("nr") + ") VALUES (?)", {2}));
    ASSERT_TRUE(b->queryValue("SELECT COUNT(*) FROM " + table, {}, n));
    EXPECT_EQ(n.toLongLong(), 1);
    // Rows touched are counted, also by a write that returns them.
    qint64 touched = -1;
    ASSERT_TRUE(a->exec("UPDATE " + table + " SET " + a->dialect().quote("nr") + " = 3", {}, &touched));
    EXPECT_EQ(touched, 1);
    // With RETURNING the server answers a DELETE with rows, as for a query, and the count must
    // still be filled in.
    ASSERT_TRUE(a->exec("DELETE FROM " + table + " RETURNING " + a->dialect().quote("nr"), {}, &touched));
    EXPECT_EQ(touched, 1);
    // The table is empty by now: a statement that touches nothing succeeds and sets the count to
    // 0, not leaving the 1 from before.
    ASSERT_TRUE(a->exec("DELETE FROM " + table, {}, &touched));
    EXPECT_EQ(touched, 0);
}

TEST_F(PgDesk, StoppingARowStreamEarlyAndADroppedConnection)
{
    // Only the rows asked for are handed over, and the connection is usable at once after.
    int seen = 0;
    // The callback returns true for rows 1 and 2 and false for row 3, which ends the reading.
    // Stopping this way counts as success, so query() still returns true with nearly two million
    // rows unread.
    ASSERT_TRUE(a->query("SELECT g FROM generate_series(1, 2000000) g", {}, [&](const QVariantList &r) {
        EXPECT_EQ(r.value(0).toLongLong(), ++seen);
        return seen < 3;
    }));
    EXPECT_EQ(seen, 3);
    QVariant v;
    ASSERT_TRUE(a->queryValue("SELECT 40 + ?", {2}, v));
    EXPECT_EQ(v.toLongLong(), 42);

    // The server ends the desk's connection: the next statement fails and says so, the one
    // after it runs on a new connection.
    QVariant pid;
    ASSERT_TRUE(a->queryValue("SELECT pg_backend_pid()", {}, pid));
    // The server's function returns true when the signal was sent. Its parameter is an integer,
    // hence the cast on the placeholder.
    ASSERT_TRUE(b->queryValue("SELECT pg_terminate_backend(?::int)", {pid}, v));
    ASSERT_TRUE(v.toBool());
    EXPECT_FALSE(a->queryValue("SELECT 1", {}, v));
    EXPECT_EQ(a->lastError().code, DbErrorCode::SessionFailed);
    EXPECT_EQ(a->lastError().message, "Forbindelsen til databaseserveren er brutt");
    ASSERT_TRUE(a->queryValue("SELECT 40 + ?", {2}, v)) << a->lastError().message.toStdString();
    EXPECT_EQ(v.toLongLong(), 42);
    QVariant pid2;
    ASSERT_TRUE(a->queryValue("SELECT pg_backend_pid()", {}, pid2));
    // A different server process number proves that the statements now run in a new session, not
    // in the old one revived.
    EXPECT_NE(pid2, pid);
}

// Seq scans of a table counted by the server, as the desk's own connection sees them.
qint64 seqScans(DbEngine &e, const QString &table)
{
    // Statistics reach the shared counters when a unit of work ends; make the next one count.
    e.exec("SELECT pg_stat_force_next_flush()");
    // The flush asked for above happens when a statement's transaction ends, so one more statement
    // gives the server that occasion. It must go over the connection that read the pages, because
    // each session reports its own counts.
    e.exec("SELECT 1");
    QVariant v;
    // Drops any statistics the session has already cached, so that the next read gets current
    // numbers.
    e.exec("SELECT pg_stat_clear_snapshot()");
    e.queryValue("SELECT seq_scan FROM pg_stat_user_tables WHERE relname = ?", {table}, v);
    return v.toLongLong();
}

TEST_F(PgDesk, PagesComeStraightFromAnIndexNeverFromAWholeTableSort)
{
    TableDef def;
    def.component = QStringLiteral("KundeTable");
    def.tableName = QStringLiteral("kunde");
    FieldDef navn, aktiv;
    navn.name = QStringLiteral("navn");
    navn.size = 30;
    aktiv.name = QStringLiteral("aktiv");
    aktiv.type = FieldType::SmallInt;
    def.fields << navn << aktiv;
    IndexDef byName, byNameDown;
    byName.name = QStringLiteral("navn");
    byName.fields = QStringList{QStringLiteral("navn")};
    byNameDown.name = QStringLiteral("navn_synkende");
    byNameDown.fields = QStringList{QStringLiteral("navn")};
    byNameDown.descending = true;
    def.indexes << byName << byNameDown;
    Table t(def);
    t.SetEngine(a.get());
    ASSERT_TRUE(t.Open());
    const SqlDialect &d = a->dialect();
    // Since 7919 and 20000 share no factor, the 20000 numbers are all different and scattered:
    // rows 1, 2 and 3 give 7919, 15838 and 3757. Every fiftieth name is null, 400 in all, so
    // paging has to pass nulls in both directions of the index.
    ASSERT_TRUE(a->exec("INSERT INTO " + d.quote("kunde") + " (" + d.quote("navn") + ", " + d.quote("aktiv")
                        + ") SELECT CASE WHEN g % 50 = 0 THEN NULL ELSE 'Navn ' || (g * 7919 % 20000) END, g % 5 "
                          "FROM generate_series(1, 20000) g"));
    // Gives the planner real row counts; its choice between an index and a scan rests on them.
    ASSERT_TRUE(a->exec("ANALYZE " + d.quote("kunde")));
    t.Close();

    // The baseline is taken after the table is filled and analysed, so only scans made by the
    // paging below can raise the count.
    const qint64 before = seqScans(*a, "kunde");
    for (const char *index : {"", "navn", "navn_synkende"}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(t.SetIndexName(QString::fromLatin1(index)));
        for (const char *filter : {"", "aktiv<4"}) {
            t.Close();
            t.SetFilter(QString::fromLatin1(filter));
            // The empty text turns filtering off, while "aktiv<4" keeps four rows out of five.
            // With three index choices this makes six rounds.
            t.SetFiltered(*filter != 0);
            ASSERT_TRUE(t.Open());
            // Reads pages backwards from the end, then forwards from the start, because each
            // direction needs an index order of its own.
            ASSERT_TRUE(t.Last());
            for (int i = 0; i < 60; ++i)
                ASSERT_TRUE(t.Prior());
            ASSERT_TRUE(t.First());
            EXPECT_EQ(t.MoveBy(150), 150);
            // A search by key needs a chosen index, so the round without one leaves it out.
            if (*index) {
                ASSERT_TRUE(t.FindNearest({QStringLiteral("Navn 5")}));
            }
        }
    }
    EXPECT_EQ(seqScans(*a, "kunde"), before) << "a page read scanned the whole table";
}

TEST_F(PgDesk, ADeskWhoseRoleMayUseButNotCreateTablesWorksOnThem)
{
    // The first desk (the database's owner) has made the tables; another role is given the
    // use of them and nothing more, as an administrator would.
    TableDef def = smallDef();
    IndexDef byNr;
    byNr.name = QStringLiteral("nr");
    byNr.fields = QStringList{QStringLiteral("nr")};
    def.indexes << byNr;
    {
        Table owner(def);
        owner.SetEngine(a.get());
        ASSERT_TRUE(owner.Open()) << owner.LastError().message.toStdString();
    }
    // Roles belong to the whole server and not to one database, so the process number keeps two
    // test runs from colliding.
    const QString role = QStringLiteral("rk_bruker_%1").arg(QCoreApplication::applicationPid());
    const SqlDialect &d = a->dialect();
    ASSERT_TRUE(a->exec("CREATE ROLE " + d.quote(role) + " LOGIN PASSWORD 'bruker-pw-8'"));
    // The destructor also runs when an ASSERT leaves the test early. The role's grants have to go
    // first, since PostgreSQL refuses to drop a role that still holds any. The desk and its table
    // are declared later and so are gone before this runs.
    struct Cleanup {
        DbEngine *admin;
        QString role;
        ~Cleanup()
        {
            admin->exec("DROP OWNED BY " + admin->dialect().quote(role));
            admin->exec("DROP ROLE IF EXISTS " + admin->dialect().quote(role));
        }
    } cleanup{a.get(), role};
    ASSERT_TRUE(a->exec("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + d.quote(role)));
    // Table rights do not cover sequences; without USAGE an insert whose default draws a number
    // from one is refused.
    ASSERT_TRUE(a->exec("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + d.quote(role)));

    PgLogin login = pgLogin();
    login.user = role;
    login.password = QStringLiteral("bruker-pw-8");
    PgEngine desk;
    ASSERT_TRUE(desk.open(login, db->pgDatabase())) << desk.lastError().message.toStdString();
    Table t(def);
    t.SetEngine(&desk);
    ASSERT_TRUE(t.Open()) << t.LastError().message.toStdString() << " " << t.LastError().detail.toStdString();
    ASSERT_TRUE(t.SetIndexName("nr"));
    // Posted out of order, so finding 1 first shows that the index "nr" is in use for this role
    // too.
    for (int nr : {3, 1, 2}) {
        ASSERT_TRUE(t.Append());
        t.FieldByName("nr")->SetAsInteger(nr);
        ASSERT_TRUE(t.Post()) << t.LastError().detail.toStdString();
    }
    ASSERT_TRUE(t.First());
    EXPECT_EQ(t.FieldByName("nr")->AsInteger(), 1);
    EXPECT_EQ(t.RecordCount(), 3);
    t.Close();
    desk.close();
}

TEST_F(PgDesk, DatabasesListedAreThoseTheRoleMayUse)
{
    // A desk role of its own, with one database closed to it.
    const QString role = QStringLiteral("rk_desk_%1").arg(QCoreApplication::applicationPid());
    const QString closed = db->pgDatabase() + QStringLiteral("_lukket");
    const SqlDialect &d = a->dialect();
    ASSERT_TRUE(b->exec("CREATE ROLE " + d.quote(role) + " LOGIN PASSWORD 'desk-pw-3'"));
    ASSERT_TRUE(b->exec("CREATE DATABASE " + d.quote(closed)));
    // PostgreSQL lets PUBLIC connect to a new database by default, so taking that right away is
    // what closes it to the role.
    ASSERT_TRUE(b->exec("REVOKE CONNECT ON DATABASE " + d.quote(closed) + " FROM PUBLIC"));
    struct Cleanup {
        DbEngine *admin;
        QString role, closed;
        // The extra database and the role are not part of the test's own database and would
        // outlive it. FORCE ends any session still connected, which would otherwise block the
        // drop.
        ~Cleanup()
        {
            admin->exec("DROP DATABASE IF EXISTS " + admin->dialect().quote(closed) + " WITH (FORCE)");
            admin->exec("DROP ROLE IF EXISTS " + admin->dialect().quote(role));
        }
    } cleanup{b.get(), role, closed};

    PgLogin login = pgLogin();
    login.user = role;
    login.password = QStringLiteral("desk-pw-3");
    PgEngine desk;
    ASSERT_TRUE(desk.open(login, db->pgDatabase())) << desk.lastError().message.toStdString();
    QStringList names;
    ASSERT_TRUE(desk.databaseNames(names));
    EXPECT_TRUE(names.contains(db->pgDatabase()));
    EXPECT_FALSE(names.contains(closed));
    EXPECT_FALSE(names.contains("template0"));
    // By default any role may connect to template1, so the right to connect is not enough to keep
    // it off the list; templates have to be left out as such.
    EXPECT_FALSE(names.contains("template1"));
    QStringList all;
    ASSERT_TRUE(pg(a).databaseNames(all));
    EXPECT_TRUE(all.contains(closed)) << "a superuser reaches every database";
}

} // namespace
