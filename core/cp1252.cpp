/*
 * Converts text between Unicode and code page 1252, with one table serving both directions:
 * indexed when decoding, searched when encoding. The appending functions enlarge the buffer to the
 * greatest possible length, write through a pointer and cut off the surplus. The UTF-8 route
 * avoids a QString; on input it does not handle it restores the buffer and returns false, so the
 * caller can convert another way.
 */
#include "cp1252.h"

namespace {

// Code points of the bytes 0x80 to 0x9F; the unassigned ones keep their own value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes outside 0x80 to 0x9F equal their code points. The rest are searched for: U+20AC is entry 0
// and gives 0x80, and a character not found becomes '?'.
char encodeOne(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray toCp1252(const QString &text)
{
    QByteArray out;
    appendCp1252(out, text);
    return out;
}

void appendCp1252(QByteArray &out, QStringView text)
{
    // Written straight into the buffer: exports pass whole tables through here.
    const qsizetype n = text.size();
    const QChar *src = text.data();
    const qsizetype start = out.size();
    out.resize(start + n);
    // Taken after the resize, which may move the buffer.
    char *dst = out.data() + start;
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        if (c < 0x80) {
            dst[o++] = static_cast<char>(c);
            continue;
        }
        // A character outside the basic plane is one character, so one '?'.
        if (src[i].isHighSurrogate() && i + 1 < n && src[i + 1].isLowSurrogate()) {
            dst[o++] = '?';
            ++i;
            continue;
        }
        // A lone surrogate also ends up here and becomes '?', as it is not in the table.
        dst[o++] = encodeOne(c);
    }
    out.truncate(start + o);
}

namespace {

template <bool RefuseControls>
bool utf8AsCp1252(QByteArray &out, QByteArrayView utf8)
{
    const auto *src = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype n = utf8.size();
    const qsizetype start = out.size();
    out.resize(start + n); // never more bytes than the UTF-8 has
    char *dst = out.data() + start;
    qsizetype o = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = src[i];
        if (b < 0x80) {
            // C0 and DEL: b - 0x20 wraps round for the former.
            if (RefuseControls && static_cast<unsigned char>(b - 0x20) >= 0x5F) {
                // 0x0A gives 0xEA and 0x7F gives 0x5F, both refused; 0x7E gives 0x5E and passes.
                out.truncate(start);
                return false;
            }
            dst[o++] = static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t c;
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (src[i + 1] & 0xC0) == 0x80) {
            // C3 A6 gives 3 << 6 | 0x26 = 0xE6. Lead bytes C0 and C1 are left out because they
            // could only start overlong forms.
            c = char32_t(b & 0x1F) << 6 | (src[i + 1] & 0x3F);
            if (RefuseControls && c <= 0x9F) {
                out.truncate(start);
                return false;
            }
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && i + 2 < n && (src[i + 1] & 0xC0) == 0x80 && (src[i + 2] & 0xC0) == 0x80) {
            // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC, which encodeOne turns into 0x80.
            c = char32_t(b & 0x0F) << 12 | char32_t(src[i + 1] & 0x3F) << 6 | (src[i + 2] & 0x3F);
            // Overlong forms, surrogates, the byte order mark and non-characters go the
            // general way.
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF || (c >= 0xFDD0 && c <= 0xFDEF)
                || c >= 0xFFFE) {
                out.truncate(start);
                return false;
            }
            i += 3;
        } else {
            // Stray continuation bytes, cut-off sequences and four-byte characters end here, with
            // the earlier content of out intact.
            out.truncate(start);
            return false;
        }
        dst[o++] = encodeOne(c);
    }
    out.truncate(start + o);
    return true;
}

} // namespace

bool appendUtf8AsCp1252(QByteArray &out, QByteArrayView utf8)
{
    return utf8AsCp1252<false>(out, utf8);
}

bool appendPlainUtf8AsCp1252(QByteArray &out, QByteArrayView utf8)
{
    return utf8AsCp1252<true>(out, utf8);
}

QString fromCp1252(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        // One byte gives one character, so the length set above is final.
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}
