#include "pgengine.h"

#include "pgdialect.h"
#include "transaction.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Type numbers of the server's built-in types (pg_type), fixed since forever.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;
constexpr Oid kTime = 1083;
constexpr Oid kTimestamp = 1114;

// Our ICU collations: Norwegian letters after Z, capitals before small letters where the
// letters are the same (the order the single-user engine gives), and one that ignores case.
struct CollationDef {
    const char *name;
    const char *definition;
};
constexpr CollationDef kCollations[] = {
    {"rk_nb", "(provider = icu, locale = 'nb-NO-u-kf-upper')"},
    {"rk_nb_ci", "(provider = icu, locale = 'nb-NO-u-ks-level1', deterministic = false)"},
};

// Completes the server's date-time text to the millisecond form the dialect reads.
QString withMilliseconds(const char *s, int len, int fractionAt)
{
    QString t = QString::fromLatin1(s, len);
    if (t.size() < fractionAt)
        return t;
    if (t.size() == fractionAt)
        return t + QStringLiteral(".000");
    if (t.at(fractionAt) != QLatin1Char('.'))
        return t;
    const int digits = int(t.size()) - fractionAt - 1;
    if (digits < 3)
        t += QString(3 - digits, QLatin1Char('0'));
    else if (digits > 3)
        t.truncate(fractionAt + 4);
    return t;
}

QVariant fromText(const char *s, int len, Oid type)
{
    switch (type) {
    case kBool:
        return QVariant(len > 0 && s[0] == 't');
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(qlonglong(std::strtoll(s, nullptr, 10)));
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QVariant(std::strtod(s, nullptr));
    case kBytea:
        if (len >= 2 && s[0] == '\\' && s[1] == 'x')
            return QVariant(QByteArray::fromHex(QByteArray::fromRawData(s + 2, len - 2)));
        return QVariant(QByteArray(s, len));
    case kTimestamp:
        return QVariant(withMilliseconds(s, len, 19)); // yyyy-MM-dd HH:mm:ss
    case kTime:
        return QVariant(withMilliseconds(s, len, 8));  // HH:mm:ss
    default:
        return QVariant(QString::fromUtf8(s, len));
    }
}

// The server's condition codes in the error window's terms.
int mapState(const QByteArray &state)
{
    if (state == "23505")
        return DbErrorCode::KeyViolation;
    if (state == "23502")
        return DbErrorCode::FieldRequired;
    if (state == "23503")
        return DbErrorCode::MasterRecordMissing;
    if (state == "40P01" || state == "55P03" || state == "40001" || state == "55006")
        return DbErrorCode::LockViolation;
    if (state == "42501")
        return DbErrorCode::AccessDenied;
    if (state == "53100")
        return DbErrorCode::DiskFull;
    if (state == "53200")
        return DbErrorCode::OutOfMemory;
    if (state.startsWith("22"))
        return DbErrorCode::DataError;
    if (state.startsWith("58"))
        return DbErrorCode::WriteFault;
    if (state == "3D000")
        return DbErrorCode::DatabaseMissing;
    if (state == "42P01")
        return DbErrorCode::CannotOpenTable;
    return DbErrorCode::None;
}

// Statements that are run once and need no plan kept.
bool isOneOff(const QString &sql)
{
    static const QRegularExpression head(QStringLiteral("^\\s*(CREATE|ALTER|DROP|BEGIN|COMMIT|ROLLBACK|SET|DO)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return head.match(sql).hasMatch();
}

qlonglong lockKey(const QString &table)
{
    const QByteArray h = QCryptographicHash::hash(table.toLower().toUtf8(), QCryptographicHash::Sha1);
    quint32 low = 0;
    for (int i = 0; i < 4; ++i)
        low = (low << 8) | quint8(h[i]);
    // High half: a tag of our own, so the program's locks never meet another program's.
    return qlonglong((quint64(0x524B4C4BU) << 32) | low);
}

} // namespace

PgEngine::PgEngine() : DbEngine(PgDialect::instance()) {}

PgEngine::~PgEngine()
{
    close();
}

void PgEngine::close()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_statements.clear();
    m_login.password.clear();
}

