#include "webaddress.h"

#include <QRegularExpression>
#include <QUrl>

QString WebAddressToOpen(const QString &http)
{
    const QString t = http.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char(' ')))
        return QString();
    // Schemes may contain dots, so "firma.no:8080/x" matches with "firma.no:"; the missing "//"
    // after it reveals a host and port.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(t);
    QString address = t;
    // "www.firma.no" and "firma.no:8080/x" are web pages without their scheme.
    if (!m.hasMatch() || !t.mid(m.capturedLength()).startsWith(QStringLiteral("//")))
        address = QStringLiteral("http://") + t;
    const QUrl url(address, QUrl::StrictMode);
    const QString s = url.scheme().toLower();
    if (!url.isValid() || (s != QLatin1String("http") && s != QLatin1String("https")) || url.host().isEmpty())
        return QString();
    return url.toString();
}
