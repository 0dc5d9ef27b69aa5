// Sizing rules of the message window, worked out by hand from the label widths.
#include "msgformlayout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase
{
    const char *name;
    int w1, w2, w3, mode;
    int width;          // expected window width
    int okLeft, jaLeft, neiLeft;
    bool msg2, jaNei, ok, letStr;
    int letStrTop;
};

const LayoutCase layoutCases[] = {
    // Short lines keep the starting width.
    {"short_information", 50, 40, 30, 1, 202, 69, 22, 116, true, false, true, false, 24},
    {"short_question", 50, 40, 30, 0, 202, 69, 22, 116, true, true, false, false, 24},
    {"short_error", 50, 40, 30, 3, 202, 69, 22, 116, true, false, true, false, 24},
    // A heading of exactly 182 still fits; one pixel more widens to heading + 30.
    {"heading_at_limit", 182, 0, 0, 1, 202, 69, 22, 116, true, false, true, false, 24},
    {"heading_over_limit", 183, 0, 0, 1, 213, 74, 27, 121, true, false, true, false, 24},
    // Each line compares against the width the lines before it left: 185 widens to 215,
    // and 190 then fits (190 <= 195), so the window is not 220.
    {"lines_in_turn", 185, 190, 0, 0, 215, 75, 28, 122, true, true, false, false, 24},
    {"third_line_widens", 10, 10, 250, 1, 280, 108, 61, 155, true, false, true, false, 24},
    // The default answer needs 80 pixels beside it, beyond what a label needs.
    {"input_default_widens", 50, 40, 150, 2, 230, 83, 36, 130, false, true, false, true, 50},
    {"input_default_fits", 50, 40, 142, 2, 202, 69, 22, 116, false, true, false, true, 50},
    {"input_after_label_rule", 50, 40, 200, 2, 280, 108, 61, 155, false, true, false, true, 50},
    // A line this wide in a question gives no input margin.
    {"question_ignores_input_rule", 50, 40, 150, 0, 202, 69, 22, 116, true, true, false, false, 24},
    // An unknown mode shows no button.
    {"unknown_mode", 50, 40, 30, 7, 202, 69, 22, 116, true, false, false, false, 24},
};

class MsgFormLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MsgFormLayoutTest, WidthButtonsAndVisibility)
{
    const LayoutCase &c = GetParam();
    const MsgFormLayout l = ComputeMsgFormLayout(c.w1, c.w2, c.w3, c.mode);
    EXPECT_EQ(l.windowWidth, c.width);
    EXPECT_EQ(l.okLeft, c.okLeft);
    EXPECT_EQ(l.jaLeft, c.jaLeft);
    EXPECT_EQ(l.neiLeft, c.neiLeft);
    EXPECT_EQ(l.msg2Visible, c.msg2);
    EXPECT_EQ(l.jaNeiVisible, c.jaNei);
    EXPECT_EQ(l.okVisible, c.ok);
    EXPECT_EQ(l.letStrVisible, c.letStr);
    EXPECT_EQ(l.letStrTop, c.letStrTop);
    EXPECT_EQ(l.letStrWidth, c.width - 21);
    // Centred labels, halves rounded down.
    EXPECT_EQ(l.feilMsgLeft, (c.width - c.w1) / 2);
    EXPECT_EQ(l.msg1Left, (c.width - c.w2) / 2);
    EXPECT_EQ(l.msg2Left, (c.width - c.w3) / 2);
    // Every label fits inside the window with room to spare.
    for (int w : {c.w1, c.w2, c.w3})
        EXPECT_LE(w, l.windowWidth - 20) << w;
}

INSTANTIATE_TEST_SUITE_P(Cases, MsgFormLayoutTest, ::testing::ValuesIn(layoutCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MsgFormLayout, OddWidthCentresLabelsAndButtonsRoundingDown)
{
    const MsgFormLayout l = ComputeMsgFormLayout(184, 7, 0, 0);
    EXPECT_EQ(l.windowWidth, 214);
    EXPECT_EQ(l.feilMsgLeft, 15);
    EXPECT_EQ(l.msg1Left, 103);
    EXPECT_EQ(l.jaLeft, 107 - 64 - 15);
    EXPECT_EQ(l.neiLeft, 107 + 15);
    // Ja and Nei never overlap and sit symmetric around the middle.
    EXPECT_EQ(l.neiLeft - (l.jaLeft + 64), 30);
}

TEST(MsgFormLayout, CaptionByMode)
{
    const QString current = QStringLiteral("Søk etter....");
    EXPECT_EQ(MsgFormCaption(0, current), QStringLiteral("Melding..."));
    EXPECT_EQ(MsgFormCaption(1, current), QStringLiteral("Melding..."));
    EXPECT_EQ(MsgFormCaption(2, current), QStringLiteral("Melding..."));
    EXPECT_EQ(MsgFormCaption(3, current), QStringLiteral("Feilmelding..."));
    EXPECT_EQ(MsgFormCaption(4, current), current);
    EXPECT_EQ(MsgFormCaption(-1, current), current);
}

} // namespace
