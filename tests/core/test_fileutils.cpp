/*
 * Checks the helpers for file sizes, file names, typed times and dates, and year filters against
 * expected results. Most tests hold their cases in a local table and run the helper on each row,
 * streaming the input so that a failure names its row. Helpers that accept the current day or year
 * get fixed ones, which keeps those rows independent of the clock; the forms that read the clock
 * are compared with QDate::currentDate(). QDate also serves as the reference for leap years and
 * day arithmetic. Only the file size test touches the disk, in a scratch folder.
 */
#include "fileutils.h"
#include "testenv.h"

#include <QDir>
#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it has to stand in QString's own global
// namespace and not in the unnamed one below.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(FileUtils, FileSizeOfCountsBytesAndGivesZeroForWhatCannotBeRead)
{
    auto dir = testenv::scratchDir();
    const QString full = dir->filePath("full.bin");
    const QString empty = dir->filePath("empty.txt");
    // 70000 does not fit in 16 bits; a size cut to that width would come out as 4464.
    ASSERT_TRUE(testenv::writeFile(full, QByteArray(70000, '\xff')));
    ASSERT_TRUE(testenv::writeFile(empty, {}));
    QDir(dir->path()).mkdir("sub");

    EXPECT_EQ(FileSizeOf(full), 70000);
    EXPECT_EQ(FileSizeOf(empty), 0);
    EXPECT_EQ(FileSizeOf(dir->filePath("missing")), 0);
    EXPECT_EQ(FileSizeOf(dir->filePath("sub")), 0);
    EXPECT_EQ(FileSizeOf(QString()), 0);
}

