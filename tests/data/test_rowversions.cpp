// Two desks on one database, through the guarded operations: a post over a record the other
// desk changed or deleted since it was read is refused in the error window with the reason,
// the other desk's change stays stored and this desk's change stays on screen to keep or drop.
#include "loglines.h"
#include "log.h"
#include "failurerecorder.h"
#include "settings.h"
#include "table.h"
#include "tablebackends.h"
#include "tableops.h"

#include "cp1252.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tablebackends;

// Stands in the global namespace, where GoogleTest's lookup for a QString argument finds it.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const SeenError &e, std::ostream *os)
{
    *os << '[' << e.heading.toStdString() << " / " << e.second.toStdString() << " / " << e.panel[0].toStdString()
        << " | " << e.panel[1].toStdString() << " | " << e.panel[2].toStdString() << ']';
}

namespace {

TableDef kundeDef()
{
    TableDef d;
    d.component = QStringLiteral("FirmaTable");
    d.tableName = QStringLiteral("Lever");
    FieldDef nr, navn;
    nr.name = QStringLiteral("Nr");
    nr.type = FieldType::Integer;
    navn.name = QStringLiteral("Navn");
    navn.size = 30;
    d.fields << nr << navn;
    return d;
}

// Two desks, each with its own connection and its own Table on the same stored table. The settings
// and the log are shared by the whole suite, while the database and its rows are made anew for
// each test.
class RowVersions : public testing::TestWithParam<Backend> {
protected:
    static void SetUpTestSuite()
    {
        s_dir = testenv::scratchDir().release();
        // Set before SettingsStartup, so that anything looked up under APPDATA from then on lands
        // in the scratch folder and not in the user's own.
        qputenv("APPDATA", (s_dir->path() + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        SetLogSwitch(true);
        LogFileName();
        SetCurrentUserName("OLA");
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        db = std::make_unique<Database>(GetParam());
        RK_CONNECT_OR_SKIP(*db, deskA);
        RK_CONNECT_OR_SKIP(*db, deskB);
        // These switches are program-wide, so they are put back to a known state in case an
        // earlier test changed them.
        SetProgramEnding(false);
        SetOpeningAllTables(false);
        SetSessionHook({});
        a = std::make_unique<Table>(kundeDef());
        b = std::make_unique<Table>(kundeDef());
        a->SetEngine(deskA.get());
        b->SetEngine(deskB.get());
        a->SetDatabaseName("Verkstua");
        b->SetDatabaseName("Verkstua");
        ASSERT_TRUE(a->Open());
        for (int nr : {1, 2}) {
            ASSERT_TRUE(a->Append());
            a->FieldByName("Nr")->SetAsInteger(nr);
            a->FieldByName("Navn")->SetAsString(QStringLiteral("Firma %1").arg(nr));
            ASSERT_TRUE(a->Post());
        }
        ASSERT_TRUE(a->First());
        // B opens only after A has posted both rows, so both desks start on the same first record.
        ASSERT_TRUE(b->Open());
        ASSERT_TRUE(b->First());
        // Removed last, so that the log holds only what the test itself causes.
        QFile::remove(LogFilePath());
    }

    QStringList logged() { return LoggedLines(); }

    // Reads the stored name by plain SQL, past both Table objects and whatever they have on
    // screen. A deleted record gives an empty text.
    QString storedName(int nr)
    {
        QVariant v;
        const SqlDialect &d = deskB->dialect();
        deskB->queryValue("SELECT " + d.quote("Navn") + " FROM " + d.quote("Lever") + " WHERE " + d.quote("Nr") + " = ?",
                          {nr}, v);
        return v.toString();
    }

    static QTemporaryDir *s_dir;
    // The order matters on the way down: the tables are destroyed first, then the engines they
    // use, then the database.
    std::unique_ptr<Database> db;
    std::unique_ptr<DbEngine> deskA, deskB;
    std::unique_ptr<Table> a, b;
};
QTemporaryDir *RowVersions::s_dir = nullptr;

TEST_P(RowVersions, APostOverAnotherDesksChangeIsRefusedWithTheReason)
{
    const struct {
        const char *what;
        bool deleteOnB;
        const char *reason;
    } cases[] = {
        {"changed", false, "Posten er endret av en annen bruker etter at den ble lest"},
        {"deleted", true, "Posten er slettet av en annen bruker"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(LogFilePath());
        // Both desks read afresh, so each round starts with A and B holding the same version of
        // the same record. In the second round that is the record B changed in the first, and now
        // B deletes it.
        ASSERT_TRUE(b->Refresh());
        ASSERT_TRUE(a->Refresh());
        ASSERT_TRUE(a->First());
        ASSERT_TRUE(b->First());
        const int nr = a->FieldByName("Nr")->AsInteger();
        ASSERT_EQ(b->FieldByName("Nr")->AsInteger(), nr);

        // A starts editing before B writes, so the version A holds is out of date when it posts.
        // Were B to write before A's last read, the post would go through.
        ASSERT_TRUE(TableEdit(*a));
        a->FieldByName("Navn")->SetAsString("Fra A");
        if (c.deleteOnB) {
            ASSERT_TRUE(b->Delete());
        } else {
            ASSERT_TRUE(TableEdit(*b));
            b->FieldByName("Navn")->SetAsString("Fra B");
            ASSERT_TRUE(TablePost(*b));
        }

        FailureRecorder watch;
        EXPECT_FALSE(TablePost(*a));
        ASSERT_EQ(watch.errors.size(), 1);
        const QString second = QStringLiteral("Lever: ") + QString::fromUtf8(c.reason);
        EXPECT_EQ(watch.errors[0], (SeenError{"FEIL", "Kan ikke lagre denne posten", second, {"", "8708", ""}}));
        EXPECT_EQ(logged(), (QStringList{"FEIL NR.8708:  ", "FEIL NR.8708: Kan ikke lagre denne posten " + second}));

        // Neither change is lost: B's is stored, A's is still on A's screen.
        EXPECT_EQ(a->State(), TableState::Edit);
        EXPECT_EQ(a->FieldByName("Navn")->AsString(), "Fra A");
        EXPECT_EQ(storedName(nr), c.deleteOnB ? QString() : QStringLiteral("Fra B"));
        // The refused post leaves the table in Edit; cancelling drops A's text so that the next
        // round can begin from Browse.
        ASSERT_TRUE(a->Cancel());
    }
    // Read again, the record can be changed as usual.
    ASSERT_TRUE(a->Refresh());
    // Number 1 was deleted in the second round, so the first record is now number 2, which no one
    // has touched.
    ASSERT_TRUE(a->First());
    ASSERT_TRUE(TableEdit(*a));
    a->FieldByName("Navn")->SetAsString("Fra A igjen");
    FailureRecorder watch;
    EXPECT_TRUE(TablePost(*a));
    EXPECT_TRUE(watch.errors.isEmpty());
    EXPECT_EQ(storedName(a->FieldByName("Nr")->AsInteger()), "Fra A igjen");
}

// Runs the test once for each back end in all(), so the refusal must read the same on them all.
INSTANTIATE_TEST_SUITE_P(Backends, RowVersions, testing::ValuesIn(all()), name);

} // namespace
