/*
 * Turns a database alias into an open engine, an SQLite file or a server database depending on the
 * protocol in effect. SetActive(true) has to succeed before aliases can be listed, added or
 * opened; for a server it tries the login once and keeps nothing of that connection. Connect()
 * then asks Connection() for the engine of a table's alias, which is opened on first use and
 * shared by later callers through m_connections. Failures are left in m_error, which callers read
 * through LastError(). Stopping the session, by call or by the engine's Deactivating signal,
 * closes the shared engines.
 */
#include "serversession.h"

#include "dbengine.h"
#include "pgengine.h"
#include "settings.h"
#include "sqliteengine.h"
#include "table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace {

// Held in a function-local static, so it is built on first use and a factory can be set even
// during static initialisation of another source file. It is empty until then, which Connection()
// tests before calling it.
TcpIpEngineFactory &tcpIpFactory()
{
    static TcpIpEngineFactory factory;
    return factory;
}

const QString kAliasSuffix = QStringLiteral(".ff2");

// Connects to a database of the server as the session's login, to check that the server
// answers and takes the user and password, or to list its databases. The engine words the
// failure from the server's condition code, whatever language the server writes in.
bool pgConnect(const ServerLogin &login, PgEngine &pg, DbError &error)
{
    PgLogin l;
    l.host = login.address.host;
    l.port = login.address.port;
    l.user = login.user;
    l.password = login.password;
    // Starting the session blocks on this connect, so the limit bounds the wait for a silent
    // server. GetAliasNames() may make two such tries in a row.
    l.connectTimeoutSeconds = 5;
    l.prepareCollations = false;
    if (pg.open(l, login.database)) {
        // GetAliasNames() passes m_error to both of its tries, so a second try that succeeds has
        // to wipe the reason the first one left.
        error.clear();
        return true;
    }
    error = pg.lastError();
    return false;
}

} // namespace

bool ParseServerAddress(const QString &text, ServerAddress &address)
{
    // Filled in a local and copied out only at the end, so a false return leaves the caller's
    // address untouched.
    ServerAddress a;
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    QString rest = at < 0 ? text : text.mid(at + 1);
    a.name = at < 0 ? text : text.left(at);
    // The last colon is the one before the port: "main@host:5433" gives host "host" and port 5433,
    // and "[::1]:5433" gives "::1" and 5433 once the brackets are cut off below. A bare "::1" has
    // two colons and no bracket, so it stays whole and keeps the default port.
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    // One colon is a port; more are an IPv6 address, which takes a port only in brackets.
    if (colon >= 0 && (rest.count(QLatin1Char(':')) == 1 || rest.startsWith(QLatin1Char('[')))) {
        bool ok = false;
        const int port = rest.mid(colon + 1).toInt(&ok);
        // An empty tail, as in "main@host:", also fails here, because toInt() reports it as no
        // number.
        if (!ok || port < 1 || port > 65535)
            return false;
        a.port = port;
        rest = rest.left(colon);
    }
    if (rest.startsWith(QLatin1Char('[')) && rest.endsWith(QLatin1Char(']')))
        rest = rest.mid(1, rest.size() - 2);
    a.host = rest.trimmed();
    if (a.host.isEmpty())
        return false;
    address = a;
    return true;
}

void SetTcpIpEngineFactory(TcpIpEngineFactory factory)
{
    tcpIpFactory() = std::move(factory);
}

ServerSession::ServerSession(CommsEngine *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    // With this session as the context object, the connection ends with the session, so the lambda
    // cannot run on a destroyed one.
    connect(m_engine, &CommsEngine::Deactivating, this, [this] { SetActive(false); });
}

ServerSession::~ServerSession()
{
    CloseConnections();
}

QString ServerSession::AliasFolder() const
{
    return m_aliasFolder.isEmpty() ? varnholtpath(QStringLiteral("data\\ff2")) : m_aliasFolder;
}

