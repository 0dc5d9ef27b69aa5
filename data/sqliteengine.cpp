#include "sqliteengine.h"

#include "sqlitedialect.h"
#include "norwegiancollation.h"
#include "textcase.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int collateNb(void *, int na, const void *a, int nb, const void *b)
{
    return CompareNorwegianUtf8(static_cast<const char *>(a), na, static_cast<const char *>(b), nb, false);
}

int collateNbCi(void *, int na, const void *a, int nb, const void *b)
{
    return CompareNorwegianUtf8(static_cast<const char *>(a), na, static_cast<const char *>(b), nb, true);
}

// SQLite's result codes in the error window's terms.
int mapCode(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_NOTNULL)
            return DbErrorCode::FieldRequired;
        if (rc == SQLITE_CONSTRAINT_FOREIGNKEY)
            return DbErrorCode::MasterRecordMissing;
        return DbErrorCode::KeyViolation;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbErrorCode::LockViolation;
    case SQLITE_FULL:
        return DbErrorCode::DiskFull;
    case SQLITE_NOMEM:
        return DbErrorCode::OutOfMemory;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbErrorCode::AccessDenied;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return DbErrorCode::DataError;
    case SQLITE_IOERR:
        return DbErrorCode::WriteFault;
    case SQLITE_CANTOPEN:
        return DbErrorCode::DatabaseMissing;
    default:
        return DbErrorCode::None;
    }
}

// A column as query() hands it.
QVariant columnValue(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, c));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                          sqlite3_column_bytes(st, c)));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(st, c);
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(st, c)));
    }
    default:
        return QVariant();
    }
}

class StatementRow : public DbRow {
public:
    explicit StatementRow(sqlite3_stmt *st) : m_st(st), m_columns(sqlite3_column_count(st)) {}
    int columnCount() const override { return m_columns; }
    Kind kind(int column) const override
    {
        switch (sqlite3_column_type(m_st, column)) {
        case SQLITE_NULL: return Kind::Null;
        case SQLITE_INTEGER: return Kind::Integer;
        case SQLITE_FLOAT: return Kind::Float;
        case SQLITE_TEXT: return Kind::Text;
        default: return Kind::Other;
        }
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_st, column); }
    double real(int column) const override { return sqlite3_column_double(m_st, column); }
    QByteArrayView utf8(int column) const override
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_st, column));
        return QByteArrayView(p, sqlite3_column_bytes(m_st, column));
    }
    QVariant value(int column) const override { return columnValue(m_st, column); }

private:
    sqlite3_stmt *m_st;
    int m_columns;
};

} // namespace

SqliteEngine::SqliteEngine() : DbEngine(SqliteDialect::instance()) {}

SqliteEngine::~SqliteEngine()
{
    close();
}

void SqliteEngine::registerCollations(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, "rk_nb", SQLITE_UTF8, nullptr, collateNb, nullptr);
    sqlite3_create_collation_v2(db, "rk_nb_ci", SQLITE_UTF8, nullptr, collateNbCi, nullptr);
    // The searches' upper-casing, which the text index's triggers use on every write.
    RegisterTextFunctions(db);
}

bool SqliteEngine::open(const QString &path, bool create)
{
    close();
    clearError();
    const bool existed = QFileInfo::exists(path);
    if (!existed && !create) {
        setError(DbErrorCode::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), path);
        return false;
    }
    bool madeHere = false;
    if (!existed) {
        // Made here, readable by its owner only from the first moment; SQLite would make it
        // with the default mode and leave it open to everyone until changed. The journal files
        // SQLite makes beside it take the same mode.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            const int err = errno;
            setError(err == EACCES || err == EPERM || err == EROFS ? DbErrorCode::AccessDenied : DbErrorCode::FileNotFound,
                     QStringLiteral("Kan ikke lage databasen"), path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err)));
            return false;
        }
        if (fd >= 0) {
            ::close(fd);
            madeHere = true;
        }
    }
    // A file or folder this user may not write is read as it is, before SQLite's own attempt
    // to write could leave its files beside the database with the database's read-only mode,
    // which would stop the next desk that may write.
    if (existed && (::access(QFile::encodeName(path).constData(), W_OK) != 0
                    || ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) != 0))
        return openReadOnly(path);
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        setError(mapCode(rc) ? mapCode(rc) : DbErrorCode::DatabaseMissing,
                 QStringLiteral("Kan ikke åpne databasen"),
                 db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        if (madeHere)
            QFile::remove(path);
        return false;
    }
    m_db = db;
    m_path = path;
    m_readOnly = false;
    setUpConnection();
    // SQLite opens a file it may not write read-only by itself; in a folder it may not write,
    // it cannot make the files that WAL keeps beside the database and fails.
    const bool readOnlyFile = sqlite3_db_readonly(m_db, "main") == 1;
    const int refusal = m_error.code;
    if (!readOnlyFile && (refusal == 0 || !existed
                          || (refusal != DbErrorCode::DatabaseMissing && refusal != DbErrorCode::AccessDenied)))
        return finishOpen();
    close();
    return openReadOnly(path);
}

