// The adding machine's rules without its window: typed entries, tape texts, sums, the other
// calculation and VAT both ways, min and max, the options text and the tape file's lines.
#include "calculatorrules.h"

#include <gtest/gtest.h>

using namespace CalculatorRules;

// Each row gives the typed text, the tape's current sum and the value expected, or nullopt where
// the entry must be refused. The sum matters when the text starts with an operator: with 40 on the
// tape, "*2" enters 80 and "/4" enters 10.
TEST(CalculatorRules, TypedEntriesEnterTheirValueOrAreRefused)
{
    struct Case {
        const char *typed;
        double listSum;
        std::optional<double> value;
    } cases[] = {
        {"12,5", 0, 12.5},
        {"3*4", 0, 12},
        {"100/8", 0, 12.5},
        {"*2", 40, 80},
        {"/4", 40, 10},
        {"2*10/4", 0, 1.25},
        {"0*5", 0, 5},          // a factor of 0 is ignored
        {"0/5", 0, 5},          // so is a dividend of 0
        {"*2", 0, 2},           // an empty tape's sum is no factor
        {"1 234,5", 0, 1234.5},
        {"12abc", 0, 12},       // letters are dropped
        {"0", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"abc", 0, std::nullopt},
        {"1.2.3", 0, std::nullopt}, // several points: unreadable
        {"1E400", 0, std::nullopt}, // out of range
        {"1E5", 0, 100000},
        {"5/0", 0, std::nullopt},   // division by zero
        {"/0", 40, std::nullopt},
        {"1E300*1E300", 0, std::nullopt}, // too large for a number
    };
    for (const Case &c : cases) {
        const std::optional<double> v = EntryValue(QString::fromUtf8(c.typed), c.listSum);
        // Acceptance is compared before the value, because a refused entry has nothing to
        // dereference. A mismatch here ends the test, so later rows are then not run.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.typed;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.typed;
        }
    }
}

// The fixed width lines the amounts up at the right: 12.5 becomes "12.50" behind eleven spaces,
// and -1234.5 takes nine characters behind seven. The minus sign counts towards the sixteen.
TEST(CalculatorRules, TapeTextsAreSixteenCharactersWithTheThousandsApart)
{
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {1234567.89, "    1 234 567.89"},
        {12.5, "           12.50"},
        {1000, "        1 000.00"},
        {-1234.5, "       -1 234.50"},
        {999999.99, "      999 999.99"},
    };
    for (const Case &c : cases) {
        // The expected texts hold plain spaces, so a no-break space between the thousands would
        // fail here although it looks the same on screen.
        EXPECT_EQ(EntryText(c.value).toStdString(), c.text) << c.value;
        EXPECT_EQ(EntryText(c.value).size(), 16);
    }
}

