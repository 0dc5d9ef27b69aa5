#pragma once
// The "TCP/IP" back end: one PostgreSQL database per alias, through libpq. The login's user
// name and password are the database role's and are checked by the server; the password is
// kept only for the life of the connection and never appears in a message.
//
// Statements are prepared once per text and parameter types and run with bound values only.
// Text keys sort in Norwegian order through the ICU collations the engine makes sure of on
// every database it opens. Server errors become the error window's codes.
#include "dbengine.h"

#include <QHash>
#include <QStringList>

struct pg_conn;

// Where to reach a server and as whom.
struct PgLogin {
    QString host;
    int port = 5432;
    QString user;
    QString password;
    int connectTimeoutSeconds = 10;
    // Off for a connection that only checks the login or lists the databases: it leaves the
    // database it lands in as it is.
    bool prepareCollations = true;
};

class PgEngine : public DbEngine {
public:
    // Why a connection could not be made, for the caller to word its report.
    enum class Failure { None, Unreachable, LoginRefused, DatabaseMissing, Other };

    PgEngine();
    ~PgEngine() override;

    // Connects to one database. lastError() on failure: 4098 when the server cannot be
    // reached, 4099 when it refuses the user name or password (or anything else at login),
    // 4101 when the server has no such database; failure() says which.
    bool open(const PgLogin &login, const QString &database);
    bool isOpen() const override { return m_conn != nullptr; }
    void close() override;
    QString databaseName() const override { return m_database; }
    QString versionText() const override;
    Failure failure() const { return m_failure; }

    bool exec(const QString &sql, const QVariantList &params = {}, qint64 *changes = nullptr) override;
    bool query(const QString &sql, const QVariantList &params,
               const std::function<bool(const QVariantList &row)> &row) override;

    bool tableExists(const QString &table) override;
    bool columnNames(const QString &table, QStringList &names) override;

    // Session-level advisory lock per table name: a second desk asking for the same table
    // exclusively is refused with 32 until the first lets go or disconnects.
    bool lockExclusive(const QString &table) override;
    void unlockExclusive(const QString &table) override;
    // A transaction-level advisory lock of the database: released by the commit or rollback.
    bool lockSchema() override;

    // The databases on this server that the logged-in role may connect to, by name.
    bool databaseNames(QStringList &names);

    // The raw handle, for the benchmark's reference statements.
    pg_conn *handle() const { return m_conn; }

protected:
    bool beginTransaction() override;
    bool commitTransaction() override;
    void rollbackTransaction() override;

private:
    struct Statement;
    bool run(const QString &sql, const QVariantList &params, const std::function<bool(const QVariantList &)> *row,
             qint64 *changes, QString *commandStatus = nullptr);
    bool ensureUsable();
    bool ensureCollations();
    void dropStatements();

    pg_conn *m_conn = nullptr;
    QString m_database;
    PgLogin m_login;
    Failure m_failure = Failure::None;
    QHash<QString, QByteArray> m_statements;   // SQL text + parameter types -> prepared name
    quint64 m_nextStatement = 0;
};
