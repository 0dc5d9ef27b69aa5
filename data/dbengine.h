#pragma once
// A connection to one database (one alias) of a back end. The table cursor talks to the
// database only through this interface and builds its SQL through the connection's
// dialect; SQLite ("Single User") and PostgreSQL ("TCP/IP") each implement it.
//
// Statements use '?' placeholders and bound values only. Operations return false on
// failure and leave lastError() with a code the error window knows.
#include "dberror.h"
#include "dbrow.h"
#include "sqldialect.h"
#include "tabledef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

class DbEngine {
public:
    explicit DbEngine(const SqlDialect &dialect) : m_dialect(dialect) {}
    virtual ~DbEngine() = default;
    DbEngine(const DbEngine &) = delete;
    DbEngine &operator=(const DbEngine &) = delete;

    // The engine's own SQL and values; the only place the engines differ in what they write.
    const SqlDialect &dialect() const { return m_dialect; }
    const DbError &lastError() const { return m_error; }
    void clearError() { m_error.clear(); }

    virtual bool isOpen() const = 0;
    // The database may be read but not changed here (a file or folder this user may not write).
    virtual bool isReadOnly() const { return false; }
    virtual void close() = 0;
    // The alias (database name) this connection serves, for messages and the log.
    virtual QString databaseName() const = 0;
    // The engine's product name and version as support needs it ("SQLite 3.40.1",
    // "PostgreSQL 15.5"); empty when it cannot be told.
    virtual QString versionText() const { return QString(); }

    // Runs one statement; changes (when given) receives the number of rows it touched.
    virtual bool exec(const QString &sql, const QVariantList &params = {}, qint64 *changes = nullptr) = 0;
    // Runs a query and hands each row to row(); row() returns false to stop early. Rows are
    // streamed, never collected, so a whole table can pass through in constant memory.
    // Every row handed over is counted in rowsRead().
    virtual bool query(const QString &sql, const QVariantList &params,
                       const std::function<bool(const QVariantList &row)> &row) = 0;

    // The same for a long read (a whole table): each row is read in place instead of being
    // made into values. row() must not run statements on this connection meanwhile (a
    // server's connection is busy with the rows). Counted in rowsRead().
    virtual bool scan(const QString &sql, const QVariantList &params,
                      const std::function<bool(const DbRow &row)> &row);

    // Rows this connection has handed to callers so far: what the cursor really reads.
    qint64 rowsRead() const { return m_rowsRead; }

    // While set, a statement that takes a while asks check now and then and, when it says
    // so, stops and fails with interrupted() true: Esc in a progress window reaching into a
    // single long step (an index being built). Cleared with an empty function.
    virtual void setInterruptCheck(std::function<bool()> check);
    // The last statement that failed was stopped by the interrupt check.
    bool interrupted() const { return m_interrupted; }

    // Nested calls join the outermost transaction; only the outermost commit writes.
    bool begin();
    bool commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // Convenience on top of query().
    bool queryRows(const QString &sql, const QVariantList &params, QList<QVariantList> &rows);
    bool queryValue(const QString &sql, const QVariantList &params, QVariant &value);

    // Schema.
    virtual bool tableExists(const QString &table) = 0;
    virtual bool columnNames(const QString &table, QStringList &names) = 0;

    // Creates the table from its layout when it is missing, adds columns the layout has and
    // the table lacks, and creates the layout's indexes that do not exist yet. Internal
    // columns for row identity and version are added; calculated fields are not stored.
    bool ensureTable(const TableDef &def);

    // Indexes by the names the program gives them ("Navn", "id", "Nummer"), kept in an
    // index catalogue beside the physical index, so that every back end lists them alike.
    bool indexes(const QString &table, QList<IndexDef> &out);
    // One index by name. Looked up in what this connection read last; only a name it does
    // not know sends it to the index catalogue again (another desk may have added it).
    bool findIndex(const QString &table, const QString &name, IndexDef &out, bool &found);
    // Whether an index leads with the field, in what this connection read last (only a
    // table it has not read yet sends it to the index catalogue).
    bool indexLeadsWith(const QString &table, const QString &field, bool &found);
    bool addIndex(const QString &table, const TableDef &def, const IndexDef &index);
    // The layout's indexes that ensureTable leaves to a one-off build on a table that exists
    // (IndexDef::buildLater) and that are not there yet.
    bool missingLaterIndexes(const TableDef &def, QList<IndexDef> &missing);
    // Builds them, one index per step of its own transaction, so that a stop between steps
    // keeps what is built and the next call goes on from there; progress(done, total) runs
    // before each step and now and then while an index is built, and returns false to stop
    // (the error is then "Avbrutt"; an index stopped halfway is not kept). Also drops
    // the second unique index older tables carry on an auto-increment number the layout
    // keeps unique itself.
    bool buildLaterIndexes(const TableDef &def, const std::function<bool(int done, int total)> &progress = {});
    bool dropIndex(const QString &table, const QString &name);

    // Exclusive use of a table by this connection, as long as it keeps it; false (32) while
    // another connection has it. Back ends that serve one desk only always grant it.
    virtual bool lockExclusive(const QString &table);
    virtual void unlockExclusive(const QString &table);

    // Inside a transaction: waits until no other desk is changing the database's schema and
    // keeps them waiting until the transaction ends, so that desks creating the same tables
    // at the same moment do it one after the other.
    virtual bool lockSchema();

    // Index names count to 31 characters and compare without regard to case.
    static QString normalIndexName(const QString &name);

protected:
    void setError(int code, const QString &message, const QString &detail = QString());
    virtual bool beginTransaction() = 0;
    virtual bool commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
    QString physicalIndexName(const QString &table, const QString &name) const;
    // The unique index a new table gets on an auto-increment number.
    QString autoIncIndexName(const QString &table, const QString &field) const;
    static bool layoutKeepsUnique(const TableDef &def, const FieldDef &f);
    bool ensureIndexCatalog();

    DbError m_error;
    qint64 m_rowsRead = 0;
    std::function<bool()> m_interrupt;
    bool m_interrupted = false;

private:
    const SqlDialect &m_dialect;
    int m_depth = 0;
    bool m_failed = false;
    bool m_catalogReady = false;
    QHash<QString, QList<IndexDef>> m_indexCache;
};