TEST(CalculatorRules, SumsOtherCalculationAndVatBothWays)
{
    // Only the two ticked entries count: 150 + 50 = 200, two entries, average 100. The unticked
    // 999 would show up in every sum if the tick were ignored.
    const QList<TapeEntry> tape = {{EntryText(150), true}, {EntryText(50), true}, {EntryText(999), false}};
    // The VAT columns follow a rate of 25 %, whatever the operand is. Not included, it is added:
    // 25 % of 200 is 50, its VAT 12.50, together 62.50. Included, it is taken out of the amount:
    // 50 × 25 / 125 = 10, which leaves 40. When the other calculation is hidden, VAT is reckoned
    // from the sum instead: 50 on 200, giving 250. With operation -1 the sum passes through
    // unchanged as the other result.
    struct Case {
        const char *name;
        int operation;
        const char *operand;
        bool otherShown, included;
        const char *other, *vat, *counterpart, *caption;
    } cases[] = {
        {"% shown, not included", 0, "25", true, false, "50.00", "12.50", "62.50", "inkl. mva"},
        {"% shown, included", 0, "25", true, true, "50.00", "10.00", "40.00", "eks. mva"},
        {"% hidden: VAT of the sum", 0, "25", false, false, "50.00", "50.00", "250.00", "inkl. mva"},
        {"/", 1, "8", true, false, "25.00", "6.25", "31.25", "inkl. mva"},
        {"*", 2, "3", true, false, "600.00", "150.00", "750.00", "inkl. mva"},
        {"operand 0", 2, "0", true, false, "0.00", "0.00", "0.00", "inkl. mva"},
        {"operand letters", 0, "abc", true, false, "0.00", "0.00", "0.00", "inkl. mva"},
        {"no operation", -1, "25", true, false, "200.00", "50.00", "250.00", "inkl. mva"},
    };
    for (const Case &c : cases) {
        const CalculatorResults r = Recalculate(tape, c.operation, c.operand, c.otherShown, c.included);
        // Sum, count, average, square and root depend on the tape alone, so they are the same for
        // each row: 200² is 40 000 and the root of 200 is 14.142, shown as 14.14.
        EXPECT_EQ(r.sumText.trimmed(), "200.00") << c.name;
        EXPECT_EQ(r.count, 2) << c.name;
        EXPECT_EQ(r.averageText.trimmed(), "100.00") << c.name;
        EXPECT_EQ(r.otherText.trimmed().toStdString(), c.other) << c.name;
        EXPECT_EQ(r.vatText.trimmed().toStdString(), c.vat) << c.name;
        EXPECT_EQ(r.counterpartText.trimmed().toStdString(), c.counterpart) << c.name;
        EXPECT_EQ(r.counterpartCaption.toStdString(), c.caption) << c.name;
        EXPECT_EQ(r.squareText.trimmed(), "40 000.00") << c.name;
        EXPECT_EQ(r.rootText.trimmed(), "14.14") << c.name;
    }
    // A negative sum has neither root nor square; nothing ticked has average 0.
    const CalculatorResults neg = Recalculate({{EntryText(-4), true}}, 0, "0", true, false);
    // Both texts are empty rather than "0.00", although (-4)² could be worked out.
    EXPECT_TRUE(neg.rootText.isEmpty());
    EXPECT_TRUE(neg.squareText.isEmpty());
    // The ticked "abc" counts as an entry but adds nothing, so the count is 1 and the sum 0.00.
    // The unticked 4 plays no part.
    const CalculatorResults none = Recalculate({{EntryText(4), false}, {"abc", true}}, 0, "0", true, false);
    EXPECT_EQ(none.count, 1);
    EXPECT_EQ(none.sumText.trimmed(), "0.00");
}

// The result is a pair of row numbers counted from 0, smallest first, not the values themselves.
// In 5, 9, 1, 9 the smallest is row 2, and the largest is row 1 because the later 9 does not
// displace the equal one before it.
TEST(CalculatorRules, MinAndMaxTheFirstOfEqualValuesWinning)
{
    // Builds a tape of ticked rows from bare texts, without the padding that EntryText gives.
    auto tape = [](std::initializer_list<const char *> texts) {
        QList<TapeEntry> t;
        for (const char *x : texts)
            t.append({QString::fromUtf8(x), true});
        return t;
    };
    struct Case {
        QList<TapeEntry> tape;
        int min, max;
    } cases[] = {
        {tape({"5", "9", "1", "9"}), 2, 1},
        {tape({"-3", "-7"}), 1, 0},       // nothing above 0: the top entry stands for the largest
        {tape({"1E18", "2E18"}), 0, 1},   // nothing below 10^17: the top entry for the smallest
        {tape({"4"}), 0, 0},
    };
    for (const Case &c : cases) {
        const auto rows = MinMaxRows(c.tape);
        // Stops the test before the pair is dereferenced when no rows come back.
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->first, c.min);
        EXPECT_EQ(rows->second, c.max);
    }
    // An empty tape has no row to point at, so there is no pair at all.
    EXPECT_FALSE(MinMaxRows({}));
}

// These texts follow different rules for decimals. Squares show only the decimals they need (2,5
// gives 6.25), while roots and pi have eight. Letters in the input are dropped, so "12k" is
// squared as 12.
TEST(CalculatorRules, LetterKeysAndLabelTexts)
{
    EXPECT_EQ(SquareText("12k"), "144");
    EXPECT_EQ(SquareText("2,5"), "6.25");
    EXPECT_EQ(PiText(), "3.14159265");
    EXPECT_EQ(SquareRootText("9r"), "3.00000000");
    // A negative number gives a zero root here, whereas Recalculate leaves its root text empty.
    EXPECT_EQ(SquareRootText("-9"), "0.00000000");
    // The clipboard text loses the padding and the thousands spaces but keeps both decimals; the
    // dropped text below also loses trailing zeros after the point, and the point itself when
    // nothing follows it.
    EXPECT_EQ(ClipboardText("    1 234 567.89"), "1234567.89");
    EXPECT_EQ(DroppedText("        1 234.50"), "1234.5");
    EXPECT_EQ(DroppedText("        1 200.00"), "1200");
    EXPECT_EQ(DroppedText("3"), "3"); // the count has no point: its zeros stay
    EXPECT_EQ(DroppedText("30"), "30");
}

