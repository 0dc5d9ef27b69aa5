/*
 * Turns the time table's records into fixed-width text lines and prints them with totals.
 * PrintHourStatement starts the shared print job, draws the heading, walks the table from the
 * first record while adding up the hours, and ends with the totals line. The text functions touch
 * neither table nor printer, so the layout can be checked without them.
 */
#include "hourstatement.h"

#include "frozencontrols.h"
#include "printjob.h"
#include "settings.h"
#include "tdatafiler.h"
#include "waitcursor.h"

#include <QDateTime>
#include <QLocale>
#include <QPaintDevice>

#include <cmath>

// With two decimals the limit is 0.005: -0.004 becomes 0 and is written as "0.00", with four
// blanks before it at width 8.
QString FixedNumber(double value, int width, int decimals)
{
    // A value that rounds to zero is written without a minus sign.
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0;
    return QString::number(value, 'f', decimals).rightJustified(width, QLatin1Char(' '));
}

QString HoursHeading(bool overtime)
{
    return overtime ? QStringLiteral("Dato             ord.     50%    100%     sum  tekst")
                    : QStringLiteral("Dato            timer  tekst");
}

QString HoursDateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yy")) : QString(8, QLatin1Char(' '));
}

QString HoursLine(const QString &dateText, const QString &initials, double ordinary, double at50, double at100,
                  const QString &text, bool overtime)
{
    // Without the overtime columns this sum is the one number shown: 6 ordinary, 1.5 at 50 and 0.5
    // at 100 give 8.00.
    const double sum = ordinary + at50 + at100;
    QString numbers;
    if (overtime)
        numbers = FixedNumber(ordinary, 8, 2) + FixedNumber(at50, 8, 2) + FixedNumber(at100, 8, 2) + FixedNumber(sum, 8, 2);
    else
        numbers = FixedNumber(sum, 8, 2);
    return dateText.left(8) + QStringLiteral("  ") + initials + numbers + QStringLiteral("  ") + text.left(255);
}

QString HoursTotalLine(double ordinary, double at50, double at100, double sum, bool overtime)
{
    if (overtime)
        return QStringLiteral(" ---- totalt ") + FixedNumber(ordinary, 16, 2) + FixedNumber(at50, 8, 2)
               + FixedNumber(at100, 8, 2) + FixedNumber(sum, 8, 2) + QStringLiteral(" ----");
    return QStringLiteral(" ---- totalt ") + FixedNumber(sum, 16, 2) + QStringLiteral(" ----");
}

namespace {

void columnHeading(PrintJob &job, const QString &caption, bool overtime)
{
    job.SetBold(true);
    QFont font = job.Canvas()->font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(12);
    job.Canvas()->setFont(font);
    job.PrintLine(caption);
    // The caption's Arial must be replaced by the body font before the column titles, which are
    // spaced out with blanks to fit the lines below.
    job.SetBodyFont();
    job.PrintLine(QString());
    job.PrintLine(HoursHeading(overtime));
    job.SetBold(false);
    const int width = job.Canvas()->device() ? job.Canvas()->device()->width() : 0;
    job.Canvas()->drawLine(job.LeftMarginPx(), job.CurrentY() - 3, width - job.LeftMarginPx(), job.CurrentY() - 3);
}

} // namespace

void PrintHourStatement(TDataFiler &data, const QString &caption, bool overtime)
{
    WaitCursor wait;
    Table &t = *data.TidTable;
    FrozenControls frozen(t);
    PrintJob &job = PrintJob::instance();
    // When the job does not start, the function returns before anything is drawn and without
    // calling EndJob.
    if (!job.BeginJob(ReadSetting(QStringLiteral("Firma_Navn")), QStringLiteral("Timespesifikasjon")))
        return;
    const QLocale locale;
    job.SetHeaderNote(QStringLiteral("Utskrift: ") + QDateTime::currentDateTime().toString(
                          locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + locale.timeFormat(QLocale::LongFormat)));
    job.PageHeader();
    columnHeading(job, caption, overtime);

    double hours = 0, at50 = 0, at100 = 0, sum = 0;
    QString previous;
    bool first = true;
    if (t.Active() && t.First()) {
        while (!t.Eof()) {
            const QString date = HoursDateText(data.TidTableDATO->AsDateTime().date());
            const QString shown = (!first && date == previous) ? QString(8, QLatin1Char(' ')) : date;
            // Keeps the real date, not the blanks shown, so a third record on the same day is
            // still recognised as a repeat.
            previous = date;
            first = false;
            const double h = data.TidTableTIMER->AsFloat();
            const double x = data.TidTableOVERTID_50->AsFloat();
            const double y = data.TidTableOVERTID_10->AsFloat();
            if (!job.PrintLine(HoursLine(shown, data.TidTableINITIALER->AsString(), h, x, y,
                                         data.TidTableTEKST->AsString(), overtime))) {
                job.NextPage();
                columnHeading(job, caption, overtime);
            }
            hours += h;
            at50 += x;
            at100 += y;
            // The grand total is taken from TotalTimeSum, not from h + x + y, and has to be read
            // before Next moves to another record.
            sum += data.TotalTimeSum();
            // If the move fails, the list stops here and the totals cover the records read so far.
            if (!t.Next())
                break;
        }
    }
    job.SetBold(true);
    job.PrintLine(QString());
    job.PrintLine(HoursTotalLine(hours, at50, at100, sum, overtime));
    job.EndJob();
}