TEST(FileUtils, ChangeExtensionTouchesOnlyTheFileName)
{
    // Only a dot after the last separator, of either kind, starts an extension: "C:\\a.b\\file"
    // gets one appended, while "archive.tar.gz" loses just its "gz". An empty extension still
    // leaves the dot, as in "/etc/hosts.".
    const struct { const char *path, *ext, *result; } cases[] = {
        {"C:\\x\\VARNHOLT.INI", "tmp", "C:\\x\\VARNHOLT.tmp"},
        {"C:\\WINDOWS\\system32\\drivers\\etc\\hosts", "old", "C:\\WINDOWS\\system32\\drivers\\etc\\hosts.old"},
        {"C:\\a.b\\file", "tmp", "C:\\a.b\\file.tmp"},
        {"/home/u/.config/x.y/VARNHOLT.INI", "tmp", "/home/u/.config/x.y/VARNHOLT.tmp"},
        {"/srv/a.b/file", "old", "/srv/a.b/file.old"},
        {"archive.tar.gz", "zip", "archive.tar.zip"},
        {"name.", "txt", "name.txt"},
        {"plain", "TXT", "plain.TXT"},
        {"/etc/hosts", "", "/etc/hosts."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChangeExtension(QString::fromLatin1(c.path), QString::fromLatin1(c.ext)),
                  QString::fromLatin1(c.result)) << c.path;
}

TEST(FileUtils, NormalizeTimeShapes)
{
    // Text with a colon comes back as typed, so "8:30" gets no leading zero. Otherwise the digits
    // count: "8.30" reads as 830 and gives "08:30". Ranges are not checked ("1275" gives "12:75"),
    // and "0", "030" and "12345" stay unchanged.
    const struct { const char *typed, *result; } cases[] = {
        {"8", "08:00"},   {"0", "0"},         {"16", "16:00"},  {"07", "07:00"},
        {"730", "07:30"}, {"030", "030"},     {"1630", "16:30"}, {"8.30", "08:30"},
        {"08:00", "08:00"}, {"8:30", "8:30"}, {"", ""},          {"25", "25:00"},
        {"1275", "12:75"}, {"kl. 9", "09:00"}, {"16 30", "16:30"}, {"12345", "12345"},
        {":5", ":5"},     {"ab", ""},          {"1:", "1:"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeTime(QString::fromLatin1(c.typed)), QString::fromLatin1(c.result))
            << '"' << c.typed << '"';
}

TEST(FileUtils, YearFilterCoversTheCalendarYear)
{
    EXPECT_EQ(YearFilter(2011), QStringLiteral("DATO<='31.12.2011' AND DATO>='01.01.2011'"));
    const QString current = CurrentYearFilter();
    EXPECT_EQ(current, YearFilter(QDate::currentDate().year()));
    // With a four-digit year the filter is 18 + 5 + 18 = 41 characters long.
    EXPECT_LE(current.size(), 47);
    EXPECT_EQ(CurrentYearFilter(), current);
}

TEST(FileUtils, TypedDatesInTheFormsADeskUses)
{
    // Fixes the year for "1.12" and the century for two-digit years: 99 would be 2099, too far
    // ahead of 2026, so it reads as 1999.
    const QDate today(2026, 12, 22);
    const struct {
        const char *typed;
        QDate date; // invalid: refused
    } cases[] = {
        {"1.12", QDate(2026, 12, 1)},         {"1.12.", QDate(2026, 12, 1)},
        {"24.12.26", QDate(2026, 12, 24)},    {"1.12.99", QDate(1999, 12, 1)},
        {"05.03.07", QDate(2007, 3, 5)},      {"24.12.2026", QDate(2026, 12, 24)},
        {"5.3.1961", QDate(1961, 3, 5)},      {" 01.01.2011 ", QDate(2011, 1, 1)},
        {"2026-12-24", QDate(2026, 12, 24)},  {"2026-1-5", QDate(2026, 1, 5)},
        {"29.2.24", QDate(2024, 2, 29)},      {"29.2.25", QDate()},
        {"31.4", QDate()},                    {"0.12", QDate()},
        {"1.13.2026", QDate()},               {"1.12.026", QDate()},
        {"1.12.2", QDate()},                  {"123.12", QDate()},
        {"1", QDate()},                       {"", QDate()},
        {"1,12,26", QDate()},                 {"12/1/2026", QDate()},
        {"26-12-24", QDate()},                {"1.12.26x", QDate()},
        {"1.1.0000", QDate()},                {"\u0661.\u0661\u0662", QDate()},
    };
    // The typed text is decoded as UTF-8 because the last row holds Arabic-Indic digits, which
    // must be refused. A refused date equals the invalid QDate() in the table.
    for (const auto &c : cases)
        EXPECT_EQ(ParseTypedDate(QString::fromUtf8(c.typed), today), c.date) << c.typed;
    // d.m takes the year of the day it is typed on.
    EXPECT_EQ(ParseTypedDate("1.12", QDate(2031, 1, 2)), QDate(2031, 12, 1));
}

TEST(FileUtils, TwoDigitYearsFallWithinEightyYearsBackAndNineteenAhead)
{
    // The rows sit on both edges of the window. For 2026 it runs from 1946 to 2045, so 45 gives
    // 2045 but 46 gives 1946; for 2090 it reaches into the next century, and 9 gives 2109.
    const struct { int twoDigits, currentYear, year; } cases[] = {
        {26, 2026, 2026}, {0, 2026, 2000}, {45, 2026, 2045}, {46, 2026, 1946}, {99, 2026, 1999},
        {9, 2090, 2109},  {10, 2090, 2010}, {99, 2090, 2099}, {19, 2000, 2019}, {20, 2000, 1920},
        {0, 2000, 2000},  {80, 2099, 2080}, {18, 2099, 2118}, {19, 2099, 2019},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FullYearOf(c.twoDigits, c.currentYear), c.year) << c.twoDigits << " in " << c.currentYear;
}

TEST(FileUtils, YearIsLeapByTheGregorianRule)
{
    // The range includes century years of both sorts: 1600, 2000 and 2400 are leap years, while
    // 1700, 1800, 1900, 2100, 2200 and 2300 are not.
    for (int year = 1600; year <= 2400; ++year)
        EXPECT_EQ(YearIsLeap(year), QDate::isLeapYear(year)) << year;
}

TEST(FileUtils, DateAfterDaysCrossesMonthsAndYears)
{
    // The last two rows pin the limits on the step: 40000 days is cut to 32767, and -5 counts as
    // 0.
    const struct { QDate today; int days; QDate result; } cases[] = {
        {QDate(2012, 2, 15), 30, QDate(2012, 3, 16)},
        {QDate(2011, 2, 15), 30, QDate(2011, 3, 17)},
        {QDate(2011, 12, 31), 1, QDate(2012, 1, 1)},
        {QDate(2012, 2, 28), 1, QDate(2012, 2, 29)},
        {QDate(2100, 2, 28), 1, QDate(2100, 3, 1)},
        {QDate(2010, 6, 30), 0, QDate(2010, 6, 30)},
        {QDate(2010, 1, 1), 40000, QDate(2010, 1, 1).addDays(32767)},
        {QDate(2010, 1, 1), -5, QDate(2010, 1, 1)},
    };
    for (const auto &c : cases) {
        const QDateTime got = DateAfterDays(c.days, c.today);
        EXPECT_EQ(got.date(), c.result) << c.today.toString("dd.MM.yyyy").toStdString() << " + " << c.days;
        EXPECT_EQ(got.time(), QTime(0, 0));
    }
    // Every start day of a leap and a common year, with steps up to several years.
    for (QDate d(2011, 1, 1); d < QDate(2013, 1, 1); d = d.addDays(1))
        for (int n : {1, 27, 28, 29, 30, 31, 59, 365, 366, 1461, 32767})
            ASSERT_EQ(DateAfterDays(n, d).date(), d.addDays(n)) << d.toString().toStdString() << " + " << n;

    // Two calls on the same day can only be equal because the result is set to midnight and does
    // not carry the time of the call.
    EXPECT_EQ(DateAfterDays(10), DateAfterDays(10));
    EXPECT_EQ(DateAfterDays(10).date(), QDate::currentDate().addDays(10));
}

} // namespace
