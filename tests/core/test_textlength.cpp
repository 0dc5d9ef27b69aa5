// Character counts and cuts of texts holding characters outside the Basic Multilingual Plane.
#include "textlength.h"

#include <gtest/gtest.h>
#include <ostream>

void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");   // U+1F600, two UTF-16 units
const QChar kHigh(char16_t(0xD83D)), kLow(char16_t(0xDE00));

TEST(TextLength, CountsCodePointsAndCutsOnlyBetweenThem)
{
    const struct {
        QString text;
        qsizetype count;       // characters
        qsizetype keep;        // asked for
        QString kept;          // the first `keep` characters
    } cases[] = {
        {"", 0, 5, ""},
        {"abc", 3, 2, "ab"},
        {"æøå", 3, 3, "æøå"},
        {kEmoji, 1, 1, kEmoji},
        {kEmoji, 1, 0, ""},
        {"ab" + kEmoji, 3, 2, "ab"},
        {"ab" + kEmoji, 3, 3, "ab" + kEmoji},
        {kEmoji + kEmoji + "x", 3, 2, kEmoji + kEmoji},
        {QString(49, 'a') + kEmoji, 50, 50, QString(49, 'a') + kEmoji},
        {QString(49, 'a') + kEmoji + "b", 51, 50, QString(49, 'a') + kEmoji},
        // Broken pairs are one character each and are kept as they are.
        {QString(kHigh) + "a", 2, 1, QString(kHigh)},
        {QString(kLow) + kHigh, 2, 1, QString(kLow)},
        {"a" + QString(kHigh), 2, 5, "a" + QString(kHigh)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CodePointCount(c.text), c.count);
        EXPECT_EQ(c.text.left(CodePointPrefixSize(c.text, c.keep)), c.kept);
    }
}

TEST(TextLength, NulCharactersAreRemovedWhereverTheyStand)
{
    const QChar nul(0);
    const struct { QString in, out; } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {QString("a") + nul + "b" + nul + nul + "c", "abc"},
        {QString(nul) + "x" + nul, "x"},
        {QString(3, nul), ""},
        {QString("a") + nul + kEmoji, "a" + kEmoji},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithoutNulCharacters(c.in), c.out) << c.in.size();
}

} // namespace