bool PgEngine::open(const PgLogin &login, const QString &database)
{
    close();
    clearError();
    m_failure = Failure::None;
    const QString where = login.host + QLatin1Char(':') + QString::number(login.port);
    if (login.host.trimmed().isEmpty()) {
        m_failure = Failure::Unreachable;
        setError(DbErrorCode::ServerNotFound, QStringLiteral("Databaseserveren mangler adresse"));
        return false;
    }
    if (database.isEmpty()) {
        m_failure = Failure::DatabaseMissing;
        setError(DbErrorCode::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), database);
        return false;
    }
    // Keywords and values go to libpq separately: no text of the login is ever parsed as
    // part of a connection string.
    const QByteArray host = login.host.toUtf8();
    const QByteArray port = QByteArray::number(login.port);
    const QByteArray db = database.toUtf8();
    const QByteArray user = login.user.toUtf8();
    const QByteArray password = login.password.toUtf8();
    const QByteArray timeout = QByteArray::number(qMax(1, login.connectTimeoutSeconds));
    std::vector<const char *> keys{"host", "port", "dbname", "connect_timeout", "application_name",
                                   "client_encoding", "options"};
    std::vector<const char *> values{host.constData(), port.constData(), db.constData(), timeout.constData(),
                                     "Reklamasjon", "UTF8",
                                     // Each execution planned for its values: a count of the records
                                     // before a key near the start reads a short range of the
                                     // primary key, where one plan for every key reads the whole
                                     // filter's index.
                                     "-c DateStyle=ISO,YMD -c extra_float_digits=3 -c bytea_output=hex "
                                     "-c plan_cache_mode=force_custom_plan"};
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(user.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);

    PGconn *conn = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!conn) {
        m_failure = Failure::Other;
        setError(DbErrorCode::OutOfMemory, QStringLiteral("Ikke nok internminne"));
        return false;
    }
    // The verbose form carries the server's condition code, which tells a refused login
    // from a missing database whatever language the server writes in.
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    QDeadlineTimer deadline((qMax(1, login.connectTimeoutSeconds) + 5) * 1000);
    PostgresPollingStatusType st = PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
        pollfd p{PQsocket(conn), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int left = int(qMax<qint64>(0, deadline.remainingTime()));
        const int n = ::poll(&p, 1, left);
        if (n == 0) {
            st = PGRES_POLLING_FAILED;
            break;
        }
        if (n < 0 && errno == EINTR)
            continue;
        st = PQconnectPoll(conn);
    }
    if (st == PGRES_POLLING_OK && PQstatus(conn) == CONNECTION_OK) {
        PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
        // The server's notices ("already exists, skipping") are not for the user's terminal.
        PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
        m_conn = conn;
        m_database = database;
        m_login = login;
        if (login.prepareCollations)
            ensureCollations();
        clearError();
        return true;
    }

    const QString text = QString::fromUtf8(PQerrorMessage(conn));
    // "... failed: FATAL:  28P01: password authentication failed ...": the severity, then the code.
    static const QRegularExpression stateRx(
        QStringLiteral("\\b[A-Z]+:\\s+((?=[0-9A-Z]*[0-9])[0-9A-Z]{5}):\\s*([^\\n]*)"));
    const QRegularExpressionMatch m = stateRx.match(text);
    QString detail = m.hasMatch() ? m.captured(2).trimmed() : text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (detail.isEmpty())
        detail = QStringLiteral("ingen svar innen %1 sekunder").arg(qMax(1, login.connectTimeoutSeconds));
    const QString state = m.hasMatch() ? m.captured(1) : QString();
    const bool needsPassword = PQconnectionNeedsPassword(conn);
    PQfinish(conn);
    if (state == QLatin1String("28P01") || state == QLatin1String("28000") || needsPassword) {
        m_failure = Failure::LoginRefused;
        setError(DbErrorCode::SessionFailed,
                 QStringLiteral("Databaseserveren %1 godtar ikke brukernavnet eller passordet").arg(where), detail);
    } else if (state == QLatin1String("3D000")) {
        m_failure = Failure::DatabaseMissing;
        setError(DbErrorCode::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), database);
    } else if (state.isEmpty()) {
        m_failure = Failure::Unreachable;
        setError(DbErrorCode::ServerNotFound, QStringLiteral("Finner ikke databaseserveren %1").arg(where), detail);
    } else {
        m_failure = Failure::Other;
        setError(DbErrorCode::SessionFailed, QStringLiteral("Databaseserveren %1 avviser tilkoblingen").arg(where),
                 detail);
    }
    return false;
}

