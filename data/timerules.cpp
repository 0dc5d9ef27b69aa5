/*
 * Checks typed times and divides an entry's hours into three rates. TidTableBeforePost first calls
 * TimeEntryRefusal, which normalises both times, and passes the results to SplitHours only when no
 * hours were typed by hand. SplitHours relies on that form: zero-padded "hh:mm" texts sort in
 * clock order.
 */
#include "timerules.h"

#include "fileutils.h"

namespace {

double clockValue(const QString &t)
{
    return t.mid(0, 2).toInt() + t.mid(3, 2).toInt() / 60.0;
}

// Breaks that start strictly inside f..t.
void breaksInside(double &z, const QString &f, const QString &t, const WorkingTime &w)
{
    // The whole break comes off even if the entry ends during it. From 08:00 to 16:00 a 30 minute
    // break at 11:30 takes 0.5 hours, but one at 16:00 takes nothing.
    for (int i = 0; i < 4; ++i)
        if (f < w.pauseStart[i] && t > w.pauseStart[i])
            z -= w.pauseLength[i] / 60.0;
}

// Breaks that start within f..t, ends included.
void breaksWithin(double &z, const QString &f, const QString &t, const WorkingTime &w)
{
    for (int i = 0; i < 4; ++i)
        if (f <= w.pauseStart[i] && t >= w.pauseStart[i])
            z -= w.pauseLength[i] / 60.0;
}

const QString kNight = QStringLiteral("21:00");
const QString kSaturdayNoon = QStringLiteral("12:00");

} // namespace

bool NormalizeTypedTime(const QString &typed, QString &normalized, bool allowEmpty)
{
    const QString t = typed.trimmed();
    normalized.clear();
    if (t.isEmpty())
        return allowEmpty;
    for (QChar c : t)
        if (!c.isDigit() && c != QLatin1Char(':') && c != QLatin1Char('.') && c != QLatin1Char(' '))
            return false;
    const QString n = NormalizeTime(t);
    if (n.size() != 5 || n.at(2) != QLatin1Char(':'))
        return false;
    // isDigit() above also accepts digits of other scripts; here only 0 to 9 pass.
    for (int i : {0, 1, 3, 4})
        if (n.at(i) < QLatin1Char('0') || n.at(i) > QLatin1Char('9'))
            return false;
    const int h = n.left(2).toInt();
    const int m = n.mid(3, 2).toInt();
    if (m > 59 || h > 24 || (h == 24 && m != 0))
        return false;
    normalized = n;
    return true;
}

QString TimeEntryRefusal(const QString &fromTyped, const QString &toTyped, bool hoursTypedByHand,
                         QString &from, QString &to)
{
    const auto refuse = [](const QString &field, const QString &typed) {
        return QStringLiteral("%1-tiden \"%2\" er ikke et klokkeslett. Skriv tiden som tt:mm, for eksempel 07:30.")
            .arg(field, typed.trimmed());
    };
    if (!NormalizeTypedTime(fromTyped, from, hoursTypedByHand))
        return refuse(QStringLiteral("Fra"), fromTyped);
    if (!NormalizeTypedTime(toTyped, to, hoursTypedByHand))
        return refuse(QStringLiteral("Til"), toTyped);
    // Equal times pass and give zero hours. An entry across midnight, such as 22:00 to 02:00, is
    // refused.
    if (!from.isEmpty() && !to.isEmpty() && to < from)
        return QStringLiteral("Til-tiden %1 er før fra-tiden %2.").arg(to, from);
    return QString();
}

HourSplit SplitHours(const QString &from, const QString &to, int dayOfWeek, const WorkingTime &work)
{
    double n = clockValue(to) - clockValue(from);
    double x = 0;
    double y = 0;
    QString f = from;
    QString t = to;
    const QString &e = work.workEnd;

    // Day 0, passed for an invalid date, matches no branch: all hours stay ordinary and no break
    // comes off.
    if (dayOfWeek >= 1 && dayOfWeek <= 5) {
        if (from >= kNight) {
            y = n;
            x = 0;
            n = 0;
        }
        if (from >= e) {
            x = n;
            n = 0;
        }
        // Weekdays fill 8 ordinary hours, then 5 at 50 %, and the rest goes to 100 %: 07:00 to
        // 22:00 is 15 hours, giving 8, 5 and 2 before breaks.
        if (n > 8) {
            x = n - 8;
            n = 8;
        }
        if (x > 5) {
            y = x - 5;
            x = 5;
        }
        // Cut at the end of work so that later breaks come off the overtime, not the ordinary
        // hours.
        if (t > e)
            t = e;
        breaksInside(n, f, t, work);
        t = to;
        if (t > e) {
            if (f < e)
                f = e;
            if (t > kNight)
                t = kNight;
            breaksWithin(x, f, t, work);
        }
        t = to;
        if (t > kNight) {
            if (f < kNight)
                f = kNight;
            breaksWithin(y, f, t, work);
        }
    } else if (dayOfWeek == 7) {
        breaksInside(n, f, t, work);
        y = n;
        n = 0;
        x = 0;
    } else if (dayOfWeek == 6) {
        x = n;
        n = 0;
        // Saturday's first 4 hours are at 50 %, the rest at 100 %. 08:00 to 14:00 gives 4 and 2,
        // and a 30 minute break at 11:30 leaves 3.5 and 2.
        if (x > 4) {
            y = x - 4;
            x = 4;
            t = kSaturdayNoon;
        } else {
            y = 0;
        }
        breaksInside(x, f, t, work);
        // The breaks after noon belong to the 100 % hours only when the 50 % hours stopped
        // at noon; otherwise they were taken off the 50 % hours already.
        if (y > 0) {
            t = to;
            f = kSaturdayNoon;
            breaksInside(y, f, t, work);
        }
    }
    // Overtime that breaks have driven below zero passes the shortfall to the ordinary hours,
    // keeping the sum: 8 and -0.25 become 7.75 and 0.
    if (x < 0) {
        n += x;
        x = 0;
    }
    if (y < 0) {
        n += y;
        y = 0;
    }
    return {n, x, y};
}
