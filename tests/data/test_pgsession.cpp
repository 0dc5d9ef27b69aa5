// The session's "TCP/IP" aliases on the test server, through the PostgreSQL engine: the
// databases the role may reach, one connection per alias handed to the tables, and a table
// on an alias the server does not have.
#include "pgdialect.h"
#include "pgsession.h"
#include "serversession.h"
#include "table.h"
#include "tablebackends.h"

#include <gtest/gtest.h>

using namespace tablebackends;

namespace {

TableDef firmaDef()
{
    TableDef d;
    d.component = QStringLiteral("FirmaTable");
    d.tableName = QStringLiteral("Lever");
    FieldDef navn;
    navn.name = QStringLiteral("Navn");
    navn.size = 30;
    d.fields << navn;
    return d;
}

TEST(PgSession, AliasesAreTheServersDatabasesAndTablesGetTheirConnection)
{
    Database db(Backend::PostgreSQL);
    std::unique_ptr<DbEngine> admin;
    RK_CONNECT_OR_SKIP(db, admin);
    const PgLogin login = pgLogin();

    UsePgEngineForTcpIp();
    CommsEngine engine;
    ASSERT_TRUE(engine.SetServerName(QStringLiteral("ff_server@%1:%2").arg(login.host).arg(login.port)));
    ASSERT_TRUE(engine.SetProtocol(EngineProtocol::TcpIp));
    ASSERT_TRUE(engine.SetUserName(login.user.toUpper()));
    ASSERT_TRUE(engine.SetActive(true));
    ServerSession session(&engine);
    session.SetPassword(login.password);
    ASSERT_TRUE(session.SetActive(true)) << session.LastError().message.toStdString();

    QStringList names;
    ASSERT_TRUE(session.GetAliasNames(names)) << session.LastError().message.toStdString();
    EXPECT_TRUE(names.contains(db.pgDatabase()));
    EXPECT_TRUE(session.IsAlias(db.pgDatabase().toUpper())) << "aliases compare without regard to case";

    // Tables on the same alias share one connection to that database.
    Table a(firmaDef()), b(firmaDef());
    a.SetDatabaseName(db.pgDatabase());
    b.SetDatabaseName(db.pgDatabase());
    ASSERT_TRUE(session.Connect(a)) << session.LastError().message.toStdString();
    ASSERT_TRUE(session.Connect(b));
    EXPECT_EQ(a.Engine(), b.Engine());
    ASSERT_NE(a.Engine(), nullptr);
    EXPECT_EQ(&a.Engine()->dialect(), &PgDialect::instance());
    ASSERT_TRUE(a.Open()) << a.LastError().message.toStdString();
    ASSERT_TRUE(a.Append());
    a.FieldByName("Navn")->SetAsString(QStringLiteral("Sørlandet Båt"));
    ASSERT_TRUE(a.Post());
    // What the session's table stored is in the server's database.
    QVariant stored;
    ASSERT_TRUE(admin->queryValue("SELECT " + admin->dialect().quote("Navn") + " FROM " + admin->dialect().quote("Lever"),
                                  {}, stored));
    EXPECT_EQ(stored.toString(), "Sørlandet Båt");

    // An alias the server does not have: no connection, and the reason is 4101.
    Table lost(firmaDef());
    lost.SetDatabaseName(QStringLiteral("finnes_ikke_her"));
    EXPECT_FALSE(session.Connect(lost));
    EXPECT_EQ(session.LastError().code, DbErrorCode::DatabaseMissing);
    EXPECT_FALSE(session.IsAlias(QStringLiteral("finnes_ikke_her")));

    a.Close();
    session.CloseConnections();
}

TEST(PgSession, OpeningAnAliasSaysWhyItFailed)
{
    if (qEnvironmentVariableIsEmpty("RK_PG_HOST")) {
        if (qgetenv("CI") == "true")
            FAIL() << "PostgreSQL is required under CI";
        GTEST_SKIP() << "RK_PG_HOST is not set";
    }
    const PgLogin good = pgLogin();
    ServerLogin login;
    login.address.host = good.host;
    login.address.port = good.port;
    login.user = good.user;
    login.database = qEnvironmentVariable("RK_PG_DB", QStringLiteral("postgres"));
    login.password = QStringLiteral("galt-passord-5");
    DbError error;
    EXPECT_EQ(OpenPgConnection(login, error), nullptr);
    EXPECT_EQ(error.code, DbErrorCode::SessionFailed);
    EXPECT_TRUE(error.message.contains(QStringLiteral("godtar ikke brukernavnet eller passordet")));
    EXPECT_FALSE(error.detail.contains(login.password));

    login.password = good.password;
    std::unique_ptr<DbEngine> e = OpenPgConnection(login, error);
    ASSERT_NE(e, nullptr) << error.message.toStdString();
    EXPECT_FALSE(error.isError());
    EXPECT_TRUE(e->isOpen());
}

} // namespace