// The first ten characters are settings and the rest is the operand. Counted from 0, places 0 to 3
// hold average, VAT, other and included, place 4 the operation, place 8 the Microsoft mode and
// place 9 always on top.
TEST(CalculatorRules, OptionsTextWrittenAndRead)
{
    CalculatorOptions o;
    o.averageShown = true;
    o.vatShown = false;
    o.otherShown = true;
    o.vatIncluded = true;
    o.operation = 2;
    o.microsoftMode = true;
    o.alwaysOnTop = false;
    o.operand = "12,5";
    EXPECT_EQ(OptionsText(o), "1011200010" "12,5");
    const CalculatorOptions back = ReadOptions(OptionsText(o));
    // Compares the texts, so the round trip covers just what the text carries.
    EXPECT_EQ(OptionsText(back), OptionsText(o));

    // No operation chosen writes -1, which moves the later characters one place on.
    o.operation = -1;
    o.alwaysOnTop = true;
    EXPECT_EQ(OptionsText(o), "1011-10011" "12,5");

    // Settings missing from a short text are read as off, with operation 0 and an empty operand. A
    // character that is no digit also gives operation 0, but a digit with no operation behind it,
    // such as 7, gives -1.
    struct Case {
        const char *text;
        bool average, vat, other, included;
        int operation;
        bool microsoft, onTop;
        const char *operand;
    } cases[] = {
        {"1101", true, true, false, true, 0, false, false, ""},
        {"", false, false, false, false, 0, false, false, ""},
        {"0000100011250", false, false, false, false, 1, true, true, "250"},
        {"1111x00010", true, true, true, true, 0, true, false, ""},   // not a digit: "%"
        {"11117000", true, true, true, true, -1, false, false, ""},   // no such operation
        {"2020", false, false, false, false, 0, false, false, ""},    // only "1" counts as on
    };
    for (const Case &c : cases) {
        const CalculatorOptions r = ReadOptions(QString::fromUtf8(c.text));
        EXPECT_EQ(r.averageShown, c.average) << c.text;
        EXPECT_EQ(r.vatShown, c.vat) << c.text;
        EXPECT_EQ(r.otherShown, c.other) << c.text;
        EXPECT_EQ(r.vatIncluded, c.included) << c.text;
        EXPECT_EQ(r.operation, c.operation) << c.text;
        EXPECT_EQ(r.microsoftMode, c.microsoft) << c.text;
        EXPECT_EQ(r.alwaysOnTop, c.onTop) << c.text;
        EXPECT_EQ(r.operand.toStdString(), c.operand) << c.text;
    }
    // Ten characters of settings, then an operand of 5000 digits that must come back uncut.
    const QString longText = "1111000011" + QString(5000, QLatin1Char('7'));
    EXPECT_EQ(ReadOptions(longText).operand.size(), 5000);
}

// A tape line is the tick, "1" or "0", followed by the entry's text exactly as it stands, padding
// included.
TEST(CalculatorRules, TapeFileLines)
{
    EXPECT_EQ(TapeLine({"           12.50", true}), "1           12.50");
    EXPECT_EQ(TapeLine({"abc", false}), "0abc");
    const auto abc = ReadTapeLine("0abc");
    ASSERT_TRUE(abc);
    EXPECT_EQ(abc->text, "abc");
    EXPECT_FALSE(abc->ticked);
    EXPECT_TRUE(ReadTapeLine("1 5")->ticked);
    // Any first character but "1" is tested here as unticked, not as an unreadable line.
    EXPECT_FALSE(ReadTapeLine("x5")->ticked);
    // A tick with nothing after it is still an entry, with empty text; only the wholly empty line
    // below gives none.
    EXPECT_EQ(ReadTapeLine("1")->text, "");
    EXPECT_FALSE(ReadTapeLine(""));
    const QString longLine = "1" + QString(300, QLatin1Char('9'));
    EXPECT_EQ(ReadTapeLine(longLine)->text.size(), 300);
}
