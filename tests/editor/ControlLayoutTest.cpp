/*
 * Checks the editor layout against a design drawn at 1920 by 1080. The tests cover the fixed table
 * of knob and label rectangles, how design rectangles scale to a window, where the type box and
 * band labels sit on a module screen, label font and band padding sizes, and the 16:9 area the
 * window draws in.
 */
#include "editor/ControlLayout.h"

#include <gtest/gtest.h>

using namespace grelvane;

namespace
{
// Shorthand for a float rectangle from x, y, width and height, the form the design values are
// written in.
juce::Rectangle<float> r(float x, float y, float w, float h)
{
    return {x, y, w, h};
}
} // namespace

// The whole table: identifiers, places, and the label rows the rule gives
// (one row per module between its band slider and its knobs).
TEST(ControlLayout, BuildsTheTwentyTwoKnobsWithTheirLabelRows)
{
    // Each label shares its knob's x and width and is 16 high. In a module the three labels share
    // one row above the knobs (218, 551 or 858), while the centre knobs of module -1 have theirs
    // below at 694, except oversample, whose label is above at 828.
    const ControlLayoutEntry expected[] = {
        {"m1drive", 0, 0, r(255, 247, 75, 69), r(255, 218, 75, 16)},
        {"m1mix", 0, 1, r(378, 238, 91, 86), r(378, 218, 91, 16)},
        {"m1out", 0, 2, r(521, 247, 72, 69), r(521, 218, 72, 16)},
        {"m2drive", 1, 0, r(217, 576, 76, 67), r(217, 551, 76, 16)},
        {"m2mix", 1, 1, r(340, 568, 92, 84), r(340, 551, 92, 16)},
        {"m2out", 1, 2, r(482, 576, 73, 67), r(482, 551, 73, 16)},
        {"m3drive", 2, 0, r(262, 886, 75, 71), r(262, 858, 75, 16)},
        {"m3mix", 2, 1, r(384, 878, 91, 89), r(384, 858, 91, 16)},
        {"m3out", 2, 2, r(526, 886, 72, 71), r(526, 858, 72, 16)},
        {"m4drive", 3, 0, r(1327, 247, 72, 69), r(1327, 218, 72, 16)},
        {"m4mix", 3, 1, r(1451, 238, 91, 86), r(1451, 218, 91, 16)},
        {"m4out", 3, 2, r(1590, 247, 75, 69), r(1590, 218, 75, 16)},
        {"m5drive", 4, 0, r(1366, 576, 71, 67), r(1366, 551, 71, 16)},
        {"m5mix", 4, 1, r(1488, 568, 92, 84), r(1488, 551, 92, 16)},
        {"m5out", 4, 2, r(1627, 576, 76, 67), r(1627, 551, 76, 16)},
        {"m6drive", 5, 0, r(1322, 886, 72, 71), r(1322, 858, 72, 16)},
        {"m6mix", 5, 1, r(1445, 878, 91, 89), r(1445, 858, 91, 16)},
        {"m6out", 5, 2, r(1583, 886, 75, 71), r(1583, 858, 75, 16)},
        {"lowCut", -1, 0, r(746, 574, 98, 97), r(746, 694, 98, 16)},
        {"tone", -1, 1, r(888, 525, 144, 144), r(888, 694, 144, 16)},
        {"highCut", -1, 2, r(1076, 574, 98, 97), r(1076, 694, 98, 16)},
        {"oversample", -1, 3, r(925, 848, 70, 73), r(925, 828, 70, 16)},
    };

    const auto layout = buildControlLayout();
    ASSERT_EQ(layout.size(), std::size(expected));
    for (std::size_t i = 0; i < layout.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "knob " << i);
        EXPECT_EQ(layout[i].paramID, expected[i].paramID);
        EXPECT_EQ(layout[i].module, expected[i].module);
        EXPECT_EQ(layout[i].slot, expected[i].slot);
        EXPECT_EQ(layout[i].knobBounds, expected[i].knobBounds);
        EXPECT_EQ(layout[i].labelBounds, expected[i].labelBounds);
    }
}

