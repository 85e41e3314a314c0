#include "editor/ui/ModuleScreen.h"

#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using grelvane::test::render;
using grelvane::ui::ModuleScreen;

TEST(ModuleScreen, GeometryFollowsTheScreenSize)
{
    const struct
    {
        float w, h;
        float radius, titleHeight;
        juce::Rectangle<int> title;
        float left, width, centre, amplitude;
    } cases[] = {
        // A 30-pixel screen keeps a graph of 30 - 12 - 10.2 - 6 = 1.8.
        {200, 30, 4.2f, 9.0f, {9, 5, 182, 6}, 37.0f, 126.0f, 17.1f, 0.792f},
        {349, 102, 6.0f, 15.3f, {9, 5, 331, 30}, 59.35f, 230.3f, 58.14f, 15.3648f},
        {20, 10, 1.4f, 9.0f, {9, 5, 2, -1}, 10.0f, 0.0f, 6.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        const auto g = ModuleScreen::geometryFor(c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_NEAR(g.cornerRadius, c.radius, 1e-5f);
        EXPECT_NEAR(g.titleHeight, c.titleHeight, 1e-5f);
        EXPECT_EQ(g.titleArea, c.title);
        EXPECT_NEAR(g.graphLeft, c.left, 1e-4f);
        EXPECT_NEAR(g.graphWidth, c.width, 1e-4f);
        EXPECT_NEAR(g.centreY, c.centre, 1e-4f);
        EXPECT_NEAR(g.amplitude, c.amplitude, 1e-4f);
    }
}

class ModuleScreenPicture : public testing::Test
{
protected:
    ModuleScreenPicture()
    {
        screen.setSize(349, 102);
        screen.title = "Tube";
        screen.accentColour = juce::Colour(0xff3aa0ff);
    }

    // The accent is the only colour on the screen that is not grey.
    static bool isAccent(const juce::Image& image, int x, int y)
    {
        const auto c = image.getPixelAt(x, y);
        return c.getBlue() > c.getRed() + 60;
    }

    ModuleScreen screen;
};

TEST_F(ModuleScreenPicture, PanelCentreLineAndTitle)
{
    const auto image = render(screen);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "rounded corner";
    EXPECT_EQ(image.getPixelAt(330, 60).getARGB(), 0xff000000u) << "black panel";

    // The faint centre line: row trunc(58.14) across the graph only.
    const auto line = image.getPixelAt(280, 58);
    EXPECT_EQ(line.getRed(), line.getBlue());
    EXPECT_NEAR(line.getRed(), 20, 2);
    EXPECT_EQ(image.getPixelAt(295, 58).getARGB(), 0xff000000u);

    int titlePixels = 0;
    for (int y = 5; y < 35; ++y)
        for (int x = 9; x < 340; ++x)
            titlePixels += isAccent(image, x, y) ? 1 : 0;
    EXPECT_GT(titlePixels, 30);

    // The title is drawn in capitals.
    screen.title = "TUBE";
    const auto upper = render(screen);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 349; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getARGB(), upper.getPixelAt(x, y).getARGB()) << x << ", " << y;
}

TEST_F(ModuleScreenPicture, CurveSpansTheGraphOnceScrolledByThePhase)
{
    // Without a curve only the grey traces are there.
    auto image = render(screen);
    EXPECT_FALSE(isAccent(image, 174, 42));

    // A constant +1 lies at centre - amplitude (42.8), -1 at centre + amplitude (73.5).
    screen.curve = {1.0f, 1.0f};
    image = render(screen);
    EXPECT_TRUE(isAccent(image, 174, 42));
    EXPECT_FALSE(isAccent(image, 174, 73));

    // 220 values, -1 in the first half, +1 in the second. At phase 0 the left
    // of the graph shows the first half; at phase 0.5 the trace starts at value 110.
    screen.curve.assign(220, -1.0f);
    std::fill(screen.curve.begin() + 110, screen.curve.end(), 1.0f);
    const int nearLeft = 82;   // t = 0.1
    const int nearRight = 266; // t = 0.9

    image = render(screen);
    EXPECT_TRUE(isAccent(image, nearLeft, 73));
    EXPECT_FALSE(isAccent(image, nearLeft, 42));
    EXPECT_TRUE(isAccent(image, nearRight, 42));

    screen.phase = 0.5f;
    image = render(screen);
    EXPECT_TRUE(isAccent(image, nearLeft, 42));
    EXPECT_FALSE(isAccent(image, nearLeft, 73));
    EXPECT_TRUE(isAccent(image, nearRight, 73));

    // Values beyond -1..1 are held at the graph's edge.
    screen.phase = 0.0f;
    screen.curve = {3.0f, 3.0f};
    image = render(screen);
    EXPECT_TRUE(isAccent(image, 174, 42));
    EXPECT_FALSE(isAccent(image, 174, 12)) << "where 3 would lie";
}

TEST_F(ModuleScreenPicture, StandsStillWhileNotOnScreen)
{
    screen.phase = 0.3f;
    screen.timerCallback();
    EXPECT_EQ(screen.phase, 0.3f);
}
} // namespace
