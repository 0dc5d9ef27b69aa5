#include "sqldialect.h"

#include "dbengine.h"
#include "textlength.h"
#include "transaction.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

namespace {
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");

// A local date-time made once per value: making one asks the C library for the zone's
// offset, which reads the zone file's state each time, and a screen of rows holds many
// dates alike. Per thread, and forgotten when it grows.
QDateTime localDateTime(const QDate &date, const QTime &time)
{
    thread_local QHash<qint64, QDateTime> made;
    const qint64 key = date.toJulianDay() * 86400000LL + time.msecsSinceStartOfDay();
    const auto it = made.constFind(key);
    if (it != made.constEnd())
        return it.value();
    if (made.size() >= 4096)
        made.clear();
    return made.insert(key, QDateTime(date, time)).value();
}

// Digits at s[from, from + n) as a number; -1 when one of them is not a digit.
int digits(QStringView s, qsizetype from, qsizetype n)
{
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The date-time text the back ends give back ("yyyy-MM-dd HH:mm:ss" with up to three
// decimals of a second), read by hand: the general format parser costs tens of microseconds
// a value, paid for every row a grid or an export reads. False for any other form, which the
// general parsers then take as before.
bool parseDateTimeText(QStringView s, QDate &date, QTime &time)
{
    if (s.size() < 19 || s.size() == 20 || s.size() > 23 || s[4] != u'-' || s[7] != u'-'
        || (s[10] != u' ' && s[10] != u'T') || s[13] != u':' || s[16] != u':' || (s.size() > 19 && s[19] != u'.'))
        return false;
    const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
    const int h = digits(s, 11, 2), mi = digits(s, 14, 2), sec = digits(s, 17, 2);
    int ms = 0;
    if (s.size() > 19) {
        ms = digits(s, 20, s.size() - 20);
        for (qsizetype i = s.size() - 20; ms >= 0 && i < 3; ++i)
            ms *= 10;
    }
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || sec < 0 || ms < 0)
        return false;
    date = QDate(y, mo, d);
    time = QTime(h, mi, sec, ms);
    return date.isValid() && time.isValid();
}
} // namespace

QString SqlDialect::quote(const QString &identifier) const
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString SqlDialect::versionDeclaration() const
{
    return versionColumn() + QStringLiteral(" INTEGER NOT NULL DEFAULT 1");
}

QString SqlDialect::limit(qint64 n) const
{
    return QStringLiteral(" LIMIT ") + QString::number(n);
}

QString SqlDialect::limitOffset(qint64 n, qint64 offset) const
{
    return QStringLiteral(" LIMIT ") + QString::number(n) + QStringLiteral(" OFFSET ") + QString::number(offset);
}

QVariant SqlDialect::toDb(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(kDateTimeFormat);
    case QMetaType::QDate:
        // A prefix of the date-time text, so a date compares with a date-time as the day's start.
        return value.toDate().toString(kDateFormat);
    case QMetaType::QTime:
        return value.toTime().toString(kTimeFormat);
    case QMetaType::Bool:
        return boolToDb(value.toBool());
    case QMetaType::QString:
        // PostgreSQL would keep only what stands before a NUL; both engines get the text without.
        return WithoutNulCharacters(value.toString());
    default:
        return value;
    }
}

QVariant SqlDialect::fromDb(const QVariant &value, FieldType type) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return value.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return QVariant(value.toInt());
    case FieldType::Float:
    case FieldType::Currency:
        return QVariant(value.toDouble());
    case FieldType::Boolean: {
        if (value.metaType().id() == QMetaType::QString) {
            const QString s = value.toString();
            return QVariant(s == QLatin1String("t") || s == QLatin1String("true") || s == QLatin1String("1"));
        }
        return QVariant(value.toLongLong() != 0);
    }
    case FieldType::DateTime: {
        const QString s = value.toString();
        QDate date;
        QTime time;
        if (parseDateTimeText(s, date, time))
            return QVariant(localDateTime(date, time));
        QDateTime dt = QDateTime::fromString(s, kDateTimeFormat);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(s.left(10), kDateFormat), QTime(0, 0));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Date: {
        const QDate d = QDate::fromString(value.toString().left(10), kDateFormat);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        const QString s = value.toString();
        QTime t = QTime::fromString(s, kTimeFormat);
        if (!t.isValid())
            t = QTime::fromString(s, Qt::ISODate);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldType::Graphic:
    case FieldType::Blob:
        return value.toByteArray();
    }
    return value;
}

bool SqlDialect::failedStep(DbEngine &engine, QString *why, const QString &what)
{
    if (why)
        *why = what + (engine.lastError().detail.isEmpty() ? QString() : QStringLiteral(": ") + engine.lastError().detail);
    return false;
}

QString SqlDialect::quoted(const QStringList &columns, const QString &front, const QString &back) const
{
    QStringList out;
    for (const QString &c : columns)
        out << front + quote(c) + back;
    return out.join(QStringLiteral(", "));
}

bool SqlDialect::runSteps(DbEngine &engine, const QStringList &steps)
{
    Transaction unit(engine);
    if (!unit.begun())
        return false;
    for (const QString &s : steps) {
        if (!engine.exec(s))
            return false;
    }
    return unit.commit();
}
