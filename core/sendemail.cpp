#include "sendemail.h"

namespace {

SendEmailHandler &handler()
{
    static SendEmailHandler installed;
    return installed;
}

} // namespace

void SetSendEmailHandler(SendEmailHandler h)
{
    handler() = std::move(h);
}

bool SendEmailAvailable()
{
    return bool(handler());
}

void SendEmail(const QString &recipient, const QString &subject, const QString &body,
               const QString &attachment)
{
    // A copy: the handler may be replaced while its window runs.
    const SendEmailHandler h = handler();
    if (h)
        h(recipient.left(255), subject.left(255), body, attachment);
}