bool PgEngine::ensureCollations()
{
    // Begun at the first collation that is missing.
    std::optional<Transaction> unit;
    for (const CollationDef &c : kCollations) {
        QVariant found;
        if (!queryValue(QStringLiteral("SELECT to_regcollation(?::text)::text"), {QString::fromLatin1(c.name)}, found))
            return false;
        if (!found.isNull())
            continue;
        // Another desk may be making it at the same moment: wait for it under the schema lock
        // and look again. This role may also not be allowed to make it; then the table that
        // needs it reports that it cannot be opened.
        if (!unit) {
            unit.emplace(*this);
            if (!unit->begun() || !lockSchema())
                return false;
        }
        if (!exec(QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 %2")
                      .arg(QString::fromLatin1(c.name), QString::fromLatin1(c.definition))))
            return false;
    }
    return !unit || unit->commit();
}

void PgEngine::dropStatements()
{
    if (m_statements.isEmpty())
        return;
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
    m_statements.clear();
}

bool PgEngine::ensureUsable()
{
    if (!m_conn) {
        setError(DbErrorCode::DatabaseMissing, QStringLiteral("Databasen er ikke åpen"));
        return false;
    }
    if (PQstatus(m_conn) == CONNECTION_OK)
        return true;
    // A dropped connection is made again between units of work, never inside one.
    if (!inTransaction()) {
        PQreset(m_conn);
        m_statements.clear();
        if (PQstatus(m_conn) == CONNECTION_OK)
            return true;
    }
    setError(DbErrorCode::SessionFailed, QStringLiteral("Forbindelsen til databaseserveren er brutt"),
             QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    return false;
}

bool PgEngine::run(const QString &sql, const QVariantList &params,
                   const std::function<bool(const QVariantList &)> *row, qint64 *changes, QString *commandStatus)
{
    if (!ensureUsable())
        return false;
    const int n = int(params.size());
    std::vector<QByteArray> data(static_cast<size_t>(n));
    std::vector<const char *> values(size_t(n), nullptr);
    std::vector<int> lengths(size_t(n), 0);
    std::vector<int> formats(size_t(n), 0);
    std::vector<Oid> types(size_t(n), 0);
    QByteArray signature;
    signature.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QVariant v = dialect().toDb(params[i]);
        const size_t k = size_t(i);
        if (!v.isValid() || v.isNull()) {
            signature += 'u';
            continue;
        }
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            data[k] = QByteArray::number(v.toLongLong());
            types[k] = kInt8;
            signature += 'i';
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            data[k] = std::isnan(d) ? QByteArray("NaN")
                      : std::isinf(d) ? QByteArray(d < 0 ? "-Infinity" : "Infinity")
                                      : QByteArray::number(d, 'g', 17);
            types[k] = kFloat8;
            signature += 'd';
            break;
        }
        case QMetaType::QByteArray:
            data[k] = v.toByteArray();
            types[k] = kBytea;
            formats[k] = 1;
            lengths[k] = int(data[k].size());
            signature += 'b';
            break;
        default:
            // Text (and dates as text) goes untyped: the server reads it as the type of the
            // column it meets.
            data[k] = v.toString().toUtf8();
            signature += 'u';
            break;
        }
        values[k] = data[k].constData();
    }

    const QByteArray text = dialect().placeholders(sql).toUtf8();
    int sent = 0;
    if (isOneOff(sql)) {
        sent = PQsendQueryParams(m_conn, text.constData(), n, types.data(), values.data(), lengths.data(),
                                 formats.data(), 0);
    } else {
        const QString key = sql + QChar(0) + QString::fromLatin1(signature);
        auto it = m_statements.constFind(key);
        QByteArray name;
        if (it != m_statements.constEnd()) {
            name = it.value();
        } else {
            if (m_statements.size() >= 400)
                dropStatements();
            name = "rk" + QByteArray::number(++m_nextStatement);
            PGresult *prep = PQprepare(m_conn, name.constData(), text.constData(), n, types.data());
            const bool ok = PQresultStatus(prep) == PGRES_COMMAND_OK;
            if (!ok) {
                const QByteArray state = PQresultErrorField(prep, PG_DIAG_SQLSTATE);
                const int code = mapState(state);
                setError(code, QStringLiteral("Feil i spørring"),
                         QString::fromUtf8(PQresultErrorField(prep, PG_DIAG_MESSAGE_PRIMARY)));
                PQclear(prep);
                if (PQstatus(m_conn) != CONNECTION_OK)
                    setError(DbErrorCode::SessionFailed, QStringLiteral("Forbindelsen til databaseserveren er brutt"),
                             QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
                return false;
            }
            PQclear(prep);
            m_statements.insert(key, name);
        }
        sent = PQsendQueryPrepared(m_conn, name.constData(), n, values.data(), lengths.data(), formats.data(), 0);
    }
    if (!sent) {
        setError(DbErrorCode::SessionFailed, QStringLiteral("Forbindelsen til databaseserveren er brutt"),
                 QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        return false;
    }
    // A read of a few rows comes in one answer; anything else is streamed row by row, so a
    // whole table passes through in constant memory.
    const bool streaming = row && !sql.contains(QLatin1String(" LIMIT "));
    if (streaming)
        PQsetSingleRowMode(m_conn);

    bool ok = true;
    bool stopped = false;
    bool cancelled = false;
    bool interrupted = false;
    if (m_interrupt) {
        // The answer is waited for here, asking the interrupt check every 20 ms; a stop
        // asks the server to cancel the statement, which then ends in an error.
        while (PQisBusy(m_conn)) {
            pollfd p{PQsocket(m_conn), POLLIN, 0};
            ::poll(&p, 1, 20);
            if (!PQconsumeInput(m_conn))
                break;
            if (PQisBusy(m_conn) && m_interrupt()) {
                if (PGcancel *cancel = PQgetCancel(m_conn)) {
                    char buf[256];
                    PQcancel(cancel, buf, sizeof buf);
                    PQfreeCancel(cancel);
                }
                interrupted = true;
                break;
            }
        }
    }
    qint64 unwanted = 0;
    QVariantList rowValues;
    std::vector<Oid> colTypes;
    while (PGresult *res = PQgetResult(m_conn)) {
        const ExecStatusType st = PQresultStatus(res);
        if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
            const int cols = PQnfields(res);
            if (colTypes.size() != size_t(cols)) {
                colTypes.resize(size_t(cols));
                for (int c = 0; c < cols; ++c)
                    colTypes[size_t(c)] = PQftype(res, c);
            }
            const int rows = PQntuples(res);
            if (changes && st == PGRES_TUPLES_OK)
                *changes = std::strtoll(PQcmdTuples(res), nullptr, 10); // a write with RETURNING
            for (int r = 0; r < rows && !stopped && row; ++r) {
                rowValues.clear();
                for (int c = 0; c < cols; ++c) {
                    if (PQgetisnull(res, r, c))
                        rowValues.append(QVariant());
                    else
                        rowValues.append(fromText(PQgetvalue(res, r, c), PQgetlength(res, r, c), colTypes[size_t(c)]));
                }
                ++m_rowsRead;
                if (!(*row)(rowValues))
                    stopped = true;
            }
            if (stopped && streaming && !cancelled && (unwanted += rows) > 2000) {
                // The rest is not wanted and there is a lot of it: ask the server to stop
                // sending it (a cancel costs a connection of its own, so not for a few rows).
                if (PGcancel *cancel = PQgetCancel(m_conn)) {
                    char buf[256];
                    PQcancel(cancel, buf, sizeof buf);
                    PQfreeCancel(cancel);
                }
                cancelled = true;
            }
        } else if (st == PGRES_COMMAND_OK) {
            if (changes)
                *changes = std::strtoll(PQcmdTuples(res), nullptr, 10);
            if (commandStatus)
                *commandStatus = QString::fromLatin1(PQcmdStatus(res));
        } else if (st != PGRES_EMPTY_QUERY && ok && !cancelled) {
            ok = false;
            const QByteArray state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            const int code = mapState(state);
            QString detail = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
            const QString more = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL));
            if (!more.isEmpty())
                detail += QStringLiteral(" (") + more + QLatin1Char(')');
            QString message;
            switch (code) {
            case DbErrorCode::KeyViolation: message = QStringLiteral("Key violation"); break;
            case DbErrorCode::FieldRequired: message = QStringLiteral("Field value required"); break;
            case DbErrorCode::LockViolation: message = QStringLiteral("Databasen er låst av en annen bruker"); break;
            default:
                message = row ? QStringLiteral("Feil under lesing fra databasen")
                              : QStringLiteral("Feil under skriving til databasen");
                break;
            }
            setError(code, message, detail);
        }
        PQclear(res);
    }
    // A statement that ended before the cancel reached the server stands.
    if (interrupted && !ok)
        m_interrupted = true;
    if (PQstatus(m_conn) != CONNECTION_OK) {
        setError(DbErrorCode::SessionFailed, QStringLiteral("Forbindelsen til databaseserveren er brutt"),
                 QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        return false;
    }
    return ok;
}