// Every value is scaled and rounded on its own, halves to even.
TEST(ControlLayout, ScalesDesignRectanglesToTheWindow)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<float> design;
        int width, height;
        juce::Rectangle<int> expected;
    };
    // At 1120 by 630, 255 x 1120 / 1920 = 148.75 gives 149. At 960 by 540, 247 / 2 = 123.5 goes to
    // 124 and 69 / 2 = 34.5 to 34, the even neighbours. Width and height scale apart, so a width
    // of 1000 alone leaves y at 247.
    const Case cases[] = {
        {"knob 0 unscaled", r(255, 247, 75, 69), 1920, 1080, {255, 247, 75, 69}},
        {"knob 0", r(255, 247, 75, 69), 1120, 630, {149, 144, 44, 40}},
        {"preset bar", r(796, 179, 328, 29), 1120, 630, {464, 104, 191, 17}},
        {"spectrum", r(735, 470, 450, 48), 1120, 630, {429, 274, 262, 28}},
        {"knob 0 at halves", r(255, 247, 75, 69), 960, 540, {128, 124, 38, 34}},
        {"band slider 0 at halves", r(302, 193, 250, 11), 960, 540, {151, 96, 125, 6}},
        {"tone at the minimum", r(888, 525, 144, 144), 768, 432, {355, 210, 58, 58}},
        {"horizontal only", r(255, 247, 75, 69), 1000, 1080, {133, 247, 39, 69}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(layout::scaleDesignRect(c.design, c.width, c.height), c.expected);
    }
}

TEST(ControlLayout, PlacesTheTypeBoxAndBandLabelsOnTheModuleScreen)
{
    const auto screen = r(253, 83, 349, 102);
    EXPECT_EQ(layout::scaleDesignRect(layout::typeBoxRect(screen), 1920, 1080),
              juce::Rectangle<int>(379, 90, 202, 21));
    // Both band labels are 120 by 17 and 82 below the screen's top. The low one is 12 from its
    // left edge (265 - 253), the high one 12 from its right (253 + 349 - 120 - 12 = 470).
    EXPECT_EQ(layout::lowBandLabelRect(screen), r(265, 165, 120, 17));
    EXPECT_EQ(layout::highBandLabelRect(screen), r(470, 165, 120, 17));
}

TEST(ControlLayout, SizesLabelFontsAndBandPaddingWithTheWindowHeight)
{
    EXPECT_FLOAT_EQ(layout::labelFontHeight(1080), 12.5f);
    EXPECT_FLOAT_EQ(layout::labelFontHeight(630), 7.2916665f);
    // Font height is 12.5 scaled by height / 1080, so 432 gives 5, which is raised to the floor of
    // 7.
    EXPECT_FLOAT_EQ(layout::labelFontHeight(432), 7.0f); // 5 raised to 7

    EXPECT_EQ(layout::bandSliderPad(1080), 8);
    // The pad is 8 scaled by height / 1080 and rounded: 630 gives 4.67, so 5.
    EXPECT_EQ(layout::bandSliderPad(630), 5);
    EXPECT_EQ(layout::bandSliderPad(540), 4);
}

// The window draws whole at the sizes its limits give (16:9 rounded to a
// pixel either way, and below its smallest size too); past its largest size
// or in another shape, at the largest 16:9 size within both, centred.
TEST(ControlLayout, DrawsWithinTheLargest16to9AreaOfTheWindow)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> expected;
    };
    // 1174 by 1310 is bound by width, 1174 x 9 / 16 = 660.4 to 660, centred at (1310 - 660) / 2 =
    // 325. 2000 by 1000 is bound by height, 1777.8 to 1778, at x 111. 1000 by 565 gives 562 at y
    // 1, while 563 and 562 both count as 16:9 and draw whole.
    const Case cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}},
        {1120, 630, {0, 0, 1120, 630}},
        {768, 432, {0, 0, 768, 432}},
        {1000, 563, {0, 0, 1000, 563}},
        {1000, 562, {0, 0, 1000, 562}},
        {1067, 600, {0, 0, 1067, 600}},
        {400, 225, {0, 0, 400, 225}},
        {3840, 2160, {960, 540, 1920, 1080}},
        {7680, 4320, {2880, 1620, 1920, 1080}},
        {1174, 1310, {0, 325, 1174, 660}},
        {2000, 1000, {111, 0, 1778, 1000}},
        {1920, 1200, {0, 60, 1920, 1080}},
        {1000, 1000, {0, 219, 1000, 562}},
        {1000, 565, {0, 1, 1000, 562}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout::drawnArea(c.width, c.height), c.expected) << c.width << " x " << c.height;
}
