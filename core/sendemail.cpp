#include "sendemail.h"

namespace {

SendEmailHandler &handler()
{
    static SendEmailHandler h;
    return h;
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

void SendEmail(const QString &recipient, const QString &subject, const QString &body, const QString &attachment)
{
    if (handler())
        handler()(recipient, subject, body, attachment);
}
