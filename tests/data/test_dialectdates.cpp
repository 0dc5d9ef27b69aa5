// Date and time values as the back ends give them back as text: every form a table can hold
// reads as the same value, and what is no date stays empty.
#include "pgdialect.h"
#include "sqlitedialect.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

TEST(DialectDates, DateTimeTextsReadAsTheirValue)
{
    const QDate day(2000, 1, 1);
    const struct {
        const char *text;
        QVariant value;
    } cases[] = {
        {"2000-01-01 12:00:00.000", QDateTime(day, QTime(12, 0))},
        {"2000-01-01 12:00:00", QDateTime(day, QTime(12, 0))},          // PostgreSQL leaves out a zero fraction
        {"2000-01-01 12:00:00.5", QDateTime(day, QTime(12, 0, 0, 500))}, // and its trailing zeros
        {"2000-01-01 12:00:00.05", QDateTime(day, QTime(12, 0, 0, 50))},
        {"2000-01-01 23:59:59.999", QDateTime(day, QTime(23, 59, 59, 999))},
        {"2000-01-01T07:08:09.010", QDateTime(day, QTime(7, 8, 9, 10))},
        {"1899-12-30 00:00:00.000", QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {"2011-12-31", QDateTime(QDate(2011, 12, 31), QTime(0, 0))},
        {"2001-02-29 00:00:00.000", QVariant()}, // no such day
        {"2000-13-01 00:00:00.000", QVariant()},
        {"", QVariant()},
        {"i morgen", QVariant()},
    };
    for (const SqlDialect *dialect : {static_cast<const SqlDialect *>(&SqliteDialect::instance()),
                                      static_cast<const SqlDialect *>(&PgDialect::instance())}) {
        const SqlDialect &d = *dialect;
        for (const auto &c : cases) {
            const QVariant v = d.fromDb(QString::fromLatin1(c.text), FieldType::DateTime);
            EXPECT_EQ(v.isNull(), c.value.isNull()) << c.text;
            if (!c.value.isNull()) {
                EXPECT_EQ(v.metaType().id(), QMetaType::QDateTime) << c.text;
                EXPECT_EQ(v.toDateTime(), c.value.toDateTime()) << c.text;
                EXPECT_EQ(v.toDateTime().timeSpec(), Qt::LocalTime) << c.text;
            }
        }
        // What the dialect writes it reads back unchanged.
        const QDateTime written(QDate(2026, 12, 22), QTime(5, 4, 3, 21));
        EXPECT_EQ(d.fromDb(d.toDb(written), FieldType::DateTime).toDateTime(), written);
    }
}

} // namespace
