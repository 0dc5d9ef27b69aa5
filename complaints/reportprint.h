#pragma once
// The deviation report on the line print job: the company name and "A<number>" as titles,
// "Courier New" 10 on every page.
#include <QString>
#include <QStringList>

// Prints `lines` on the printer the user chooses (nothing when the choice is cancelled,
// false then).
bool PrintDeviationReport(const QStringList &lines, const QString &companyName, const QString &number);

// Writes the same printout to the PDF file `path`, without the print dialog, creating its
// folder when missing. False (the failure reported) when the file could not be written.
bool WriteDeviationReportPdf(const QStringList &lines, const QString &companyName, const QString &number,
                             const QString &path);
