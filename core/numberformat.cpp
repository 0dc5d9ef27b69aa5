#include "numberformat.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

double ParseNumber(const QString &text)
{
    QByteArray kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        if (c == QLatin1Char(','))
            c = QLatin1Char('.');
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'E')
            kept.append(char(u));
    }
    // The whole remainder must be one number; "1.2.3" or "5-" are not read as a prefix.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:E[+-]?[0-9]+)?$"));
    if (!number.match(QLatin1String(kept)).hasMatch())
        return 0.0;
    const char *begin = kept.constData();
    const char *end = begin + kept.size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    // from_chars wants the exponent marker in either case but no leading '+'; it is also
    // independent of the C locale, which Qt sets from the environment.
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

static QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals < 0 ? 0 : decimals);
}

QString FormatNumber(double value, int width, int decimals)
{
    if (width == 0 && decimals == 0) {
        QString s = fixed(value, 2);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    const QString s = fixed(value, decimals);
    if (width == 100)
        return s;
    return s.rightJustified(width, QLatin1Char(' '));
}

QString FormatGrouped(double value)
{
    QString s = FormatNumber(value, 14, 2);
    qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = s.size();
    // Insert before the digit that starts each group. Where no digit stands to the left
    // (small numbers, or a minus sign) the space goes to the front instead, so that the
    // width stays the same and "-123.45" never turns into "- 123.45".
    qsizetype shift = 0;
    for (qsizetype at : {point - 3, point - 6}) {
        if (at <= 0)
            continue;
        at += shift;
        if (s.at(at - 1).isDigit()) {
            s.insert(at, QLatin1Char(' '));
        } else {
            s.prepend(QLatin1Char(' '));
            ++shift;
        }
    }
    return s;
}
