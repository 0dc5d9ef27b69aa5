#pragma once
// The "Single User" back end: one SQLite database file per alias, through the sqlite3 C API.
// Prepared statements are kept per SQL text, the Norwegian collations are registered on the
// connection, and SQLite's result codes become the error window's codes.
#include "dbengine.h"

#include <QElapsedTimer>
#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

class SqliteEngine : public DbEngine {
public:
    SqliteEngine();
    ~SqliteEngine() override;

    // Opens the database file. A missing file is created when create is true (readable by
    // its owner only), otherwise the open fails with 4101. A file or folder this user may not
    // write is opened to be read only (isReadOnly()).
    bool open(const QString &path, bool create = true);
    bool isOpen() const override { return m_db != nullptr; }
    void close() override;
    QString databaseName() const override { return m_path; }
    QString versionText() const override;
    QString path() const { return m_path; }
    bool isReadOnly() const override { return m_readOnly; }
    void setInterruptCheck(std::function<bool()> check) override;

    bool exec(const QString &sql, const QVariantList &params = {}, qint64 *changes = nullptr) override;
    bool query(const QString &sql, const QVariantList &params,
               const std::function<bool(const QVariantList &row)> &row) override;
    bool scan(const QString &sql, const QVariantList &params,
              const std::function<bool(const DbRow &row)> &row) override;

    bool tableExists(const QString &table) override;
    bool columnNames(const QString &table, QStringList &names) override;

    // The raw handle, for the benchmark's reference statements.
    sqlite3 *handle() const { return m_db; }
    // Registers the collations the engine's indexes use, and rk_upper, on any connection.
    static void registerCollations(sqlite3 *db);

protected:
    bool beginTransaction() override;
    bool commitTransaction() override;
    void rollbackTransaction() override;

private:
    sqlite3_stmt *prepare(const QString &sql);
    bool bind(sqlite3_stmt *st, const QVariantList &params);
    void setSqliteError(int rc, const QString &what);
    void setUpConnection();
    bool finishOpen();
    bool openReadOnly(const QString &path);

    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    QHash<QString, sqlite3_stmt *> m_statements;
    QElapsedTimer m_interruptAsked;   // when the interrupt check was last asked
    static int askInterrupt(void *engine);
};
