/*
 * Settles TZ first, then has tzset() make the C library read it.
 */
#include "localtimezone.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

void PinLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}
