/*
 * Keeps the log's path and its two counts in one in-memory state, and opens, writes and closes the
 * log file anew for each line. LogFileName() has to run before WriteLog() can write, since an
 * empty path makes it return -1. A line goes from WriteLog() through AppendTextLine() to the
 * text-file wrappers, which pass on TextFile's return codes and report a failed open, create or
 * close through showFailure().
 */
#include "log.h"

#include "fileutils.h"
#include "settings.h"
#include "systemqueries.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>

#include <cstdio>

namespace {

struct LogState
{
    QString path;
    int errors = 0;
    int warnings = 0;
};

// Built on first use, so a call from another file's static initialiser still finds it constructed.
LogState &ls()
{
    static LogState s;
    return s;
}

// The text-file operations report their failures themselves, as the suite's programs do.
// Without a GUI (early start-up, a command-line tool) the text goes to standard error.
void showFailure(const QString &text)
{
    // The cast gives null both without an application object and with a plain QCoreApplication,
    // which cannot show widgets. Nothing here may call WriteLog(): a log file that fails to open
    // would then report itself without end.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("FEIL"), text, QMessageBox::Ok);
        box.exec();
        return;
    }
    std::fprintf(stderr, "FEIL: %s\n", text.toLocal8Bit().constData());
}

QString openFailure(const QString &path, int code)
{
    return QStringLiteral("Feil under åpning av %1  (%2)").arg(path).arg(code);
}

} // namespace

QString LogTimeStamp()
{
    const QLocale locale;
    // One reading of the clock serves both parts, so midnight cannot fall between date and time.
    const QDateTime now = QDateTime::currentDateTime();
    // The C locale is no choice of the user's; the program's own form is then used.
    QString dateFormat = locale.language() == QLocale::C ? QStringLiteral("dd.MM.yyyy")
                                                         : locale.dateFormat(QLocale::ShortFormat);
    QString timeFormat = locale.language() == QLocale::C ? QStringLiteral("HH:mm:ss")
                                                         : locale.timeFormat(QLocale::LongFormat);
    // Qt's long time format ends with the time zone, which a log line does not carry.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    // "HH:mm:ss tttt" becomes "HH:mm:ss"; a zone in the middle leaves one space, so its neighbours
    // stay apart.
    timeFormat = timeFormat.replace(zone, QStringLiteral(" ")).trimmed();
    return locale.toString(now.date(), dateFormat) + QLatin1Char(' ') + locale.toString(now.time(), timeFormat);
}

int WriteLog(const QString &message)
{
    LogState &s = ls();
    if (!LogSwitch() || s.path.isEmpty())
        return -1;
    const int rc = AppendTextLine(s.path, LogTimeStamp() + QLatin1Char(' ') + message);
    // The prefix must stand at the very start, in capitals. A message counts even when its append
    // failed, but not when the early return above skipped it.
    if (message.startsWith(QLatin1String("ERROR:")) || message.startsWith(QLatin1String("FEIL:")))
        ++s.errors;
    else if (message.startsWith(QLatin1String("WARNING:")) || message.startsWith(QLatin1String("ADVARSEL:")))
        ++s.warnings;
    return rc;
}

void ClearLog()
{
    LogState &s = ls();
    s.errors = 0;
    if (s.path.isEmpty())
        return;
    // A log that cannot be created gives its one box and start-up goes on.
    TextFile f;
    if (CreateTextFile(f, s.path) != 0)
        return;
    WriteTextLine(f, LogTimeStamp() + QStringLiteral(" LOGGFIL TØMT (TextFile.ClearLog)."));
    CloseTextFile(f);
}

QString LogFolder()
{
    const QString path = varnholtpath(QStringLiteral("log"));
    if (!QFileInfo(path).isDir()) {
        // A missing folder is replaced by one under the base folder, which is set as the "log"
        // path before the path is looked up again below.
        const QString own = BaseFolder() + QStringLiteral("log/");
        SetFolderPath(QStringLiteral("log"), own);
        QDir().mkpath(own);
    }
    return varnholtpath(QStringLiteral("log"));
}

QString LogFileName()
{
    ls().path = LogFolder() + ChangeExtension(QFileInfo(ProgramFilePath()).fileName(), QStringLiteral("log"));
    return ls().path;
}

QString LogFilePath()
{
    return ls().path;
}

void LogLogin()
{
    // All four texts go in with one arg() call, so "%2" inside a user name is not taken for a
    // placeholder.
    WriteLog(QStringLiteral("LOGIN: %1  node: %2.%3 IP:%4")
                 .arg(QueryLogonUserName(), QueryComputerName(), QueryNetworkDomain(), QueryIpAddress()));
}

int LogErrorCount()
{
    return ls().errors;
}

int LogWarningCount()
{
    return ls().warnings;
}

QString LogClosingSummary()
{
    return QStringLiteral("AVSLUTTER PROGRAM. %1 feilmeldinger og %2 advarsler").arg(ls().errors).arg(ls().warnings);
}

int OpenTextRead(TextFile &file, const QString &path)
{
    const int rc = file.openRead(path);
    if (rc != 0)
        showFailure(openFailure(path, rc));
    return rc;
}

int OpenTextAppend(TextFile &file, const QString &path)
{
    const int rc = file.openAppend(path);
    if (rc != 0)
        showFailure(openFailure(path, rc));
    return rc;
}

int CreateTextFile(TextFile &file, const QString &path)
{
    const int rc = file.create(path);
    if (rc != 0)
        showFailure(QStringLiteral("Feil under oppretting av ny fil: %1  (%2)").arg(path).arg(rc));
    return rc;
}

int WriteTextLine(TextFile &file, const QString &text)
{
    return file.writeLine(text);
}

int CloseTextFile(TextFile &file)
{
    const int rc = file.close();
    if (rc != 0)
        showFailure(QStringLiteral("Feil under lukking av fil"));
    return rc;
}

int AppendTextLine(const QString &path, const QString &text)
{
    TextFile f;
    if (QFileInfo::exists(path))
        OpenTextAppend(f, path);
    else
        CreateTextFile(f, path);
    WriteTextLine(f, text);
    return CloseTextFile(f);
}

void ShowTextFileFailure(const QString &text)
{
    showFailure(text);
}

void ResetLogState()
{
    // WriteLog() returns -1 after this until LogFileName() sets a path again.
    ls() = LogState();
}
