#include "log.h"

// First cut: counts only; the file comes next.
namespace {
int g_errors = 0;
int g_warnings = 0;
QString g_path;
} // namespace

int WriteLog(const QString &message)
{
    if (message.startsWith("FEIL:") || message.startsWith("ERROR:"))
        ++g_errors;
    else if (message.startsWith("ADVARSEL:") || message.startsWith("WARNING:"))
        ++g_warnings;
    return -1;
}
void ClearLog() { g_errors = 0; }
QString LogFolder() { return {}; }
QString LogFileName() { return g_path; }
QString LogFilePath() { return g_path; }
void LogLogin() {}
int LogErrorCount() { return g_errors; }
int LogWarningCount() { return g_warnings; }
QString LogClosingSummary()
{
    return QStringLiteral("AVSLUTTER PROGRAM. %1 feilmeldinger og %2 advarsler").arg(g_errors).arg(g_warnings);
}
QString LogTimeStamp() { return {}; }
int OpenTextRead(TextFile &f, const QString &p) { return f.openRead(p); }
int OpenTextAppend(TextFile &f, const QString &p) { return f.openAppend(p); }
int CreateTextFile(TextFile &f, const QString &p) { return f.create(p); }
int WriteTextLine(TextFile &f, const QString &t) { return f.writeLine(t); }
int CloseTextFile(TextFile &f) { return f.close(); }
int AppendTextLine(const QString &, const QString &) { return 0; }
void ResetLogState() { g_errors = g_warnings = 0; g_path.clear(); }
