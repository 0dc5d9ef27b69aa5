/*
 * Checks for an executable updater in the recorded bin folder, points that folder at this
 * program's own when the check fails, and checks again before starting it. Both outcomes are
 * logged, and the quit request is posted as the last step, only on the path where the start
 * succeeded.
 */
#include "programupdate.h"

#include "errorseam.h"
#include "log.h"
#include "settings.h"
#include "systemqueries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace {

bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString UpdaterFileName()
{
    return QStringLiteral("oppdater");
}

bool StartProgramUpdate()
{
    QString folder = varnholtpath(QStringLiteral("bin"));
    if (!isProgram(QDir(folder).filePath(UpdaterFileName()))) {
        const QString own = QFileInfo(ProgramFilePath()).absolutePath() + QLatin1Char('/');
        SetFolderPath(QStringLiteral("bin"), own);
        folder = varnholtpath(QStringLiteral("bin"));
    }
    const QString updater = QDir(folder).filePath(UpdaterFileName());
    WriteLog(QStringLiteral("Starter oppdatering av programmet..."));
    // The check is repeated because the folder may just have changed; when it fails, the start is
    // not tried.
    if (!isProgram(updater) || !OpenDocumentArgs(updater, {ProgramFilePath()}, folder)) {
        WriteLog(QStringLiteral("FEIL: Kan ikke starte oppdateringsprogrammet ") + updater);
        ReportFailure({FailureKind::Notice, QStringLiteral("Kan ikke oppdatere programmet"),
                       {QStringLiteral("Finner ikke oppdateringsprogrammet ") + updater,
                        QStringLiteral("Kontakt Administrator")}, 0});
        return false;
    }
    WriteLog(QStringLiteral("Avslutter ") + ProgramFilePath() + QStringLiteral(" for å oppdatere i fra internett."));
    // Quitting closes every window as the user would, then start-up's end runs.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    // The quit is only queued, so the caller gets this value before the program ends.
    return true;
}
