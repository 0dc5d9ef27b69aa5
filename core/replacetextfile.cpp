#include "replacetextfile.h"

#include "cp1252.h"
#include "log.h"
#include "safefile.h"

#include <QFileInfo>

bool ReplaceTextFile(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        appendCp1252(bytes, line);
        bytes.append("\r\n");
    }
    // A file without write permission is read-only for everyone, as the text-file
    // operations treat it; the super-user would otherwise replace it regardless.
    const QFileInfo info(path);
    QString why;
    if (info.exists() && info.isFile() && !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
        why = QStringLiteral("%1: filen er skrivebeskyttet").arg(path);
    else {
        ReplaceOptions options;
        options.newFileMode = 0644;
        if (ReplaceFileContent(path, bytes, options, &why))
            return true;
    }
    WriteLog(QStringLiteral("FEIL: Kunne ikke skrive filen %1").arg(why));
    ShowTextFileFailure(QStringLiteral("Feil under oppretting av ny fil: %1").arg(why));
    return false;
}

bool ReplaceTextFileWithText(const QString &path, const QString &text)
{
    if (text.isEmpty())
        return ReplaceTextFile(path, {});
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // A trailing line break ends the last line rather than starting an empty one.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return ReplaceTextFile(path, lines);
}
