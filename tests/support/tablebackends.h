#pragma once
// The back ends the dataset tests run on. SQLite always; PostgreSQL from RK_PG_HOST,
// RK_PG_PORT, RK_PG_USER, RK_PG_PASSWORD and RK_PG_DB (exported by scripts/test). Without
// them the PostgreSQL cases are skipped, except under CI=true, where they fail.
#include "dbengine.h"
#include "pgengine.h"
#include "sqliteengine.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace tablebackends {

enum class Backend { SQLite, PostgreSQL };

inline std::string name(const testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

inline QList<Backend> all()
{
    return {Backend::SQLite, Backend::PostgreSQL};
}

// The test server's login, from the environment.
inline PgLogin pgLogin()
{
    PgLogin l;
    l.host = qEnvironmentVariable("RK_PG_HOST");
    l.port = qEnvironmentVariableIntValue("RK_PG_PORT");
    if (l.port == 0)
        l.port = 5432;
    l.user = qEnvironmentVariable("RK_PG_USER");
    l.password = qEnvironmentVariable("RK_PG_PASSWORD");
    return l;
}

// One database per test (on PostgreSQL a fresh database of the test server, dropped again
// at the end); connect() gives further connections to the same database.
class Database {
public:
    explicit Database(Backend b) : m_backend(b), m_dir(testenv::scratchDir()) {}
    ~Database()
    {
        if (m_pgName.isEmpty())
            return;
        PgEngine admin;
        if (admin.open(pgLogin(), qEnvironmentVariable("RK_PG_DB", QStringLiteral("postgres"))))
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(admin.dialect().quote(m_pgName)));
    }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Empty reason: a connection was made. Otherwise why there is none.
    std::unique_ptr<DbEngine> connect(std::string &reason)
    {
        if (m_backend == Backend::SQLite) {
            auto e = std::make_unique<SqliteEngine>();
            if (!e->open(m_dir->filePath(QStringLiteral("test.db")))) {
                reason = e->lastError().message.toStdString();
                return nullptr;
            }
            return e;
        }
        if (qEnvironmentVariableIsEmpty("RK_PG_HOST")) {
            reason = "RK_PG_HOST is not set";
            return nullptr;
        }
        if (m_pgName.isEmpty()) {
            static int n = 0;
            const QString name = QStringLiteral("rkt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
            PgEngine admin;
            if (!admin.open(pgLogin(), qEnvironmentVariable("RK_PG_DB", QStringLiteral("postgres")))
                || !admin.exec(QStringLiteral("CREATE DATABASE %1").arg(admin.dialect().quote(name)))) {
                reason = (admin.lastError().message + QStringLiteral(": ") + admin.lastError().detail).toStdString();
                return nullptr;
            }
            m_pgName = name;
        }
        auto e = std::make_unique<PgEngine>();
        if (!e->open(pgLogin(), m_pgName)) {
            reason = (e->lastError().message + QStringLiteral(": ") + e->lastError().detail).toStdString();
            return nullptr;
        }
        return e;
    }

    // The PostgreSQL database of this test, once connect() has made it.
    QString pgDatabase() const { return m_pgName; }

    Backend backend() const { return m_backend; }
    QString folder() const { return m_dir->path(); }

private:
    Backend m_backend;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pgName;
};

// Skips a PostgreSQL case when no test server is set up; under CI, or when a server is set
// up but cannot be used, the case fails.
#define RK_CONNECT_OR_SKIP(db, engine)                                                   \
    do {                                                                                 \
        std::string why_;                                                                \
        engine = (db).connect(why_);                                                     \
        if (!engine) {                                                                   \
            if ((db).backend() == tablebackends::Backend::SQLite)                        \
                FAIL() << why_;                                                          \
            if (qgetenv("CI") == "true")                                                 \
                FAIL() << "PostgreSQL is required under CI: " << why_;                   \
            if (!qEnvironmentVariableIsEmpty("RK_PG_HOST"))                              \
                FAIL() << "PostgreSQL test server: " << why_;                            \
            GTEST_SKIP() << why_;                                                        \
        }                                                                                \
    } while (0)

} // namespace tablebackends
