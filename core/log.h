#pragma once
// The program's log file and the small text-file operations it is built on.
//
// Lines are the local date and time (short date and long time format of the locale) and the
// message, in Windows-1252 with CR LF. Messages beginning "FEIL:" or "ERROR:" count as
// errors, "ADVARSEL:" or "WARNING:" as warnings.
#include "textfile.h"

#include <QString>

// Appends one line. Returns 0 on success, the close's error code on failure, and -1 when
// logging is off or the log file is not determined yet (nothing is written then).
int WriteLog(const QString &message);
void ClearLog();                 // empties the log whatever the log switch; errors back to 0
QString LogFolder();             // created when missing
QString LogFileName();           // computes and remembers the log file path
QString LogFilePath();           // the remembered path, empty before LogFileName()
void LogLogin();                 // the LOGIN line
int LogErrorCount();
int LogWarningCount();
// "AVSLUTTER PROGRAM. <e> feilmeldinger og <w> advarsler"
QString LogClosingSummary();
// The time stamp a log line starts with.
QString LogTimeStamp();

// Text-file operations. The three opening operations and the close show a box titled "FEIL"
// when they fail; every one returns the system's error number, 0 for success.
int OpenTextRead(TextFile &file, const QString &path);
int OpenTextAppend(TextFile &file, const QString &path);
int CreateTextFile(TextFile &file, const QString &path);
int WriteTextLine(TextFile &file, const QString &text); // no box
int CloseTextFile(TextFile &file);
int AppendTextLine(const QString &path, const QString &text);
// The same box for a file written another way (the table exports).
void ShowTextFileFailure(const QString &text);

// Back to the state before start-up: no path, counts 0. Used by ResetSettingsStore().
void ResetLogState();
