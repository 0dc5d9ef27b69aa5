#pragma once
// The texts of the database error window: the category of an error code, its text from the
// system-error, database or record-rule table, and what the window and the log show for a
// report. Plain functions, so the window itself stays thin.
#include <QString>
#include <QStringList>

// "WIN/DOS" for 1-216, "FlashFiler" for 4097-4101, "BDE" for 9729-9740, otherwise empty.
QString ErrorCategory(int code);

// The system-error table, codes 1-216; empty for codes without a text and outside the table.
QString SystemErrorText(int code);

// The program's own connection and table codes, 4097-4101; empty otherwise.
QString DatabaseCodeText(int code);

// The record-rule table, 9729-9740; empty otherwise.
QString RecordRuleText(int code);

// Everything one report shows and logs.
struct ErrorReport {
    QString heading;     // Label1
    QString secondLine;  // Label2
    QString panel[3];    // category, code, detail text
    QStringList logLines;
};

// The report for a code with the caller's message and detail (each cut to 255 characters).
ErrorReport MakeErrorReport(int code, const QString &message, const QString &detail);
