// Number texts must not depend on the locale: every case runs once under the C locale and
// once with Norwegian as the default (comma decimals, space groups there).
#include "numberformat.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <ostream>

// Checks reading and writing of numbers against tables of inputs and expected results. The fixture
// switches both Qt's default locale and the C library's before a test and puts them back
// afterwards, because either could leak into a conversion. The tables are walked with non-fatal
// checks, so one wrong case does not hide the rest. The last test feeds grouped text back into the
// parser, tying the two directions together.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class NumberFormat : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
        // Only the first letter of the parameter is looked at: a further locale would run under
        // "C" here unless its name starts with "n".
        std::setlocale(LC_ALL, GetParam()[0] == 'n' ? "nb_NO.UTF-8" : "C");
    }
    void TearDown() override
    {
        QLocale::setDefault(saved);
        std::setlocale(LC_ALL, "C");
    }
    QLocale saved;
};

TEST_P(NumberFormat, ParseNumberReadsTypedNumbers)
{
    // Comma and point both mark decimals, and foreign characters are skipped. Small "e" is
    // foreign, so "1e3" becomes 13, while capital "E" is an exponent. What remains must be one
    // whole number: "1.234,50" has two decimal marks and gives 0, as does the overflowing "1E999".
    const struct { const char *text; double value; } cases[] = {
        {"12,5", 12.5},          {"12.5", 12.5},       {"1 234 567,89", 1234567.89},
        {"-3", -3},              {"+4", 4},            {".5", 0.5},
        {"5.", 5},               {"1E3", 1000},        {"2.5E-2", 0.025},
        {"kr 100,-", 0},         {"kr 100", 100},      {"100 NOK", 100},
        {"", 0},                 {"   ", 0},           {"-", 0},
        {".", 0},                {"1.2.3", 0},         {"1.234,50", 0},
        {"5-", 0},               {"E5", 0},            {"1E", 0},
        {"1e3", 13},             {"1E999", 0},         {"abc", 0},
        {"0", 0},                {"007", 7},           {"\t7\n", 7},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ParseNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_P(NumberFormat, FormatNumberWidthAndDecimals)
{
    // Width and decimals both 0 mean the shortest text, so 2.5 stays "2.5"; with width 3 the same
    // 0 decimals round 12.5 to " 13". Width 100 gives no padding.
    const struct { double value; int width; int decimals; const char *text; } cases[] = {
        {1234567.89, 14, 2, "    1234567.89"},
        {-2.5, 8, 2, "   -2.50"},
        {2.675, 0, 1, "2.7"},
        {123456789012345.0, 14, 2, "123456789012345.00"},   // wider than asked
        {3, 0, 0, "3"},
        {2.5, 0, 0, "2.5"},
        {100, 0, 0, "100"},                                // zeros left of the point stay
        {0.004, 0, 0, "0"},
        {-12.30, 0, 0, "-12.3"},
        {3.14159265358979, 100, 8, "3.14159265"},
        {9, 0, 8, "9.00000000"},
        {42, 100, 0, "42"},
        {12.5, 3, 0, " 13"},                                // halves round away from zero
        {-12.5, 0, 0, "-12.5"},
        {-0.125, 0, 2, "-0.13"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.width, c.decimals), QString::fromLatin1(c.text))
            << c.value << " " << c.width << " " << c.decimals;
}

TEST_P(NumberFormat, FormatGroupedSeparatesThousandsAndMillions)
{
    // Each expected text is 16 characters wide, blanks included.
    const struct { double value; const char *text; } cases[] = {
        {1234567.89, "    1 234 567.89"},
        {1000, "        1 000.00"},
        {999.99, "          999.99"},
        {5, "            5.00"},
        {0, "            0.00"},
        {12345678901.0, "12345 678 901.00"},   // billions are not separated
        {-1234.5, "       -1 234.50"},
        {-123.45, "         -123.45"},         // no space between the sign and the digits
        {-1234567.0, "   -1 234 567.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatGrouped(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST_P(NumberFormat, GroupedTextReadsBackToTheSameNumber)
{
    // The values have at most two decimals, as many as the grouped text keeps, so nothing is lost
    // on the way.
    for (double v : {0.0, 0.01, 999.99, 1000.0, 65432.1, 1234567.89, -98765.43, 9999999999.99})
        EXPECT_DOUBLE_EQ(ParseNumber(FormatGrouped(v)), v) << v;
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberFormat, ::testing::Values("C", "nb_NO"));

} // namespace
