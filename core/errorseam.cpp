/*
 * Routes failure reports and yes/no questions to an installed handler, or to plain windows when
 * there is none. The handler is one process-wide pointer, swapped by SetErrorSeam and read at
 * every report or question. A handler may pass a kind on to the plain functions, but not to
 * ReportFailure or AskUser, which would lead straight back to it.
 */
#include "errorseam.h"

#include "dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

// Not owned: nothing here deletes it, so the installer keeps it alive until another takes its
// place.
ErrorSeam *g_seam = nullptr;

} // namespace

ErrorSeam *SetErrorSeam(ErrorSeam *seam)
{
    ErrorSeam *old = g_seam;
    g_seam = seam;
    return old;
}

void ReportFailure(const Failure &failure)
{
    if (g_seam)
        g_seam->Report(failure);
    else
        ShowPlainFailure(failure);
}

bool AskUser(const Question &question)
{
    return g_seam ? g_seam->Ask(question) : AskPlain(question);
}

void ShowPlainFailure(const Failure &failure)
{
    QStringList parts{failure.heading};
    parts += failure.lines;
    // Empty parts would leave double spaces in the joined text: "A", "", "B" gives "A B".
    parts.removeAll(QString());
    const QString text = parts.join(QLatin1Char(' '));
    // Without a GUI (early start-up, a command-line tool) the text goes to standard error.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "FEIL: %s\n", text.toLocal8Bit().constData());
        return;
    }
    switch (failure.kind) {
    case FailureKind::Notice:
        // value() gives an empty string where the list is shorter than two lines.
        ShowMessageWindow(failure.heading, failure.lines.value(0), failure.lines.value(1), MsgInformation);
        return;
    case FailureKind::Printer: {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("FEIL"), text, QMessageBox::Ok);
        box.exec();
        return;
    }
    case FailureKind::Database:
    case FailureKind::File:
    case FailureKind::Network: {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("FEIL"), text, QMessageBox::Ok);
        box.exec();
        return;
    }
    }
}

bool AskPlain(const Question &question)
{
    // With no window to ask in, the default answer stands, also for a delete question.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return question.defaultAnswer;
    if (question.kind == QuestionKind::Delete)
        return AskYesNo(question.text);
    return AskJaNei(question.text, question.defaultAnswer);
}
