#pragma once
// The user's external mail program: which one the setting names, and how it is started with
// the message. Programs get their arguments one by one, never through a shell.
#include <QString>
#include <QStringList>

struct MailProgramCall {
    QString program;        // started from the search path; empty when `document` is used
    QStringList arguments;
    QString document;       // opened with the desktop's default handler ("mailto:...")
};

// The compose text as the mail programs read it on a command line:
// -compose "to='...',subject=...,body='...',attachment='...'", the optional pieces left out
// when empty. Double quotes are left out of every value, single quotes out of the quoted
// ones and commas out of the subject, so that no value can end its piece early.
QString ComposeArgument(const QString &recipient, const QString &subject, const QString &body,
                        const QString &attachment);
// The same as the argument list a program receives: "-compose" and the text between the
// double quotes.
QStringList ComposeArguments(const QString &recipient, const QString &subject, const QString &body,
                             const QString &attachment);

// How `mailProgram` (its first 30 characters, case counting) is started: "Lotus Notes",
// "Mozilla", "Thunderbird", "SeaMonkey" (the attachment as a file:/// address); any other
// value the desktop's mail handler with only the recipient.
MailProgramCall ExternalMailCall(const QString &mailProgram, const QString &recipient, const QString &subject,
                                 const QString &body, const QString &attachment);
// The same with any number of files. One file goes as above; several go as one list of
// file:/// addresses separated by commas (attachment='file:///a,file:///b', a comma in a
// name written %2C), the form Mozilla, Thunderbird and SeaMonkey read. Lotus Notes and the
// desktop's mail handler get the recipient only, as with one file.
MailProgramCall ExternalMailCall(const QString &mailProgram, const QString &recipient, const QString &subject,
                                 const QString &body, const QStringList &attachments);

// Starts the call (with the wait cursor while the system starts it). False when nothing
// could be started.
bool StartMailProgram(const MailProgramCall &call);
