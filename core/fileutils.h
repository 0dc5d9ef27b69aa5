#pragma once
// Small file, text and date helpers used across the program.
#include <QDate>
#include <QDateTime>
#include <QString>

// Size of the file in bytes; 0 when it cannot be opened or read (also for a folder).
qint64 FileSizeOf(const QString &path);

// Replaces the extension of the file-name part (the text after its last dot), or appends a
// dot and the extension when there is none. The folder part is never touched, even when a
// folder name holds a dot. Both separators count, so the suite's backslash paths work too.
QString ChangeExtension(const QString &path, const QString &extension);

// A typed time in the form HH:MM: "8" gives 08:00, "16" 16:00, "730" 07:30, "1630" 16:30,
// "8.30" 08:30. Every character that is neither a digit nor ':' is dropped first; any other
// shape (also one that already holds ':') comes back as what is left. No range check.
QString NormalizeTime(const QString &text);

// The filter text of one calendar year on a table's DATO field:
// DATO<='31.12.2011' AND DATO>='01.01.2011'.
QString YearFilter(int year);
// YearFilter of the year the program started in (worked out on first use and kept).
QString CurrentYearFilter();

// A date as a Norwegian desk types it: d.m (this year), d.m.yy, d.m.yyyy (day and month with
// one or two digits, a dot after the month allowed), or ISO yyyy-mm-dd. An invalid QDate when
// the text is none of these or names no day of the calendar (31.4). `today` gives this year.
QDate ParseTypedDate(const QString &text, const QDate &today);
// The four-digit year of a two-digit one (0 to 99): the one within the hundred years from 80
// years before `currentYear` to 19 years after it (in 2026: 45 is 2045, 46 is 1946).
int FullYearOf(int twoDigitYear, int currentYear);

// True when the year is divisible by 4 and either not by 100 or by 400.
bool YearIsLeap(int year);

// The day `days` (0 to 32767; values outside are held at the nearest end) after `today`,
// at midnight.
QDateTime DateAfterDays(int days, const QDate &today);
// The same from today's date.
QDateTime DateAfterDays(int days);
