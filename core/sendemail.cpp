/*
 * Holds one process-wide sender that both install functions write to, so the last one installed
 * replaces the other, and every send ends in the list form of SendEmail.
 */
#include "sendemail.h"

namespace {

SendEmailFilesHandler &handler()
{
    // Built on first use, so it is ready whenever a caller installs a sender.
    static SendEmailFilesHandler installed;
    return installed;
}

} // namespace

void SetSendEmailHandler(SendEmailHandler h)
{
    // Wrapped in the lambda below, an empty function would still count as installed, and calling
    // it would throw std::bad_function_call.
    if (!h) {
        handler() = {};
        return;
    }
    handler() = [h = std::move(h)](const QString &recipient, const QString &subject, const QString &body,
                                   const QStringList &attachments) {
        h(recipient, subject, body, attachments.join(QStringLiteral("; ")));
    };
}

void SetSendEmailFilesHandler(SendEmailFilesHandler h)
{
    handler() = std::move(h);
}

bool SendEmailAvailable()
{
    return bool(handler());
}

void SendEmail(const QString &recipient, const QString &subject, const QString &body,
               const QStringList &attachments)
{
    QStringList files;
    for (const QString &f : attachments)
        if (!f.isEmpty())
            files << f;
    // A copy: the handler may be replaced while its window runs.
    const SendEmailFilesHandler h = handler();
    if (h)
        h(recipient.left(255), subject.left(255), body, files);
}

void SendEmail(const QString &recipient, const QString &subject, const QString &body,
               const QString &attachment)
{
    // Both branches are lists, which selects the overload above rather than this one again.
    SendEmail(recipient, subject, body, attachment.isEmpty() ? QStringList() : QStringList{attachment});
}
