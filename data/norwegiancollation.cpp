/*
 * Compares two texts in Norwegian alphabetical order. CompareNorwegianUtf8 decodes both with
 * nextUtf8 and lets the first pair of differing weights decide; only when the weights agree to the
 * end do length and then the bytes count. CompareNorwegian converts to UTF-8 and calls it, so both
 * forms give one order. A changed weight changes that order, and a database index built under the
 * old one would no longer match.
 */
#include "norwegiancollation.h"

#include <QChar>
#include <cstring>

namespace {

// Primary weight of one character. Letters sit in one block in Norwegian order; digits and
// punctuation keep their code point order below the letters; everything else above.
uint weight(char32_t c)
{
    if (c < 128) {
        if (c >= 'a' && c <= 'z')
            return 1000 + (c - 'a') * 4;
        if (c >= 'A' && c <= 'Z')
            return 1000 + (c - 'A') * 4;
        return c;
    }
    // These have to come before the decomposition below, which would make å an a and ü a u.
    switch (c) {
    case U'æ': case U'Æ': case U'ä': case U'Ä':
        return 1000 + 26 * 4;
    case U'ø': case U'Ø': case U'ö': case U'Ö':
        return 1000 + 27 * 4;
    case U'å': case U'Å':
        return 1000 + 28 * 4;
    case U'ü': case U'Ü':
        return 1000 + ('y' - 'a') * 4;
    case U'ß':
        return 1000 + ('s' - 'a') * 4;
    default:
        break;
    }
    if (c < 0x250) {
        // Latin letters with accents sort with their base letter.
        const QString d = QChar(char16_t(c)).decomposition();
        // é decomposes to e and an accent, so it gets the weight of e, 1016.
        if (!d.isEmpty()) {
            const char16_t b = d.at(0).unicode();
            if (b < 128 && ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')))
                return weight(b);
        }
    }
    // The letters end at 1112 with å, so this stays above them.
    return 2000 + uint(c);
}

// Decodes one UTF-8 character; malformed bytes count as themselves.
char32_t nextUtf8(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else
        return c;
    for (int i = 0; i < extra; ++i) {
        // A broken sequence gives U+FFFD, and the byte that broke it stays unread to start the
        // next character.
        if (p >= end || (*p & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

} // namespace

int CompareNorwegianUtf8(const char *a, int lengthA, const char *b, int lengthB, bool caseInsensitive)
{
    const auto *pa = reinterpret_cast<const unsigned char *>(a);
    const auto *pb = reinterpret_cast<const unsigned char *>(b);
    const auto *ea = pa + lengthA;
    const auto *eb = pb + lengthB;
    while (pa < ea && pb < eb) {
        const uint wa = weight(nextUtf8(pa, ea));
        const uint wb = weight(nextUtf8(pb, eb));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    // All weights were equal so far, so the shorter text comes first.
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    if (caseInsensitive)
        return 0;
    // UTF-8 byte order is code point order.
    const int n = qMin(lengthA, lengthB);
    // Breaks the tie between texts of equal weights: 'A' (0x41) comes before 'a' (0x61).
    const int r = n > 0 ? std::memcmp(a, b, size_t(n)) : 0;
    if (r != 0)
        return r < 0 ? -1 : 1;
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

int CompareNorwegian(QStringView a, QStringView b, bool caseInsensitive)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return CompareNorwegianUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()), caseInsensitive);
}
