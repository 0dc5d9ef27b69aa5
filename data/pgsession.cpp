/*
 * Turns a session's login into an open engine, handed over only once its connection stands.
 */
#include "pgsession.h"

#include "pgengine.h"
#include "serversession.h"

std::unique_ptr<DbEngine> OpenPgConnection(const ServerLogin &login, DbError &error)
{
    // Fields not set here keep their defaults: ten seconds to connect, and collations prepared.
    PgLogin l;
    l.host = login.address.host;
    l.port = login.address.port;
    l.user = login.user;
    l.password = login.password;
    auto engine = std::make_unique<PgEngine>();
    if (!engine->open(l, login.database)) {
        // Copied out now, since the engine dies with this return.
        error = engine->lastError();
        return nullptr;
    }
    error.clear();
    return engine;
}

void UsePgEngineForTcpIp()
{
    SetTcpIpEngineFactory(&OpenPgConnection);
}
