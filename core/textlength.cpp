/*
 * Walks UTF-16 text one code point at a time; counting and cutting share one test for a surrogate
 * pair, so both agree on where a character ends.
 */
#include "textlength.h"

namespace {

bool pairAt(QStringView text, qsizetype i)
{
    return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate();
}

} // namespace

qsizetype CodePointCount(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (pairAt(text, i))
            ++i;
    return n;
}

qsizetype CodePointPrefixSize(QStringView text, qsizetype count)
{
    // For a letter, an emoji and a letter (4 units), a count of 2 returns 3.
    qsizetype i = 0;
    for (qsizetype n = 0; n < count && i < text.size(); ++n)
        i += pairAt(text, i) ? 2 : 1;
    return i;
}

QString WithoutNulCharacters(const QString &text)
{
    if (!text.contains(QChar(0)))
        return text;
    QString s = text;
    s.remove(QChar(0));
    return s;
}
