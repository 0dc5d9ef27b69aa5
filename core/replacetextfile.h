#pragma once
// Rewrites a whole text file (Windows-1252, CR LF lines) so that the file on disk is either
// the old one or the whole new one, never half of it. A failure shows the text-file
// operations' box titled "FEIL" and leaves the old file as it was.
#include <QString>
#include <QStringList>

bool ReplaceTextFile(const QString &path, const QStringList &lines);
// The same for a text whose lines are split at its line breaks (a memo's text). An empty text
// gives an empty file.
bool ReplaceTextFileWithText(const QString &path, const QString &text);
