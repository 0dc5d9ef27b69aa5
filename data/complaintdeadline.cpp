/*
 * Keeps a complaint's deadline as a row in a side table of its own, and tells which deadlines are
 * passed or near. Set is the full path: it refuses a bad date, creates the tables, then reads the
 * old value, stores the new one and records the change in the history as one transaction. Write,
 * Remove and Read are its single steps and open no transaction themselves. Read and Reminders take
 * missing side tables as no deadlines, not as an error.
 */
#include "complaintdeadline.h"

#include "complainthistory.h"
#include "complaintsidetables.h"
#include "complaintstatus.h"
#include "dbengine.h"
#include "sqldialect.h"
#include "transaction.h"

#include <QDateTime>

namespace {
const QString kTable = QStringLiteral("rk_frist");
// Serves both the refusal text and OverdueFilter, so a change of format here also changes the
// filter.
QString dayText(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }
} // namespace

QDate ComplaintDeadline::DefaultFor(const QDate &reported)
{
    return reported.isValid() ? reported.addDays(DeadlineDaysSetting()) : QDate();
}

QString ComplaintDeadline::Refusal(const QDate &deadline, const QDate &reported)
{
    // The day of the report itself is accepted: reported 10.03, a deadline of 10.03 passes and
    // 09.03 is refused. If either date is missing there is nothing to compare, and clearing a
    // deadline is never refused.
    if (deadline.isValid() && reported.isValid() && deadline < reported)
        return QStringLiteral("Fristen %1 er før avviket ble meldt (%2). Velg en frist fra %2 og senere.")
            .arg(dayText(deadline), dayText(reported));
    return QString();
}

bool ComplaintDeadline::Write(DbEngine &db, int complaint, const QDate &deadline)
{
    const SqlDialect &d = db.dialect();
    qint64 changes = 0;
    if (!db.exec(QStringLiteral("UPDATE %1 SET frist = ? WHERE id = ?").arg(d.quote(kTable)), {d.toDb(deadline), complaint},
                 &changes))
        return false;
    // The count decides between update and insert: zero means that the complaint has no row yet.
    if (changes > 0)
        return true;
    return db.exec(QStringLiteral("INSERT INTO %1 (id, frist) VALUES (?, ?)").arg(d.quote(kTable)),
                   {complaint, d.toDb(deadline)});
}

bool ComplaintDeadline::Remove(DbEngine &db, int complaint)
{
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(db.dialect().quote(kTable)), {complaint});
}

bool ComplaintDeadline::Read(DbEngine &db, int complaint, QDate &deadline)
{
    // Cleared first, so that no early return leaves the caller with an older date.
    deadline = QDate();
    if (!ComplaintSideTablesExist(db))
        return true;
    QVariant v;
    if (!db.queryValue(QStringLiteral("SELECT frist FROM %1 WHERE id = ?").arg(db.dialect().quote(kTable)), {complaint}, v))
        return false;
    deadline = db.dialect().fromDb(v, FieldType::Date).toDate();
    return true;
}

bool ComplaintDeadline::Set(DbEngine &db, int complaint, const QDate &deadline, const QDate &reported,
                            const QString &user, QString *why)
{
    const QString refusal = Refusal(deadline, reported);
    if (!refusal.isEmpty()) {
        if (why)
            *why = refusal;
        return false;
    }
    // Takes the connection's last error at the moment of the call, so it must run before any other
    // statement on db.
    auto dbFailure = [&] {
        if (why)
            *why = QStringLiteral("Kan ikke lagre fristen: ") + db.lastError().message;
        return false;
    };
    // Must come before the write: Read copes with missing tables, but Write does not.
    if (!EnsureComplaintSideTables(db))
        return dbFailure();
    Transaction unit(db);
    QDate old;
    if (!unit.begun() || !Read(db, complaint, old))
        return dbFailure();
    // Two invalid dates are equal, so clearing a deadline that was not set also ends here, with no
    // write and no history entry.
    if (old == deadline)
        return true;
    // An invalid date means no deadline, which is stored as the absence of a row.
    const bool stored = deadline.isValid() ? Write(db, complaint, deadline) : Remove(db, complaint);
    // The order matters: history is written only after the deadline is stored, and the commit
    // comes last, so a failure in either step never reaches it.
    if (!stored
        || !ComplaintHistory::RecordChange(db, complaint, QStringLiteral("frist"), ComplaintHistory::ValueText(old),
                                           ComplaintHistory::ValueText(deadline), user, QDateTime::currentDateTime())
        || !unit.commit())
        return dbFailure();
    return true;
}

// The same rule as Overdue, as filter text; the two must change together.
QString ComplaintDeadline::OverdueFilter(const QDate &today)
{
    return QStringLiteral("aktiv<%1 AND frist<'%2'").arg(ComplaintStatus::Ferdigstilt).arg(dayText(today));
}

bool ComplaintDeadline::Overdue(int status, const QDate &deadline, const QDate &today)
{
    // Strictly before today: a deadline of 10.03 is overdue from 11.03.
    return status < ComplaintStatus::Ferdigstilt && deadline.isValid() && deadline < today;
}

// Reminders binds handler, status limit and last day in this order and reads the columns by
// position, so both must follow a change here.
QString ComplaintDeadline::ReminderStatement(const SqlDialect &d)
{
    // From the handler's open complaints to their deadlines, not the other way: nearly every
    // deadline of an old register has passed, while one handler has few open complaints.
    // CROSS JOIN keeps SQLite to that order; PostgreSQL plans it as any join. The handler is
    // compared in the collation of the index led by saksbehandler, so that index finds the
    // handler's open complaints at once; that collation tells texts apart exactly as plain
    // comparison does (it orders them differently, but equals only what is equal).
    return QStringLiteral("SELECT r.id, r.varseldato, f.frist, r.kunde, r.aktiv FROM %1 r CROSS JOIN %2 f "
                          "WHERE f.id = r.id AND r.%3%4 = ? AND r.aktiv < ? AND f.frist <= ? "
                          "ORDER BY f.frist, r.id")
        .arg(d.quote(QStringLiteral("reklamasjon")), d.quote(kTable), d.quote(QStringLiteral("saksbehandler")),
             d.collate(false));
}

bool ComplaintDeadline::Reminders(DbEngine &db, const QString &caseHandler, const QDate &today,
                                  QList<DeadlineReminder> &out)
{
    out.clear();
    if (!ComplaintSideTablesExist(db))
        return true;
    const SqlDialect &d = db.dialect();
    // Passed deadlines are included, as is the one exactly ReminderDays ahead.
    return db.query(ReminderStatement(d), {d.toDb(caseHandler), ComplaintStatus::Ferdigstilt, d.toDb(today.addDays(ReminderDays))},
                    [&](const QVariantList &r) {
                        DeadlineReminder m;
                        m.complaint = r.value(0).toInt();
                        m.reported = d.fromDb(r.value(1), FieldType::DateTime).toDateTime().date();
                        m.deadline = d.fromDb(r.value(2), FieldType::Date).toDate();
                        m.customer = d.fromDb(r.value(3), FieldType::String).toString();
                        m.status = r.value(4).toInt();
                        out << m;
                        return true;
                    });
}
