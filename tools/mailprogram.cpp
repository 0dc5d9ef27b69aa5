/*
 * Builds the command or address that hands a message to an external mail program, and starts it.
 * ExternalMailCall picks the program by name and fills a MailProgramCall with either a program and
 * its arguments or a document to open; StartMailProgram then carries it out. The compose text has
 * no escapes, so characters that would break its quoting are removed from the values before they
 * are joined.
 */
#include "mailprogram.h"

#include "systemqueries.h"

#include <QUrl>

namespace {

QString without(QString text, const QString &characters)
{
    for (QChar c : characters)
        text.remove(c);
    return text;
}

// The recipient piece is written even when empty, the others only if something is left after the
// removal. The subject stands without quotes, so it loses commas but may keep an apostrophe, while
// the quoted values keep their commas. Subject "Hi, you" becomes subject=Hi you.
QString composeText(const QString &recipient, const QString &subject, const QString &body,
                    const QString &attachment)
{
    const QString quotes = QStringLiteral("\"'");
    QString text = QStringLiteral("to='") + without(recipient, quotes) + QLatin1Char('\'');
    const QString s = without(subject, QStringLiteral("\","));
    if (!s.isEmpty())
        text += QStringLiteral(",subject=") + s;
    const QString b = without(body, quotes);
    if (!b.isEmpty())
        text += QStringLiteral(",body='") + b + QLatin1Char('\'');
    const QString a = without(attachment, quotes);
    if (!a.isEmpty())
        text += QStringLiteral(",attachment='") + a + QLatin1Char('\'');
    return text;
}

// A mailto: address whose recipient cannot add headers (a "?attach=" of its own) to it.
QString mailtoAddress(const QString &recipient)
{
    // The listed characters stay as they are, so a comma can still part several recipients, while
    // "?", "&" and "=" are encoded: "a@b?x=1" ends as "a@b%3Fx%3D1".
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(recipient, "@,.-_+"));
}

// A file as a file:/// address (Windows separators turned).
QString fileAddress(QString file)
{
    if (file.isEmpty())
        return file;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An absolute path here already starts with "/": the address has three slashes.
    return (file.startsWith(QLatin1Char('/')) ? QStringLiteral("file://") : QStringLiteral("file:///")) + file;
}

} // namespace

QString ComposeArgument(const QString &recipient, const QString &subject, const QString &body,
                        const QString &attachment)
{
    return QStringLiteral("-compose \"") + composeText(recipient, subject, body, attachment) + QLatin1Char('"');
}

QStringList ComposeArguments(const QString &recipient, const QString &subject, const QString &body,
                             const QString &attachment)
{
    // The text is one list element, so its spaces need no outer double quotes, unlike in
    // ComposeArgument, which builds a single string.
    return {QStringLiteral("-compose"), composeText(recipient, subject, body, attachment)};
}

MailProgramCall ExternalMailCall(const QString &mailProgram, const QString &recipient, const QString &subject,
                                 const QString &body, const QString &attachment)
{
    const QString name = mailProgram.left(30);
    if (name == QLatin1String("Lotus Notes"))
        return {QStringLiteral("notes"), {mailtoAddress(recipient)}, {}};
    if (name == QLatin1String("Mozilla"))
        return {QStringLiteral("mozilla"), ComposeArguments(recipient, subject, body, attachment), {}};
    if (name == QLatin1String("Thunderbird"))
        return {QStringLiteral("thunderbird"), ComposeArguments(recipient, subject, body, attachment), {}};
    if (name == QLatin1String("SeaMonkey"))
        return {QStringLiteral("seamonkey"), ComposeArguments(recipient, subject, body, fileAddress(attachment)), {}};
    return {{}, {}, mailtoAddress(recipient)};
}

MailProgramCall ExternalMailCall(const QString &mailProgram, const QString &recipient, const QString &subject,
                                 const QString &body, const QStringList &attachments)
{
    QStringList files;
    for (const QString &f : attachments)
        if (!f.isEmpty())
            files << f;
    // Empty names were dropped above, so a list of "" and one file counts as one. With no files at
    // all, value(0) gives an empty string and the attachment piece is left out.
    if (files.size() <= 1)
        return ExternalMailCall(mailProgram, recipient, subject, body, files.value(0));
    const QString name = mailProgram.left(30);
    const char *program = name == QLatin1String("Mozilla")       ? "mozilla"
                          : name == QLatin1String("Thunderbird") ? "thunderbird"
                          : name == QLatin1String("SeaMonkey")   ? "seamonkey"
                                                                 : nullptr;
    // The empty QString selects the single-file overload, which handles the remaining programs
    // without attachments.
    if (!program)
        return ExternalMailCall(mailProgram, recipient, subject, body, QString());
    // The list's commas part the files, so a comma inside a name is written as in an address.
    QStringList addresses;
    for (const QString &f : files)
        addresses << fileAddress(f).replace(QLatin1Char(','), QLatin1String("%2C"));
    return {QString::fromLatin1(program),
            ComposeArguments(recipient, subject, body, addresses.join(QLatin1Char(','))), {}};
}

bool StartMailProgram(const MailProgramCall &call)
{
    // A document takes precedence; program and arguments are used only when it is empty.
    if (!call.document.isEmpty())
        return OpenDocument(call.document);
    return OpenDocumentArgs(call.program, call.arguments);
}