bool PgEngine::exec(const QString &sql, const QVariantList &params, qint64 *changes)
{
    return run(sql, params, nullptr, changes);
}

bool PgEngine::query(const QString &sql, const QVariantList &params,
                     const std::function<bool(const QVariantList &row)> &row)
{
    return run(sql, params, &row, nullptr);
}

bool PgEngine::tableExists(const QString &table)
{
    QVariant v;
    if (!queryValue(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_class c "
                                   "JOIN pg_catalog.pg_namespace s ON s.oid = c.relnamespace "
                                   "WHERE c.relname = ? AND c.relkind IN ('r', 'p') "
                                   "AND s.nspname = ANY (current_schemas(false))"),
                    {table}, v))
        return false;
    return v.toLongLong() > 0;
}

bool PgEngine::columnNames(const QString &table, QStringList &names)
{
    names.clear();
    return query(QStringLiteral("SELECT attname FROM pg_catalog.pg_attribute "
                                "WHERE attrelid = to_regclass(?::text) AND attnum > 0 AND NOT attisdropped "
                                "ORDER BY attnum"),
                 {dialect().quote(table)}, [&names](const QVariantList &r) {
                     names << r.value(0).toString();
                     return true;
                 });
}

bool PgEngine::lockExclusive(const QString &table)
{
    QVariant got;
    if (!queryValue(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {lockKey(table)}, got))
        return false;
    if (!got.toBool()) {
        setError(DbErrorCode::SharingViolation, QStringLiteral("Tabellen er i bruk av en annen bruker"), table);
        return false;
    }
    return true;
}

