#pragma once
// The back ends the dataset tests run on. SQLite always; PostgreSQL from RK_PG_HOST,
// RK_PG_PORT, RK_PG_USER, RK_PG_PASSWORD and RK_PG_DB (exported by scripts/test). Without
// them the PostgreSQL cases are skipped, except under CI=true, where they fail.
#include "dbengine.h"
#include "sqliteengine.h"
#include "testenv.h"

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

// One database per test; connect() gives further connections to the same database.
class Database {
public:
    explicit Database(Backend b) : m_backend(b), m_dir(testenv::scratchDir()) {}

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
        reason = "the PostgreSQL back end is not part of this build yet";
        return nullptr;
    }

    Backend backend() const { return m_backend; }
    QString folder() const { return m_dir->path(); }

private:
    Backend m_backend;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Skips (or, under CI, fails) a PostgreSQL case that has no server.
#define RK_CONNECT_OR_SKIP(db, engine)                                                   \
    do {                                                                                 \
        std::string why_;                                                                \
        engine = (db).connect(why_);                                                     \
        if (!engine) {                                                                   \
            if ((db).backend() == tablebackends::Backend::SQLite)                        \
                FAIL() << why_;                                                          \
            if (qgetenv("CI") == "true" && qEnvironmentVariableIsEmpty("RK_PG_HOST"))     \
                FAIL() << "PostgreSQL is required under CI: " << why_;                   \
            GTEST_SKIP() << why_;                                                        \
        }                                                                                \
    } while (0)

} // namespace tablebackends
