#pragma once
// The session "VarnholtSession": the databases (aliases) the engine's server offers, and one
// open connection per alias, handed to the tables that use it.
//
// "Single User": every alias is a database file "<alias>.ff2" in the alias folder (the
// program's "data\ff2" folder); adding an alias creates its file, readable by its owner only.
// "TCP/IP": the server text is name@host or name@host:port (5432 when no port is given); the
// aliases are the databases the server lets the user connect to; the user name and password
// are the database role's, checked by the server when the session starts.
#include "commsengine.h"
#include "dberror.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class DbEngine;
class Table;

// Where a TCP/IP server is reached.
struct ServerAddress {
    QString name;   // before the "@"
    QString host;   // after it; the name itself when there is no "@"
    int port = 5432;
};
// False for a text without a host or with a port that is not a number from 1 to 65535.
bool ParseServerAddress(const QString &text, ServerAddress &address);

// What a TCP/IP connection to one database is made from.
struct ServerLogin {
    ServerAddress address;
    QString database;
    QString user;
    QString password;
};
// Opens a TCP/IP connection to one database; on failure null with the reason in error.
using TcpIpEngineFactory = std::function<std::unique_ptr<DbEngine>(const ServerLogin &, DbError &)>;
void SetTcpIpEngineFactory(TcpIpEngineFactory factory);

class ServerSession : public QObject {
    Q_OBJECT
public:
    explicit ServerSession(CommsEngine *engine, QObject *parent = nullptr);
    ~ServerSession() override;

    QString SessionName() const { return QStringLiteral("VarnholtSession"); }
    CommsEngine *Engine() const { return m_engine; }

    // The role's password for "TCP/IP"; kept in memory only.
    void SetPassword(const QString &password) { m_password = password; }

    // The folder of the single-user database files; varnholtpath("data\ff2") unless set.
    QString AliasFolder() const;
    void SetAliasFolder(const QString &folder) { m_aliasFolder = folder; }

    bool Active() const { return m_active; }
    // Starting needs the engine switched on. "Single User": the alias folder must exist or be
    // creatable. "TCP/IP": the server must answer and accept the user and password; the
    // error says which of the two failed.
    bool SetActive(bool on);
    const DbError &LastError() const { return m_error; }

    // The aliases, in the server's order (by name for the single-user folder).
    bool GetAliasNames(QStringList &names);
    // Whether the alias exists (names compare without regard to case).
    bool IsAlias(const QString &alias);
    // "Single User" only: creates the database file of the alias in the folder.
    bool AddAlias(const QString &alias, const QString &folder);

    // The connection of an alias, opened on first use and kept while the session runs.
    // Null with LastError() set when the alias is unknown (4101) or cannot be opened.
    DbEngine *Connection(const QString &alias);
    // Gives the table the connection of its alias; false when there is none.
    bool Connect(Table &table);

    // Lets go of every connection (the tables using them must be closed).
    void CloseConnections();

private:
    bool fail(int code, const QString &message, const QString &detail = QString());
    QString aliasFile(const QString &alias);
    bool serverLogin(ServerLogin &login, const QString &database);

    CommsEngine *m_engine;
    QString m_aliasFolder;
    QString m_password;
    bool m_active = false;
    DbError m_error;
    QHash<QString, std::shared_ptr<DbEngine>> m_connections; // by upper-cased alias
};