void PgEngine::unlockExclusive(const QString &table)
{
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    const DbError keep = m_error;
    QVariant ignored;
    queryValue(QStringLiteral("SELECT pg_advisory_unlock(?)"), {lockKey(table)}, ignored);
    m_error = keep;
}

bool PgEngine::lockSchema()
{
    if (!inTransaction()) {
        setError(0, QStringLiteral("Endring av tabellene trenger en transaksjon"));
        return false;
    }
    // No table is named with a line break, so this key never meets a table's exclusive lock.
    QVariant ignored;
    return queryValue(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {lockKey(QStringLiteral("\nschema"))}, ignored);
}

bool PgEngine::databaseNames(QStringList &names)
{
    names.clear();
    // The privilege is asked by oid: a database another desk drops while the list is read
    // then gives NULL and is left out, where its name would fail the whole list.
    return query(QStringLiteral("SELECT datname::text FROM pg_catalog.pg_database "
                                "WHERE datallowconn AND NOT datistemplate "
                                "AND has_database_privilege(oid, 'CONNECT') ORDER BY datname"),
                 {}, [&names](const QVariantList &r) {
                     names << r.value(0).toString();
                     return true;
                 });
}

bool PgEngine::beginTransaction()
{
    return exec(QStringLiteral("BEGIN"));
}

bool PgEngine::commitTransaction()
{
    QString status;
    if (!run(QStringLiteral("COMMIT"), {}, nullptr, nullptr, &status))
        return false;
    // The server answers a commit of a failed unit with a rollback and no error.
    if (status == QLatin1String("ROLLBACK")) {
        setError(0, QStringLiteral("Endringene ble ikke lagret"), QStringLiteral("transaksjonen ble rullet tilbake"));
        return false;
    }
    return true;
}

void PgEngine::rollbackTransaction()
{
    exec(QStringLiteral("ROLLBACK"));
}

QString PgEngine::versionText() const
{
    // The server's version as it told it at connection time; no statement is needed.
    if (!m_conn)
        return QString();
    const char *version = PQparameterStatus(m_conn, "server_version");
    return version ? QStringLiteral("PostgreSQL ") + QString::fromUtf8(version) : QString();
}
