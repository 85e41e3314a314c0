#include "editor/PaintedImages.h"

#include "support/TemporaryHome.h"
#include "tests/editor/RendererScene.h"
#include "tests/editor/TestPictures.h"

#include <gtest/gtest.h>

using namespace grelvane::test;

namespace
{
// A soft round blob on transparency, as shadows and glows are drawn.
juce::Image blob(int width, int height, juce::Rectangle<float> area, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    g.setColour(colour);
    g.fillEllipse(area);
    return image;
}

// A strip whose 128 frames are all the same blob.
Filmstrip stillStrip(int frameWidth, int frameHeight)
{
    const auto frame = blob(frameWidth, frameHeight, {2.0f, 3.0f, frameWidth - 4.0f, frameHeight - 5.0f},
                            juce::Colour(0x80102030));
    Filmstrip strip;
    for (auto& quarter : strip)
    {
        quarter = juce::Image(juce::Image::ARGB, frameWidth * 32, frameHeight, true);
        juce::Graphics g(quarter);
        for (int column = 0; column < 32; ++column)
            g.drawImageAt(frame, column * frameWidth, 0);
    }
    return strip;
}

// The window as the pictures are painted straight: black, the background
// scaled to the window, then the renderer with every picture.
juce::Image paintDirectly(const ImageSet& set, int width, int height, const RendererScene& scene)
{
    juce::Image window(juce::Image::RGB, width, height, true);
    juce::Graphics g(window);
    g.fillAll(juce::Colours::black);
    if (set.baseImage.isValid())
        g.drawImageAt(set.baseImage.rescaled(width, height, juce::Graphics::highResamplingQuality), 0, 0);

    FilmstripRenderer r;
    r.imageSet = &set;
    r.setScale(static_cast<float>(width) / 1920.0f, static_cast<float>(height) / 1080.0f);
    scene.setFrames(r);
    r.paint(g);
    return window;
}

// The same window through the arranged pictures.
juce::Image paintArranged(const PaintedImages& painted, int width, int height, const RendererScene& scene)
{
    juce::Image window(juce::Image::RGB, width, height, true);
    juce::Graphics g(window);
    g.fillAll(juce::Colours::black);
    if (const auto background = painted.makeBackground(width, height); background.isValid())
        g.drawImageAt(background, 0, 0);

    FilmstripRenderer r;
    r.imageSet = &painted.getSet();
    r.setScale(static_cast<float>(width) / 1920.0f, static_cast<float>(height) / 1080.0f);
    scene.setFrames(r);
    r.paint(g);
    return window;
}

int largestDifference(const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y);
            const auto q = b.getPixelAt(x, y);
            largest = std::max({largest, std::abs(p.getRed() - q.getRed()),
                                std::abs(p.getGreen() - q.getGreen()), std::abs(p.getBlue() - q.getBlue())});
        }
    return largest;
}

ImageSet loadTestSet()
{
    const auto folder = makeTemporaryFolder("grelvane-painted-images");
    writePictureSet(folder);
    ImageSet set;
    set.loadFromFolder(folder);
    folder.deleteRecursively();
    return set;
}
} // namespace

// Shadows baked into the background paint the same window as every picture
// drawn in the renderer's order.
TEST(PaintedImages, PaintsTheSameWindowAsThePicturesDrawnStraight)
{
    auto set = loadTestSet();
    set.shadowBaseImage = blob(480, 270, {40, 30, 400, 210}, juce::Colour(0x60000000));
    set.ledGreenImage = blob(820, 464, {300, 60, 220, 90}, juce::Colour(0xc0ffa040));
    for (auto& strip : set.knobShadowStrips)
        strip = stillStrip(26, 24);

    PaintedImages painted;
    painted.prepare(set);
    EXPECT_TRUE(painted.bakesKnobShadows());

    for (const auto size :
         {juce::Point<int>(1920, 1080), juce::Point<int>(1120, 630), juce::Point<int>(1000, 1080)})
        for (const RendererScene scene :
             {RendererScene{0.6f, true}, RendererScene{1.0f, false}, RendererScene{0.0f, false}})
        {
            SCOPED_TRACE(testing::Message() << size.x << " x " << size.y << ", glow " << scene.glow);
            EXPECT_LE(largestDifference(paintDirectly(set, size.x, size.y, scene),
                                        paintArranged(painted, size.x, size.y, scene)),
                      1);
        }
}

// At the background picture's own size the shadows are baked into a copy: the
// processor's picture, which every window shares, stays as it was read, and
// each window of that size gets the same background.
TEST(PaintedImages, LeavesTheSharedBackgroundPictureAsItWasRead)
{
    auto set = loadTestSet();
    set.shadowBaseImage = blob(480, 270, {40, 30, 400, 210}, juce::Colour(0x60000000));
    const auto read = set.baseImage.createCopy();
    const int width = read.getWidth();
    const int height = read.getHeight();

    PaintedImages painted;
    painted.prepare(set);
    const auto first = painted.makeBackground(width, height).createCopy();
    const auto second = painted.makeBackground(width, height);
    EXPECT_EQ(largestDifference(set.baseImage, read), 0);
    EXPECT_EQ(largestDifference(first, second), 0);
    EXPECT_LE(
        largestDifference(paintDirectly(set, width, height, {}), paintArranged(painted, width, height, {})),
        1);
}

// Knob shadows whose frames differ are left to the renderer; the window is the
// same all the same.
TEST(PaintedImages, LeavesPicturesThatChangeOrFillTheirAreaToTheRenderer)
{
    const auto set = loadTestSet(); // frames coloured by their number
    PaintedImages painted;
    painted.prepare(set);
    EXPECT_FALSE(painted.bakesKnobShadows());

    const RendererScene scene;
    EXPECT_LE(
        largestDifference(paintDirectly(set, 1120, 630, scene), paintArranged(painted, 1120, 630, scene)), 1);
}

// Without a background picture the baked layers lie on black, as the window
// would paint them.
TEST(PaintedImages, WithoutABackgroundTheShadowLiesOnBlack)
{
    auto set = loadTestSet();
    set.baseImage = {};
    set.shadowBaseImage = blob(480, 270, {40, 30, 400, 210}, juce::Colour(0x60ffffff));

    PaintedImages painted;
    painted.prepare(set);
    const auto background = painted.makeBackground(960, 540);
    ASSERT_TRUE(background.isValid());
    EXPECT_EQ(background.getPixelAt(2, 2), juce::Colours::black);
    EXPECT_LE(largestDifference(paintDirectly(set, 960, 540, {}), paintArranged(painted, 960, 540, {})), 1);

    set.shadowBaseImage = {};
    PaintedImages nothing;
    nothing.prepare(set);
    EXPECT_FALSE(nothing.makeBackground(960, 540).isValid());
}
