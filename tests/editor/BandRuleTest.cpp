/*
 * Checks the band rule that keeps the high edge at least three times the low edge, both within 20
 * to 20000. The tests cover how a moved thumb is stopped, which thumb counts as the moved one, and
 * how stored and typed edges are brought within the rule.
 */
#include "editor/BandRule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace grelvane::band;

TEST(BandRule, AMovedThumbStopsAtThreeTimesTheOtherEdge)
{
    struct Case
    {
        const char* what;
        Edges now, last;
        Thumb moved;
        Edges expected;
    };
    // Only the moved thumb is held by the rule, and the other goes back to its last edge, brought
    // into 20..20000 first. For example, with last low 5 and the high thumb moved, the low edge
    // becomes 20.
    const Case cases[] = {
        {"low dragged past a third of 3000", {1500, 3000}, {500, 3000}, Thumb::low, {1000, 3000}},
        {"high dragged below three times 1000", {1000, 2000}, {1000, 5000}, Thumb::high, {1000, 3000}},
        {"low under a high edge of 1000", {800, 1000}, {100, 1000}, Thumb::low, {1000.0 / 3.0, 1000}},
        {"low dragged to the top", {20000, 20000}, {20, 20000}, Thumb::low, {20000.0 / 3.0, 20000}},
        {"high at the bottom of the range", {20, 20}, {20, 20000}, Thumb::high, {20, 60}},
        {"the other thumb returns to its last place", {300, 9000}, {300, 5000}, Thumb::low, {300, 5000}},
        {"a last place outside the range is brought in", {100, 500}, {5, 500}, Thumb::high, {20, 500}},
        {"within the rule nothing changes", {200, 4000}, {100, 4000}, Thumb::low, {200, 4000}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto e = constrain(c.now, c.last, c.moved);
        EXPECT_DOUBLE_EQ(e.low, c.expected.low);
        EXPECT_DOUBLE_EQ(e.high, c.expected.high);
    }
}

TEST(BandRule, TheDraggedThumbOrElseTheOneThatMovedFurtherIsTheMovedOne)
{
    const Edges last{100, 1000};
    EXPECT_EQ(movedThumb(true, false, {100, 5000}, last), Thumb::low);
    EXPECT_EQ(movedThumb(false, true, {90, 1000}, last), Thumb::high);
    // With neither thumb dragged, the larger absolute move wins. Low moved 50 and high 20 gives
    // low; low 10 and high 20 gives high; a 10 to 10 tie gives low.
    EXPECT_EQ(movedThumb(false, false, {150, 1020}, last), Thumb::low);
    EXPECT_EQ(movedThumb(false, false, {110, 1020}, last), Thumb::high);
    EXPECT_EQ(movedThumb(false, false, {110, 1010}, last), Thumb::low); // a tie
}

TEST(BandRule, ParameterEdgesAreShownWithinTheRule)
{
    struct Case
    {
        float low, high;
        Edges expected;
    };
    // When the high edge is already 20000 and cannot rise, the low edge falls to a third of it
    // instead.
    const Case cases[] = {
        {1000, 2000, {1000, 3000}}, {7000, 20000, {20000.0 / 3.0, 20000}},
        {7000, 100, {100, 7000}}, // swapped edges are shown in order
        {200, 5000, {200, 5000}},   {20, 20, {20, 60}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
        const auto e = fromParameters(c.low, c.high);
        EXPECT_DOUBLE_EQ(e.low, c.expected.low);
        EXPECT_DOUBLE_EQ(e.high, c.expected.high);
    }
}

TEST(BandRule, TypedEdgesAreHeldToTheOtherEdge)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // A typed low edge is held between 20 and a third of the high edge: 12000 / 3 = 4000. Minus
    // infinity and NaN both end at 20.
    EXPECT_FLOAT_EQ(typedLowEdge(5000, 12000), 4000);
    EXPECT_FLOAT_EQ(typedLowEdge(10, 12000), 20);
    EXPECT_FLOAT_EQ(typedLowEdge(300, 12000), 300);
    EXPECT_FLOAT_EQ(typedLowEdge(-inf, 12000), 20);
    EXPECT_FLOAT_EQ(typedLowEdge(nan, 12000), 20); // "nan" reads as no number

    EXPECT_FLOAT_EQ(typedHighEdge(2000, 1000), 3000);
    EXPECT_FLOAT_EQ(typedHighEdge(30000, 1000), 20000);
    EXPECT_FLOAT_EQ(typedHighEdge(5000, 1000), 5000);
    EXPECT_FLOAT_EQ(typedHighEdge(inf, 1000), 20000);
    // NaN for the high edge gives its least allowed value, three times 1000, while infinity is
    // held to 20000.
    EXPECT_FLOAT_EQ(typedHighEdge(nan, 1000), 3000);
}
