#pragma once
// The hour statement of one company: the lines as they are printed, and the printout
// of the time table's current filter through the line print job.
#include <QDate>
#include <QString>

class TDataFiler;

// A number written with `decimals` decimals and a point, right-aligned in `width` characters
// (a wider number takes the room it needs).
QString FixedNumber(double value, int width, int decimals);

// The column heading, with or without the overtime columns.
QString HoursHeading(bool overtime);

// The date as the statement prints it: eight characters, "dd.mm.yy".
QString HoursDateText(const QDate &date);

// One record's line. dateText is eight blanks when the date is the previous line's.
QString HoursLine(const QString &dateText, const QString &initials, double ordinary, double at50, double at100,
                  const QString &text, bool overtime);

// The totals line.
QString HoursTotalLine(double ordinary, double at50, double at100, double sum, bool overtime);

// Prints every record of the time table's current filter, from the first, on the job the
// caller has chosen the printer for (PrintJob::SelectPrinter or SelectPdf). caption heads the
// list ("Timer til <navn>").
void PrintHourStatement(TDataFiler &data, const QString &caption, bool overtime);
