#include "mailaddress.h"

#include <QRegularExpression>

#include <algorithm>

bool IsMailAddress(const QString &address)
{
    // Local part: the dot-atoms of RFC 5322 (UTF-8 letters allowed, as SMTPUTF8 servers
    // take them); domain: labels or an address literal.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[^\s@<>()\[\]\\,;:"]+(\.[^\s@<>()\[\]\\,;:"]+)*@)"
        R"(((\w([\w-]*\w)?)(\.\w([\w-]*\w)?)*|\[[0-9A-Fa-f:.]+\])$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return address.size() <= 254 && pattern.match(address).hasMatch()
           && !address.startsWith(QLatin1Char('.'));
}

bool ParseRecipientList(const QString &list, QStringList &addresses, QString &why)
{
    addresses.clear();
    if (list.trimmed().isEmpty()) {
        why = QStringLiteral("ingen mottager");
        return false;
    }
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    const QStringList entries = list.split(separators);
    for (const QString &raw : entries) {
        QString entry = raw.trimmed();
        if (entry.isEmpty()) {
            why = QStringLiteral("tom adresse i mottagerlisten \"%1\"").arg(list);
            addresses.clear();
            return false;
        }
        // No line end or other control character may reach the server's command line.
        const bool control = std::any_of(entry.begin(), entry.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
        if (control) {
            why = QStringLiteral("ugyldig tegn i mottagerlisten");
            addresses.clear();
            return false;
        }
        // "Name <address>": the address between the brackets.
        const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
        if (open >= 0 && entry.endsWith(QLatin1Char('>')))
            entry = entry.mid(open + 1, entry.size() - open - 2).trimmed();
        if (!IsMailAddress(entry)) {
            why = QStringLiteral("ugyldig adresse \"%1\"").arg(raw.trimmed());
            addresses.clear();
            return false;
        }
        addresses << entry;
    }
    return true;
}
