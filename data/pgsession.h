#pragma once
// Puts the PostgreSQL engine behind the session's "TCP/IP" connections. Call once at start,
// before the session opens its first TCP/IP alias.
#include "dberror.h"

#include <memory>

class DbEngine;
struct ServerLogin;

// Registers OpenPgConnection as the session's TCP/IP engine factory.
void UsePgEngineForTcpIp();

// Opens one database of a TCP/IP login. On failure null, with error saying whether the server
// could not be reached (4098), refused the user name or password (4099) or has no such
// database (4101); the server's own words are in error.detail, never the password.
std::unique_ptr<DbEngine> OpenPgConnection(const ServerLogin &login, DbError &error);
