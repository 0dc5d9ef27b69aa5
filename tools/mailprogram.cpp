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
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(recipient, "@,.-_+"));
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
    if (name == QLatin1String("SeaMonkey")) {
        QString file = attachment;
        if (!file.isEmpty()) {
            file.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // An absolute path here already starts with "/": the address has three slashes.
            file = (file.startsWith(QLatin1Char('/')) ? QStringLiteral("file://") : QStringLiteral("file:///")) + file;
        }
        return {QStringLiteral("seamonkey"), ComposeArguments(recipient, subject, body, file), {}};
    }
    return {{}, {}, mailtoAddress(recipient)};
}

bool StartMailProgram(const MailProgramCall &call)
{
    if (!call.document.isEmpty())
        return OpenDocument(call.document);
    return OpenDocumentArgs(call.program, call.arguments);
}
