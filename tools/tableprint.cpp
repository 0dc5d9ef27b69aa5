/*
 * Prints the records of a table, line by line, through the program's single print job. The printer
 * is chosen first, then the job is begun, the table is walked from its first record, and the job
 * is ended or aborted depending on whether the walk reached the end. The heading is built once and
 * drawn again on each new page.
 */
#include "tableprint.h"

#include "printjob.h"
#include "settings.h"
#include "table.h"
#include "tableexport.h"
#include "tableops.h"

#include <QApplication>
#include <QBrush>
#include <QCursor>

namespace {

void printHeading(PrintJob &job, const QString &heading)
{
    // Text is filled behind with the painter's background, not its brush: the heading is
    // drawn opaque on yellow, and the body lines after it on the white paper as before.
    QPainter *canvas = job.Canvas();
    const Qt::BGMode mode = canvas->backgroundMode();
    job.SetBold(true);
    canvas->setBackground(QBrush(Qt::yellow, Qt::SolidPattern));
    canvas->setBackgroundMode(Qt::OpaqueMode);
    job.PrintLine(heading);
    canvas->setBackground(QBrush(Qt::white, Qt::SolidPattern));
    canvas->setBackgroundMode(mode);
    job.SetBold(false);
}

} // namespace

bool PrintTable(Table &table, const QString &title)
{
    PrintJob &job = PrintJob::instance();
    if (!job.SelectPrinter())
        return false;
    // An override cursor needs a QApplication; without one the listing runs with no cursor change.
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool begun = job.BeginJob(ReadSetting(QStringLiteral("Firma_Navn")), title);
    bool whole = begun;
    if (begun) {
        job.PageHeader();
        const QString heading = TablePrintHeading(table);
        printHeading(job, heading);
        table.DisableControls();
        whole = TableFirst(table);
        while (whole && !table.Eof()) {
            // When PrintLine answers false, a new page is started with its heading and the loop
            // goes on to the next record; the current one is not sent again.
            if (!job.PrintLine(TablePrintRecordLine(table))) {
                job.NextPage();
                printHeading(job, heading);
            }
            // False from Next is taken as a failed read, not as the end, which Eof reports in the
            // loop condition. Clearing `whole` stops the loop and sends the job to AbortJob.
            if (!table.Next()) {
                ReportTableReadFailure(table, QStringLiteral("Feil under utskrift av ") + table.TableName(),
                                       QStringLiteral("Utskrift av ") + table.TableName()
                                           + QStringLiteral(" avbrutt, ingenting skrevet ut"));
                whole = false;
            }
        }
        table.EnableControls();
        // A listing that lacks records would pass for the whole table.
        if (whole)
            job.EndJob();
        else
            job.AbortJob();
    }
    if (gui)
        QApplication::restoreOverrideCursor();
    return whole;
}

void InstallTablePrintKey()
{
    SetTableKeyAction(Qt::ControlModifier, Qt::Key_P, [](Table &table) { PrintTable(table, table.TableName()); });
}