bool ServerSession::fail(int code, const QString &message, const QString &detail)
{
    // Cleared first so that no field of an earlier failure survives beside the new code and
    // message.
    m_error.clear();
    m_error.code = code;
    m_error.message = message;
    m_error.detail = detail;
    return false;
}

bool ServerSession::serverLogin(ServerLogin &login, const QString &database)
{
    if (!ParseServerAddress(m_engine->ServerName(), login.address))
        return fail(DbErrorCode::SessionFailed,
                    QStringLiteral("Ugyldig navn på databaseserver: ") + m_engine->ServerName());
    login.database = database;
    // Roles are named like unquoted SQL names, in lower case; the program's user names are
    // upper case.
    login.user = m_engine->UserName().toLower();
    login.password = m_password;
    return true;
}

bool ServerSession::SetActive(bool on)
{
    m_error.clear();
    if (!on) {
        CloseConnections();
        m_active = false;
        return true;
    }
    // A second start succeeds at once, without trying the folder or the login again; a changed
    // password is tested only after a stop.
    if (m_active)
        return true;
    if (!m_engine->Active())
        return fail(DbErrorCode::SessionFailed, QStringLiteral("Databasemotoren er ikke aktiv"));
    switch (m_engine->EffectiveProtocol()) {
    case EngineProtocol::SingleUser: {
        const QString folder = AliasFolder();
        if (!QFileInfo(folder).isDir()) {
            if (!QDir().mkpath(folder))
                return fail(DbErrorCode::SessionFailed, QStringLiteral("Kan ikke lage mappen ") + folder);
            // Only a folder made here gets owner-only rights; one that already existed keeps its
            // own.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        break;
    }
    case EngineProtocol::TcpIp: {
        ServerLogin login;
        if (!serverLogin(login, QStringLiteral("postgres")))
            return false;
        PgEngine pg;
        // A local error, so that a missing maintenance database, which counts as success here,
        // leaves nothing in LastError().
        DbError e;
        // The maintenance database may be gone; the server has then still taken the login.
        if (!pgConnect(login, pg, e) && e.code != DbErrorCode::DatabaseMissing) {
            m_error = e;
            return false;
        }
        break;
    }
    default:
        return fail(DbErrorCode::ServerNotFound, QStringLiteral("Protokollen kan ikke brukes"));
    }
    m_active = true;
    return true;
}

QString ServerSession::aliasFile(const QString &alias)
{
    const QDir dir(AliasFolder());
    // The folder is searched rather than the path built, because the file system may tell upper
    // from lower case while aliases do not: "DEMO" finds "demo.ff2". If two files differ only in
    // case, the first in name order is taken.
    const QStringList files = dir.entryList({QStringLiteral("*") + kAliasSuffix}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        if (f.chopped(kAliasSuffix.size()).compare(alias, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return QString();
}

bool ServerSession::GetAliasNames(QStringList &names)
{
    names.clear();
    if (!m_active)
        return fail(DbErrorCode::SessionFailed, QStringLiteral("Sesjonen er ikke startet"));
    if (m_engine->EffectiveProtocol() == EngineProtocol::SingleUser) {
        const QStringList files =
            QDir(AliasFolder()).entryList({QStringLiteral("*") + kAliasSuffix}, QDir::Files, QDir::Name);
        for (const QString &f : files)
            names << f.chopped(kAliasSuffix.size());
        return true;
    }
    ServerLogin login;
    if (!serverLogin(login, QStringLiteral("postgres")))
        return false;
    PgEngine pg;
    if (!pgConnect(login, pg, m_error)) {
        // Without the maintenance database, ask the one the user works in.
        login.database = ReadNetAlias();
        if (!pgConnect(login, pg, m_error))
            return false;
    }
    if (!pg.databaseNames(names))
        return fail(DbErrorCode::SessionFailed, QStringLiteral("Kan ikke lese databasene på serveren"),
                    pg.lastError().message);
    return true;
}

bool ServerSession::IsAlias(const QString &alias)
{
    QStringList names;
    // False also when the list cannot be read, so it does not prove that the alias is absent. The
    // list is fetched anew on each call, which for a server means a new login.
    if (alias.isEmpty() || !GetAliasNames(names))
        return false;
    for (const QString &n : names)
        if (n.compare(alias, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ServerSession::AddAlias(const QString &alias, const QString &folder)
{
    if (!m_active)
        return fail(DbErrorCode::SessionFailed, QStringLiteral("Sesjonen er ikke startet"));
    // The code stays None for this refusal and for a bad name, so callers must go by the returned
    // false and not by the code.
    if (m_engine->EffectiveProtocol() != EngineProtocol::SingleUser)
        return fail(DbErrorCode::None, QStringLiteral("Nye databaser lages på databaseserveren"));
    // The alias names a file: no folder parts, nothing that climbs out of the folder.
    if (alias.isEmpty() || alias.contains(QLatin1Char('/')) || alias.contains(QLatin1Char('\\'))
        || alias.startsWith(QLatin1Char('.')))
        return fail(DbErrorCode::None, QStringLiteral("Ugyldig navn på database: ") + alias);
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return fail(DbErrorCode::AccessDenied, QStringLiteral("Kan ikke lage mappen ") + folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    SqliteEngine db;
    // The file goes into the folder given by the caller. GetAliasNames() and Connection() look in
    // AliasFolder(), so the alias turns up there only when the two are the same folder.
    if (!db.open(QDir(folder).filePath(alias + kAliasSuffix), true)) {
        m_error = db.lastError();
        return false;
    }
    db.close();
    return true;
}

DbEngine *ServerSession::Connection(const QString &alias)
{
    m_error.clear();
    if (!m_active) {
        fail(DbErrorCode::SessionFailed, QStringLiteral("Sesjonen er ikke startet"));
        return nullptr;
    }
    // The upper-cased key lets "Demo" and "DEMO" share one connection.
    const QString key = alias.toUpper();
    if (const auto it = m_connections.constFind(key); it != m_connections.constEnd())
        return it->get();
    std::unique_ptr<DbEngine> engine;
    if (m_engine->EffectiveProtocol() == EngineProtocol::SingleUser) {
        const QString file = aliasFile(alias);
        if (file.isEmpty() || alias.contains(QLatin1Char('/'))) {
            fail(DbErrorCode::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), alias);
            return nullptr;
        }
        auto sqlite = std::make_unique<SqliteEngine>();
        if (!sqlite->open(file, false)) {
            m_error = sqlite->lastError();
            return nullptr;
        }
        engine = std::move(sqlite);
    } else {
        ServerLogin login;
        if (!serverLogin(login, alias))
            return nullptr;
        if (!tcpIpFactory()) {
            fail(DbErrorCode::CannotOpenTable, QStringLiteral("Databaseserveren kan ikke brukes i denne utgaven"));
            return nullptr;
        }
        engine = tcpIpFactory()(login, m_error);
        if (!engine) {
            // A factory may return null without giving a code; one is filled in so that
            // LastError() does not read as no error, and any message it gave is kept.
            if (m_error.code == DbErrorCode::None)
                m_error.code = DbErrorCode::CannotOpenTable;
            return nullptr;
        }
    }
    // Taken before the move empties the unique_ptr. The hash owns the engine, so the returned
    // pointer is valid only until CloseConnections().
    DbEngine *raw = engine.get();
    m_connections.insert(key, std::shared_ptr<DbEngine>(std::move(engine)));
    return raw;
}

bool ServerSession::Connect(Table &table)
{
    DbEngine *engine = Connection(table.DatabaseName());
    if (!engine)
        return false;
    // A table already on this engine is left as it is, open or not. Otherwise it is closed before
    // its engine is changed.
    if (table.Engine() != engine) {
        if (table.Active())
            table.Close();
        table.SetEngine(engine);
    }
    return true;
}

void ServerSession::CloseConnections()
{
    // Closed explicitly before the hash lets go of them; after the clear, engine pointers handed
    // out earlier must not be used.
    for (const auto &c : std::as_const(m_connections))
        c->close();
    m_connections.clear();
}
