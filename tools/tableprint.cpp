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
    job.SetBold(true);
    job.Canvas()->setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
    job.PrintLine(heading);
    job.Canvas()->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    job.SetBold(false);
}

} // namespace

bool PrintTable(Table &table, const QString &title)
{
    PrintJob &job = PrintJob::instance();
    if (!job.SelectPrinter())
        return false;
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool begun = job.BeginJob(ReadSetting(QStringLiteral("Firma_Navn")), title);
    if (begun) {
        job.PageHeader();
        const QString heading = TablePrintHeading(table);
        printHeading(job, heading);
        table.DisableControls();
        if (TableFirst(table)) {
            while (!table.Eof()) {
                if (!job.PrintLine(TablePrintRecordLine(table))) {
                    job.NextPage();
                    printHeading(job, heading);
                }
                if (!table.Next())
                    break;
            }
        }
        table.EnableControls();
        job.EndJob();
    }
    if (gui)
        QApplication::restoreOverrideCursor();
    return begun;
}

void InstallTablePrintKey()
{
    SetTableKeyAction(Qt::ControlModifier, Qt::Key_P, [](Table &table) { PrintTable(table, table.TableName()); });
}
