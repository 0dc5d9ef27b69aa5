#pragma once
// The working date and the day's breaks and end of work, read from the settings when the data
// module connects; the time-entry rules read them from the data module.
#include <QDate>
#include <QString>
#include <QtGlobal>

struct WorkingTime {
    QDate date;              // the suite's working date: the day the program started
    qint16 pauseLength[4] = {0, 0, 0, 0}; // Arbeid_PauseLengd1..4, in minutes
    QString pauseStart[4];   // Arbeid_PauseTid1..4, "hh:mm"
    QString workEnd;         // Arbeid_ArbeidsTidSlutt, "hh:mm"
};

// The Arbeid_ keys of the current section; lengths are kept as 16-bit numbers and times to
// their first five characters. The date is left as it is.
void ReadWorkingTime(WorkingTime &time);
