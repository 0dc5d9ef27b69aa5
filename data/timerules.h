#pragma once
// The rules of the time entries: checking and normalising the typed from and to times, the
// split of an entry's hours into ordinary hours, 50 % and 100 % overtime by weekday, end of
// the working day and breaks, and the values a new entry starts from.
#include "workingtime.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

// The hours of one entry.
struct HourSplit {
    double ordinary = 0; // TIMER
    double at50 = 0;     // OVERTID_50
    double at100 = 0;    // OVERTID_10
};

// The values of the last saved time entry, which the next new entry starts from. The working
// date itself lives in WorkingTime::date.
struct RememberedTimeEntry {
    QString initials;              // at most 6 characters
    double project = 0, order = 0, equipment = 0, equipmentPart = 0;
    bool read = false, routine = false, calendarOnly = false;
    qint16 type = 0, department = 0;
    QString from = QStringLiteral("08:00");
    QString to = QStringLiteral("16:00");
    bool done = true;
    bool priority = false;
    bool away = true;
};

// A typed time made into "hh:mm": the digits are read as NormalizeTime reads them (8, 730,
// 16:30, 8.30), but a text holding anything beside digits, ":", "." and blanks, or whose
// result is no time of day (25:00, 12:60), is refused. 24:00 is the end of a day. An empty
// text gives an empty result and is valid only where allowEmpty says so.
bool NormalizeTypedTime(const QString &typed, QString &normalized, bool allowEmpty = false);

// Why an entry's times cannot be stored, naming the field ("Fra"/"Til"); empty when they can.
// Hours typed by hand need no times, so empty times are then allowed.
QString TimeEntryRefusal(const QString &fromTyped, const QString &toTyped, bool hoursTypedByHand,
                         QString &from, QString &to);

// The split of an entry from `from` to `to` (both "hh:mm") on a day of the week (1 Monday to
// 7 Sunday) with the day's breaks and end of work. The times are compared as texts.
HourSplit SplitHours(const QString &from, const QString &to, int dayOfWeek, const WorkingTime &work);
