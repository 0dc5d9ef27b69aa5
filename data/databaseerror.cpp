/*
 * Logs every line of the report before passing the failure on, so the log is already written when
 * the seam reacts.
 */
#include "databaseerror.h"

#include "dataflags.h"
#include "errorseam.h"
#include "errortexts.h"
#include "log.h"

void DatabaseErrorText(int code, const QString &message, const QString &detail)
{
    if (OpeningAllTables())
        return;
    const ErrorReport report = MakeErrorReport(code, message, detail);
    for (const QString &line : report.logLines)
        WriteLog(line);
    ReportFailure({FailureKind::Database, message, {detail}, code});
}
