/*
 * Turns a stored write into history rows and reads them back for one complaint. Record picks the
 * rows by the kind of write, and for an update renders both sides of each field with ValueText and
 * keeps the pairs that differ. Record and RecordChange both end in insertRow, which fixes the
 * column order and the NULL handling. Read sorts by the database's row id, not by the timestamp,
 * so rows written in the same second still have a definite order.
 */
#include "complainthistory.h"

#include "dbengine.h"
#include "sqldialect.h"
#include "tabledef.h"
#include "transaction.h"

#include <QDate>
#include <cmath>

namespace {

const QString kTable = QStringLiteral("rk_historikk");

// A null string is bound as SQL NULL, while an empty but non-null one goes through the dialect's
// conversion. The bound values must stay in the order of the column list.
bool insertRow(DbEngine &db, int complaint, const QString &event, const QString &field, const QString &oldValue,
               const QString &newValue, const QString &user, const QDateTime &when)
{
    const SqlDialect &d = db.dialect();
    const QString sql = QStringLiteral("INSERT INTO %1 (id, hendelse, felt, gammel, ny, bruker, tidspunkt) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?)")
                            .arg(d.quote(kTable));
    auto text = [&](const QString &s) { return s.isNull() ? QVariant() : d.toDb(s); };
    return db.exec(sql, {complaint, event, text(field), text(oldValue), text(newValue), text(user.left(63)),
                         d.toDb(when)});
}

// Gives 0 when the layout has no id field or the row is too short to hold it.
int complaintNumber(const TableDef &def, const QVariantList &values)
{
    const int i = def.fieldIndex(QStringLiteral("id"));
    return i >= 0 ? values.value(i).toInt() : 0;
}

} // namespace

QString ComplaintHistory::ValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        // Midnight counts as no time of day: 5 March 2024 00:00 shows as 05.03.2024, and 14:30 the
        // same day as 05.03.2024 14:30:00.
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::Double: {
        const double v = value.toDouble();
        // Whole numbers below 1e15 fit qint64 and print without an exponent, so 1200.0 becomes
        // 1200. Others get 15 significant digits, which shows the double sum 0.1 + 0.2 as 0.3.
        if (std::floor(v) == v && std::fabs(v) < 1e15)
            return QString::number(qint64(v));
        return QString::number(v, 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nei");
    default:
        return value.toString();
    }
}

bool ComplaintHistory::Record(DbEngine &db, const TableDef &complaints, const RecordWrite &write, const QString &user,
                              const QDateTime &when)
{
    switch (write.kind) {
    case RecordWrite::Kind::Insert:
        return insertRow(db, complaintNumber(complaints, write.after), HistoryEvent::New, QString(), QString(),
                         QString(), user, when);
    case RecordWrite::Kind::Delete:
        return insertRow(db, complaintNumber(complaints, write.before), HistoryEvent::Deleted, QString(), QString(),
                         QString(), user, when);
    case RecordWrite::Kind::Update:
        break;
    }
    const int number = complaintNumber(complaints, write.after);
    // Index i addresses the layout and both value lists, so before and after must follow the
    // layout's field order. Null and empty text compare equal and give no row.
    for (int i = 0; i < complaints.fields.size(); ++i) {
        const FieldDef &f = complaints.fields[i];
        if (f.calculated)
            continue;
        const QString before = ValueText(write.before.value(i));
        const QString after = ValueText(write.after.value(i));
        // Compared as shown: a value stored again unchanged is no change.
        if (before == after)
            continue;
        // Rows inserted before the refusal remain in the caller's unit of work, so the caller must
        // not commit after a false.
        if (!insertRow(db, number, HistoryEvent::Changed, f.name, before, after, user, when))
            return false;
    }
    return true;
}

bool ComplaintHistory::RecordChange(DbEngine &db, int complaint, const QString &field, const QString &oldValue,
                                    const QString &newValue, const QString &user, const QDateTime &when)
{
    Transaction unit(db);
    if (!unit.begun() || !insertRow(db, complaint, HistoryEvent::Changed, field, oldValue, newValue, user, when))
        return false;
    return unit.commit();
}

bool ComplaintHistory::Read(DbEngine &db, int complaint, QList<HistoryEntry> &out)
{
    out.clear();
    const SqlDialect &d = db.dialect();
    const QString t = d.quote(kTable);
    const QString rid = SqlDialect::rowIdColumn();
    // From the newest "Ny" of this number on: an older complaint of the same number was
    // deleted before it.
    const QString sql = QStringLiteral("SELECT %2, hendelse, felt, gammel, ny, bruker, tidspunkt FROM %1 "
                                       "WHERE id = ? AND %2 >= COALESCE((SELECT MAX(%2) FROM %1 WHERE id = ? AND hendelse = ?), 0) "
                                       "ORDER BY %2 DESC")
                            .arg(t, rid);
    // With rows 3 Ny, 7 Slettet, 12 Ny and 15 Endret for one number, the lower limit is 12 and the
    // result is 15, 12. Without a Ny row the limit is 0.
    return db.query(sql, {complaint, complaint, HistoryEvent::New}, [&](const QVariantList &r) {
        HistoryEntry e;
        e.number = r.value(0).toLongLong();
        e.complaint = complaint;
        e.event = d.fromDb(r.value(1), FieldType::String).toString();
        e.field = d.fromDb(r.value(2), FieldType::String).toString();
        e.oldValue = d.fromDb(r.value(3), FieldType::Memo).toString();
        e.newValue = d.fromDb(r.value(4), FieldType::Memo).toString();
        e.user = d.fromDb(r.value(5), FieldType::String).toString();
        e.time = d.fromDb(r.value(6), FieldType::DateTime).toDateTime();
        out << e;
        return true;
    });
}
