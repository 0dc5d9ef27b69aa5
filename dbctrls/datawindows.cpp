/*
 * Sends database failures to a modal error form, and other failures and all questions to the plain
 * helpers.
 */
#include "datawindows.h"

#include "errortexts.h"
#include "tableops.h"
#include "terrorform.h"
#include "tinfodialog.h"

void DataWindows::Report(const Failure &failure)
{
    if (failure.kind != FailureKind::Database) {
        ShowPlainFailure(failure);
        return;
    }
    TErrorForm form;
    // Only the first detail line is passed on; value(0) gives an empty text when there are none.
    form.ShowReport(MakeErrorReport(failure.code, failure.heading, failure.lines.value(0)));
    form.exec();
}

bool DataWindows::Ask(const Question &question)
{
    return AskPlain(question);
}

void InstallDataWindows()
{
    // Static, so that the address given to the seam stays valid after this function returns.
    static DataWindows windows;
    SetErrorSeam(&windows);
    SetTableKeyAction(Qt::ShiftModifier, Qt::Key_F1, ShowTableInfo);
}
