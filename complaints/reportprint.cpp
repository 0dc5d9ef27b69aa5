/*
 * Sends finished report lines through the shared PrintJob, to a printer or to a PDF file. Both
 * ways choose the target first and then run the same printing steps, so the layout is the same.
 */
#include "reportprint.h"

#include "deviationreport.h"
#include "errorseam.h"
#include "printjob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>

namespace {

void reportFont(PrintJob &job)
{
    QFont font = job.Canvas()->font();
    font.setFamily(QStringLiteral("Courier New"));
    font.setPointSize(10);
    job.Canvas()->setFont(font);
}

// The printing steps after the printer is chosen.
bool printLines(PrintJob &job, const QStringList &lines, const QString &companyName, const QString &number)
{
    if (!job.BeginJob(companyName, ReportDocumentTitle(number)))
        return false;
    job.PageHeader();
    reportFont(job);
    for (const QString &line : lines) {
        // The line is not sent again after a page change, so the loop counts on it being printed
        // even when false comes back.
        if (!job.PrintLine(line)) {
            job.NextPage();
            // Set again so that the report lines keep their font whatever the page change leaves
            // on the canvas.
            reportFont(job);
        }
    }
    job.EndJob();
    return true;
}

} // namespace

bool PrintDeviationReport(const QStringList &lines, const QString &companyName, const QString &number)
{
    PrintJob &job = PrintJob::instance();
    if (!job.SelectPrinter())
        return false;
    return printLines(job, lines, companyName, number);
}

bool WriteDeviationReportPdf(const QStringList &lines, const QString &companyName, const QString &number,
                             const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        ReportFailure(Failure{FailureKind::File, QStringLiteral("Kan ikke lage mappen %1").arg(folder), {}, 0});
        return false;
    }
    // An old file of the same name must not pass for the new report.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        ReportFailure(Failure{FailureKind::File, QStringLiteral("Kan ikke skrive %1").arg(path), {}, 0});
        return false;
    }
    PrintJob &job = PrintJob::instance();
    if (!job.SelectPdf(path))
        return false;
    if (!printLines(job, lines, companyName, number))
        return false;
    // printLines returns true once the job has begun, so a later write failure shows only here.
    // The test can be relied on because the old file was removed before printing.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        ReportFailure(Failure{FailureKind::File, QStringLiteral("Kan ikke skrive %1").arg(path), {}, 0});
        return false;
    }
    return true;
}