void SqliteEngine::setUpConnection()
{
    clearError();
    sqlite3_extended_result_codes(m_db, 1);
    // Another desk's write waits a while instead of failing at once.
    sqlite3_busy_timeout(m_db, 10000);
    registerCollations(m_db);
    if (m_readOnly) {
        // The file is read as it is; nothing of it is changed.
        exec(QStringLiteral("PRAGMA query_only=ON"));
        return;
    }
    // WAL lets readers go on while one connection writes; NORMAL sync is still crash safe in WAL.
    if (exec(QStringLiteral("PRAGMA journal_mode=WAL")) && exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        exec(QStringLiteral("PRAGMA foreign_keys=ON"));
}

bool SqliteEngine::finishOpen()
{
    if (!m_error.isError())
        return true;
    const DbError e = m_error;
    close();
    m_error = e;
    if (m_error.code == 0)
        m_error.code = DbErrorCode::DataError;
    return false;
}

bool SqliteEngine::openReadOnly(const QString &path)
{
    // As a URI, so that SQLite is told to read only; the path's own characters are escaped.
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/");
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    // Without WAL's files beside it nobody has the database open and no write waits to be
    // taken in: the file alone is the whole register, read as a file that does not change,
    // and nothing is made beside it. Otherwise SQLite reads it with the files it finds.
    const QFileInfo wal(path + QStringLiteral("-wal"));
    const QFileInfo shm(path + QStringLiteral("-shm"));
    const bool pendingWal = wal.exists() && wal.size() > 0;
    QList<QByteArray> tries;
    if (!wal.exists() && !shm.exists())
        tries << uri + "?immutable=1";
    tries << uri + "?mode=ro";
    if (!pendingWal && (wal.exists() || shm.exists()))
        tries << uri + "?immutable=1";
    DbError why;
    for (const QByteArray &u : tries) {
        sqlite3 *db = nullptr;
        const int rc = sqlite3_open_v2(u.constData(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            why.code = mapCode(rc) ? mapCode(rc) : DbErrorCode::AccessDenied;
            why.message = QStringLiteral("Kan ikke åpne databasen");
            why.detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(db);
            continue;
        }
        m_db = db;
        m_path = path;
        m_readOnly = true;
        setUpConnection();
        // Opening reads nothing yet: the schema shows whether the file can be read at all.
        QVariant n;
        if (!m_error.isError() && queryValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema"), {}, n))
            return true;
        why = m_error;
        close();
    }
    // The file is there: whatever stops it being read, it is not a missing database.
    m_error = why;
    if (m_error.code == 0 || m_error.code == DbErrorCode::DatabaseMissing)
        m_error.code = DbErrorCode::AccessDenied;
    return false;
}

int SqliteEngine::askInterrupt(void *engine)
{
    // Called every few thousand steps of a statement: the check itself (which may look at a
    // window's keys) is asked at most every 20 ms.
    auto *e = static_cast<SqliteEngine *>(engine);
    if (!e->m_interrupt || (e->m_interruptAsked.isValid() && e->m_interruptAsked.elapsed() < 20))
        return 0;
    e->m_interruptAsked.start();
    if (!e->m_interrupt())
        return 0;
    e->m_interrupted = true;
    return 1;
}

void SqliteEngine::setInterruptCheck(std::function<bool()> check)
{
    DbEngine::setInterruptCheck(std::move(check));
    m_interruptAsked.invalidate();
    if (m_db)
        sqlite3_progress_handler(m_db, m_interrupt ? 4000 : 0, m_interrupt ? &SqliteEngine::askInterrupt : nullptr, this);
}

void SqliteEngine::close()
{
    for (sqlite3_stmt *st : std::as_const(m_statements))
        sqlite3_finalize(st);
    m_statements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_readOnly = false;
}

void SqliteEngine::setSqliteError(int rc, const QString &what)
{
    const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int code = mapCode(sqlite3_extended_errcode(m_db) ? sqlite3_extended_errcode(m_db) : rc);
    QString message;
    switch (code) {
    case DbErrorCode::KeyViolation: message = QStringLiteral("Key violation"); break;
    case DbErrorCode::FieldRequired: message = QStringLiteral("Field value required"); break;
    case DbErrorCode::LockViolation: message = QStringLiteral("Databasen er låst av en annen bruker"); break;
    default: message = what; break;
    }
    setError(code, message, detail);
}

sqlite3_stmt *SqliteEngine::prepare(const QString &sql)
{
    if (!m_db) {
        setError(DbErrorCode::DatabaseMissing, QStringLiteral("Databasen er ikke åpen"));
        return nullptr;
    }
    auto it = m_statements.constFind(sql);
    if (it != m_statements.constEnd())
        return it.value();
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        setSqliteError(rc, QStringLiteral("Feil i spørring"));
        return nullptr;
    }
    // Schema statements are rare and one-off; keep only the repeated ones.
    if (m_statements.size() > 200) {
        for (sqlite3_stmt *old : std::as_const(m_statements))
            sqlite3_finalize(old);
        m_statements.clear();
    }
    m_statements.insert(sql, st);
    return st;
}

bool SqliteEngine::bind(sqlite3_stmt *st, const QVariantList &params)
{
    if (sqlite3_bind_parameter_count(st) != params.size()) {
        setError(0, QStringLiteral("Feil antall verdier til spørringen"));
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant v = dialect().toDb(params[i]);
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(st, i + 1);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(st, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text64(st, i + 1, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setSqliteError(rc, QStringLiteral("Feil verdi til spørringen"));
            return false;
        }
    }
    return true;
}

bool SqliteEngine::exec(const QString &sql, const QVariantList &params, qint64 *changes)
{
    sqlite3_stmt *st = prepare(sql);
    if (!st || !bind(st, params)) {
        if (st) sqlite3_reset(st);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) {
        setSqliteError(rc, QStringLiteral("Feil under skriving til databasen"));
        return false;
    }
    if (changes)
        *changes = sqlite3_changes64(m_db);
    return true;
}

bool SqliteEngine::query(const QString &sql, const QVariantList &params,
                         const std::function<bool(const QVariantList &row)> &row)
{
    sqlite3_stmt *st = prepare(sql);
    if (!st || !bind(st, params)) {
        if (st) sqlite3_reset(st);
        return false;
    }
    const int n = sqlite3_column_count(st);
    QVariantList values;
    values.reserve(n);
    int rc;
    bool more = true;
    while (more && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        values.clear();
        for (int c = 0; c < n; ++c)
            values.append(columnValue(st, c));
        ++m_rowsRead;
        more = row(values);
    }
    if (more && rc != SQLITE_DONE) {
        setSqliteError(rc, QStringLiteral("Feil under lesing fra databasen"));
        sqlite3_reset(st);
        return false;
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return true;
}

bool SqliteEngine::scan(const QString &sql, const QVariantList &params, const std::function<bool(const DbRow &)> &row)
{
    if (!m_db) {
        setError(DbErrorCode::DatabaseMissing, QStringLiteral("Databasen er ikke åpen"));
        return false;
    }
    // A statement of its own, not one of the kept ones: a long read never holds one of those,
    // nor is it finalized under the reader when the kept ones are cleared.
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), 0, &st, nullptr);
    if (rc != SQLITE_OK) {
        setSqliteError(rc, QStringLiteral("Feil i spørring"));
        sqlite3_finalize(st);
        return false;
    }
    if (!bind(st, params)) {
        sqlite3_finalize(st);
        return false;
    }
    const StatementRow current(st);
    bool more = true;
    while (more && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++m_rowsRead;
        more = row(current);
    }
    if (more && rc != SQLITE_DONE) {
        setSqliteError(rc, QStringLiteral("Feil under lesing fra databasen"));
        sqlite3_finalize(st);
        return false;
    }
    sqlite3_finalize(st);
    return true;
}

bool SqliteEngine::tableExists(const QString &table)
{
    QVariant v;
    if (!queryValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                    {table}, v))
        return false;
    return v.toLongLong() > 0;
}

bool SqliteEngine::columnNames(const QString &table, QStringList &names)
{
    names.clear();
    return query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}, [&names](const QVariantList &r) {
        names << r.value(0).toString();
        return true;
    });
}

bool SqliteEngine::beginTransaction()
{
    // IMMEDIATE takes the write lock now, so two desks posting at once queue up instead of
    // one failing halfway with a busy error.
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

bool SqliteEngine::commitTransaction()
{
    return exec(QStringLiteral("COMMIT"));
}

void SqliteEngine::rollbackTransaction()
{
    exec(QStringLiteral("ROLLBACK"));
}

QString SqliteEngine::versionText() const
{
    // The library linked in is the engine: every single-user database runs in it.
    return QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
}
