#include "fileutils.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

qint64 FileSizeOf(const QString &path)
{
    QFile file(path);
    // QFile opens folders on Unix; a folder has no size of its own here.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = file.size();
    return size > 0 ? size : 0;
}

QString ChangeExtension(const QString &path, const QString &extension)
{
    const qsizetype nameStart =
        qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= nameStart)
        return path.left(dot + 1) + extension;
    return path + QLatin1Char('.') + extension;
}

QString NormalizeTime(const QString &text)
{
    QString s;
    for (QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(':'))
            s.append(c);
    }
    auto digit = [&s](qsizetype i) { return s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9'); };
    auto nonZero = [&s, &digit](qsizetype i) { return digit(i) && s.at(i) != QLatin1Char('0'); };
    switch (s.size()) {
    case 1:
        if (nonZero(0))
            return QLatin1Char('0') + s + QLatin1String(":00");
        break;
    case 2:
        if (digit(0) && digit(1))
            return s + QLatin1String(":00");
        break;
    case 3:
        if (nonZero(0) && digit(1) && digit(2))
            return QLatin1Char('0') + s.left(1) + QLatin1Char(':') + s.mid(1);
        break;
    case 4:
        if (digit(0) && digit(1) && digit(2) && digit(3))
            return s.left(2) + QLatin1Char(':') + s.mid(2);
        break;
    default:
        break;
    }
    return s;
}

QString YearFilter(int year)
{
    const QString y = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    return QStringLiteral("DATO<='31.12.%1' AND DATO>='01.01.%1'").arg(y);
}

QString CurrentYearFilter()
{
    // The year comes from the date itself rather than from characters 7 to 10 of the
    // locale's short date, which only hold the year where that format is dd.mm.yyyy.
    static const QString filter = YearFilter(QDate::currentDate().year());
    return filter;
}

int FullYearOf(int twoDigitYear, int currentYear)
{
    // A complaint's dates lie mostly behind us, some a little ahead (a notice date), a
    // birth date far back: the window reaches 80 years back and 19 ahead, and moves with
    // the calendar.
    int year = currentYear - currentYear % 100 + twoDigitYear;
    if (year > currentYear + 19)
        year -= 100;
    else if (year < currentYear - 80)
        year += 100;
    return year;
}

QDate ParseTypedDate(const QString &text, const QDate &today)
{
    static const QRegularExpression dotted(QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})(?:\\.([0-9]{2}|[0-9]{4})?)?$"));
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = dotted.match(t);
    if (m.hasMatch()) {
        const QString y = m.captured(3);
        int year = today.year();
        if (y.size() == 2)
            year = FullYearOf(y.toInt(), today.year());
        else if (y.size() == 4)
            year = y.toInt();
        return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
    }
    m = iso.match(t);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return QDate();
}

bool YearIsLeap(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

QDateTime DateAfterDays(int days, const QDate &today)
{
    static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!today.isValid())
        return QDateTime();
    int left = qBound(0, days, 32767);
    int year = today.year();
    int month = today.month();
    int day = today.day();
    auto lengthOf = [](int y, int m) { return m == 2 && YearIsLeap(y) ? 29 : monthDays[m - 1]; };
    // Whole rest-of-month steps, then the remainder inside the month it lands in.
    while (left > 0) {
        const int rest = lengthOf(year, month) - day;
        if (left <= rest) {
            day += left;
            break;
        }
        left -= rest + 1;
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

QDateTime DateAfterDays(int days)
{
    return DateAfterDays(days, QDate::currentDate());
}
