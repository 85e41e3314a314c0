/*
 * Tests FilmstripRenderer by painting it through a RecordingContext into an image with an opaque
 * black background, then checking both the recorded draws and the resulting pixels. One ImageSet
 * is written to a temporary folder and loaded once for the whole suite, and every test's renderer
 * points at it at scale 1 x 1. The tests cover the order and transforms of the kept draws, frame
 * limits and quarter lookup, the glow threshold and opacity, the clip light and scaling. They also
 * compare the renderer against paintStretched, a painter that resamples every picture directly, at
 * several window sizes and on a scaled context.
 */
#include "RecordingContext.h"
#include "TestPictures.h"

#include "editor/DesignLayout.h"
#include "editor/FilmstripRenderer.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace grelvane::test;

namespace
{
// Opaque black: a pixel that still equals it shows that nothing was drawn there.
const juce::Colour background{0xff000000};

// The painted image together with the draws the recording context captured, in paint order.
struct Rendering
{
    juce::Image image;
    std::vector<RecordingContext::Draw> draws;

    juce::Colour at(juce::Point<float> p) const
    {
        // Floors both coordinates, so a fractional centre such as 127.5 samples the pixel that
        // contains it (127) rather than a rounded neighbour.
        return image.getPixelAt(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    }
};

// The Graphics lives in its own scope, so painting through it has finished before the context's
// draws are moved into the result.
Rendering render(FilmstripRenderer& renderer, int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, false);
    image.clear(image.getBounds(), background);
    RecordingContext context(image);
    {
        juce::Graphics g(context);
        renderer.paint(g);
    }
    return {image, std::move(context.draws)};
}

// A point of the glow that no other picture covers.
const juce::Point<float> glowOnly{960.0f, 300.0f};

class FilmstripRendering : public testing::Test
{
protected:
    // Loaded once per suite and shared through the static set, so no test may change it; tests
    // that need other pictures copy it first.
    static void SetUpTestSuite()
    {
        folder = makeTemporaryFolder("grelvane-renderer-");
        writePictureSet(folder);
        set = std::make_unique<ImageSet>();
        set->loadFromFolder(folder);
    }
    // Drops the set before deleting the folder it was loaded from.
    static void TearDownTestSuite()
    {
        set.reset();
        folder.deleteRecursively();
    }

    // Each test starts from the shared set at scale 1 x 1, so the rectangles are in the units of
    // the 1920 x 1080 window most tests render.
    void SetUp() override
    {
        renderer.imageSet = set.get();
        renderer.setScale(1.0f, 1.0f);
    }

    // A strip holds 32 frames per quarter, so frame / 32 picks the quarter: frame 77 lies in
    // strip[2], which holds frames 64..95.
    static const juce::ImagePixelData* quarterOf(const Filmstrip& strip, int frame)
    {
        return strip[static_cast<std::size_t>(frame / 32)].getPixelData();
    }

    static inline juce::File folder;
    static inline std::unique_ptr<ImageSet> set;
    FilmstripRenderer renderer;
};
} // namespace

// With no image set, no draw may be recorded at all, even with the glow and the light switched on.
TEST_F(FilmstripRendering, PaintsNothingWithoutAnImageSet)
{
    renderer.imageSet = nullptr;
    renderer.glow = 1.0f;
    renderer.ledOn = true;
    const auto r = render(renderer, 1920, 1080);
    EXPECT_TRUE(r.draws.empty());
    EXPECT_EQ(r.at(glowOnly), background);
}

TEST_F(FilmstripRendering, PaintsInOrderEachFrameThroughItsTransformAndRoundedClip)
{
    // The scale differs each way (1000/1920 wide, 600/1080 high), so a transform that swapped x
    // and y would fail.
    renderer.setScale(1000.0f / 1920.0f, 600.0f / 1080.0f);
    // Frames 0, 7, ..., 119 spread over all four quarters; the special knobs get 5, 35, 65 and 95,
    // one in each quarter.
    for (std::size_t k = 0; k < 18; ++k)
        renderer.knobFrames[k] = static_cast<int>(7 * k);
    for (std::size_t j = 0; j < 4; ++j)
        renderer.specialKnobFrames[j] = static_cast<int>(30 * j + 5);
    for (std::size_t m = 0; m < 6; ++m)
    {
        renderer.sliderLowFrames[m] = static_cast<int>(10 + m);
        renderer.sliderHighFrames[m] = static_cast<int>(100 + m);
    }
    renderer.glow = 0.5f;
    renderer.ledOn = true;

    // Each draw copies the pixels the renderer keeps for it; those pixels are
    // what the picture (or the frame's quarter) gives through its transform,
    // clipped for a frame to its rounded destination.
    struct Expected
    {
        const FilmstripRenderer::KeptDraw* kept;
        const juce::ImagePixelData* source;
        juce::Rectangle<float> dest;
        int frame; // -1: a whole picture
        float opacity;
    };
    // Built in the order the renderer must draw: the shadow base; then for each module its three
    // knob shadows and its low and high slider shadows; then the glow, the sliders, the knobs and
    // the special knobs.
    std::vector<Expected> expected;
    const auto& s = *set;
    const auto& r = renderer;
    const auto frame = [&](const FilmstripRenderer::KeptDraw& kept, const Filmstrip& strip, int f,
                           juce::Rectangle<float> dest) {
        expected.push_back({&kept, quarterOf(strip, f), dest, f, 1.0f});
    };

    // Whole pictures carry frame -1, so the loop checks only their corners, not a frame column or
    // a rounded area.
    expected.push_back({&r.keptShadow, s.shadowBaseImage.getPixelData(), r.fullRect, -1, 1.0f});
    for (std::size_t m = 0; m < 6; ++m)
    {
        for (std::size_t k = 3 * m; k < 3 * m + 3; ++k)
            frame(r.keptKnobShadows[k], s.knobShadowStrips[k], r.knobFrames[k], r.knobShadowRects[k]);
        frame(r.keptSliderShadows[2 * m], s.sliderShadowStrips[m], r.sliderLowFrames[m],
              r.sliderShadowRects[m]);
        frame(r.keptSliderShadows[2 * m + 1], s.sliderShadowStrips[m], r.sliderHighFrames[m],
              r.sliderShadowRects[m]);
    }
    expected.push_back({&r.keptGlow, s.ledGreenImage.getPixelData(), r.glowRect, -1, 0.5f});
    for (std::size_t m = 0; m < 6; ++m)
    {
        frame(r.keptSliders[2 * m], s.sliderStrips[m], r.sliderLowFrames[m], r.sliderRects[m]);
        frame(r.keptSliders[2 * m + 1], s.sliderStrips[m], r.sliderHighFrames[m], r.sliderRects[m]);
    }
    for (std::size_t k = 0; k < 18; ++k)
        frame(r.keptKnobs[k], s.knobStrips[k], r.knobFrames[k], r.knobRects[k]);
    for (std::size_t j = 0; j < 4; ++j)
        frame(r.keptSpecialKnobs[j], s.specialKnobStrips[j], r.specialKnobFrames[j], r.specialKnobRects[j]);

    const auto drawn = render(renderer, 1000, 600).draws;
    // The one extra draw is the clip light, checked on its own after the loop.
    ASSERT_EQ(drawn.size(), expected.size() + 1);

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("draw " + std::to_string(i));
        const auto& e = expected[i];
        const auto& d = drawn[i];
        const auto& kept = *e.kept;
        // The draw must reuse the very pixel buffer kept for it, placed by a pure translation to
        // the kept area's whole-pixel position.
        EXPECT_EQ(d.pixels, kept.pixels.getPixelData());
        EXPECT_EQ(d.transform, juce::AffineTransform::translation(kept.area.getPosition().toFloat()));
        EXPECT_FLOAT_EQ(d.opacity, e.opacity);
        EXPECT_EQ(kept.source.getPixelData(), e.source);

        // The source area that must land exactly on the destination.
        auto source = kept.source.getBounds().toFloat();
        if (e.frame >= 0)
        {
            // A quarter's 32 frames lie side by side, so each frame is 1/32 (0.03125) of the
            // quarter's width; frame 37 starts at column 37 % 32 = 5, that is at 5 * fw.
            const float fw = source.getWidth() * 0.03125f;
            source = {static_cast<float>(e.frame % 32) * fw, 0.0f, fw, source.getHeight()};
            // For a frame, the kept area is its destination rounded to whole pixels: the rounded
            // clip.
            EXPECT_EQ(kept.area, e.dest.toNearestInt());
        }
        // The source area's corners, taken through toWindow, must land on the unrounded
        // destination's corners to within 1e-3.
        const auto topLeft = source.getTopLeft().transformedBy(kept.toWindow);
        const auto bottomRight = source.getBottomRight().transformedBy(kept.toWindow);
        EXPECT_NEAR(topLeft.x, e.dest.getX(), 1e-3f);
        EXPECT_NEAR(topLeft.y, e.dest.getY(), 1e-3f);
        EXPECT_NEAR(bottomRight.x, e.dest.getRight(), 1e-3f);
        EXPECT_NEAR(bottomRight.y, e.dest.getBottom(), 1e-3f);
    }

    // The clip light comes last: the lit half of its picture over its rectangle.
    const auto& led = drawn.back();
    // The light's picture is 41 pixels wide, so half is 41 / 2 = 20, and the draw's bounds are 20
    // x 8 in the clipped image's own coordinates; its right edge must meet ledRect's right edge.
    EXPECT_EQ(led.imageBounds, juce::Rectangle<int>(0, 0, 20, 8));
    EXPECT_FLOAT_EQ(led.opacity, 1.0f);
    EXPECT_NEAR(juce::Point<float>(20.0f, 8.0f).transformedBy(led.transform).x, r.ledRect.getRight(), 1e-3f);
}

TEST_F(FilmstripRendering, FramesAreLimitedAndFoundInTheirQuarter)
{
    // Copies the set and clears knob 1's second quarter (frames 32..63), leaving the shared set
    // untouched.
    auto damaged = *set;
    damaged.knobStrips[1][1] = {};

    struct Case
    {
        const char* what;
        std::size_t knob; // 0..17 module knobs, 18 + j the special knobs
        int frame;
        int expectedFrame; // -1: nothing drawn
    };
    // -5 and 200 check that frames are limited to 0..127; 31 and 32 sit on either side of a
    // quarter boundary.
    const Case cases[] = {
        {"below the first frame", 0, -5, 0},
        {"last column of the first quarter", 0, 31, 31},
        {"first column of the second quarter", 0, 32, 32},
        {"last frame", 0, 127, 127},
        {"beyond the last frame", 0, 200, 127},
        {"3.125-pixel frames: last of q1", 18 + 3, 31, 31},
        {"3.125-pixel frames: last of q2", 18 + 3, 63, 63},
        {"missing quarter: the frame before it", 1, 31, 31},
        {"missing quarter: nothing over its frames", 1, 40, -1},
        {"missing quarter: the frame after it", 1, 64, 64},
    };

    renderer.imageSet = &damaged;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Knob indices 18 and above name the special knobs: 21 is special knob 3.
        const bool special = c.knob >= 18;
        const std::size_t index = special ? c.knob - 18 : c.knob;
        (special ? renderer.specialKnobFrames[index] : renderer.knobFrames[index]) = c.frame;

        const auto dest = special ? renderer.specialKnobRects[index] : renderer.knobRects[index];
        const int id = special ? picture::specialKnob(index) : picture::knob(index);
        // Only the destination's centre is sampled; each frame has its own frameColour, so a wrong
        // frame or quarter shows there. With nothing drawn, the red channel must differ from the
        // id, as it does not in that knob's own colours.
        const auto pixel = render(renderer, 1920, 1080).at(dest.getCentre());
        if (c.expectedFrame >= 0)
            EXPECT_EQ(pixel, frameColour(id, c.expectedFrame));
        else
            EXPECT_NE(pixel.getRed(), id);
    }
}

TEST_F(FilmstripRendering, GlowIsDrawnAboveItsThresholdAtMostFullyOpaque)
{
    // The glow point is covered only by the shadow base and the glow, so the expected pixel is
    // their blend at the glow's opacity.
    const auto under = frameColour(picture::shadowBase, 0);
    const auto glowColour = frameColour(picture::glow, 0);
    const auto mix = [&](float a) { return under.interpolatedWith(glowColour, a); };

    struct Case
    {
        float glow;
        bool drawn;
        float opacity;
        juce::Colour pixel;
    };
    // Up to 0.001 the glow is not drawn at all; above it, it is drawn at its value, and values
    // above 1 are drawn fully opaque (1.5 gives 1).
    const Case cases[] = {
        {0.0f, false, 0.0f, under},
        {0.001f, false, 0.0f, under},
        // Drawn, but below one step of an 8-bit pixel.
        {0.0011f, true, 0.0011f, under},
        {0.5f, true, 0.5f, mix(0.5f)},
        {1.5f, true, 1.0f, glowColour},
    };

    ASSERT_TRUE(renderer.glowRect.contains(glowOnly));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.glow);
        renderer.glow = c.glow;
        const auto r = render(renderer, 1920, 1080);

        // A draw carries no name, so the glow's draw is found by its pixel buffer being the kept
        // glow's.
        const auto glowDraw =
            std::find_if(r.draws.begin(), r.draws.end(),
                         [&](const auto& d) { return d.pixels == renderer.keptGlow.pixels.getPixelData(); });
        ASSERT_EQ(glowDraw != r.draws.end(), c.drawn);
        if (c.drawn)
        {
            EXPECT_FLOAT_EQ(glowDraw->opacity, c.opacity);
        }

        const auto pixel = r.at(glowOnly);
        // Allows one level per channel for rounding in the blend.
        EXPECT_NEAR(pixel.getRed(), c.pixel.getRed(), 1);
        EXPECT_NEAR(pixel.getGreen(), c.pixel.getGreen(), 1);
        EXPECT_NEAR(pixel.getBlue(), c.pixel.getBlue(), 1);
    }
}

TEST_F(FilmstripRendering, ClipLightShowsOneHalfOfItsPictureAndNeverTheOddLastColumn)
{
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on ? "lit" : "unlit");
        renderer.ledOn = on;
        const auto r = render(renderer, 1920, 1080);

        // Every pixel of the light's rounded rectangle must be exactly the lit or unlit colour; a
        // pixel from the other half, or from the odd last column, counts as wrong.
        const auto area = renderer.ledRect.toNearestInt();
        int wrong = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                wrong += r.image.getPixelAt(x, y) != (on ? ledLit : ledUnlit) ? 1 : 0;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(FilmstripRendering, ScalesTheDesignToTheWindow)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<float> firstKnob; // unrounded
    };
    // At scale 1, knob 0 is at 255, 247 and 75 x 69. Halving both ways halves every value. At 1000
    // wide only x scales: 255 * 1000 / 1920 = 132.8125 and 75 * 1000 / 1920 = 39.0625, while y and
    // height stay.
    const Case cases[] = {
        {1920, 1080, {255.0f, 247.0f, 75.0f, 69.0f}},
        {960, 540, {127.5f, 123.5f, 37.5f, 34.5f}},
        {1000, 1080, {132.8125f, 247.0f, 39.0625f, 69.0f}},
    };
    for (const auto& size : cases)
    {
        SCOPED_TRACE(juce::String(size.width) + " x " + juce::String(size.height));
        renderer.setScale(static_cast<float>(size.width) / 1920.0f,
                          static_cast<float>(size.height) / 1080.0f);

        EXPECT_FLOAT_EQ(renderer.knobRects[0].getX(), size.firstKnob.getX());
        EXPECT_FLOAT_EQ(renderer.knobRects[0].getY(), size.firstKnob.getY());
        EXPECT_FLOAT_EQ(renderer.knobRects[0].getWidth(), size.firstKnob.getWidth());
        EXPECT_FLOAT_EQ(renderer.knobRects[0].getHeight(), size.firstKnob.getHeight());
        // fullRect is always the whole window, from the origin.
        EXPECT_EQ(renderer.fullRect.getPosition(), juce::Point<float>());
        EXPECT_FLOAT_EQ(renderer.fullRect.getWidth(), static_cast<float>(size.width));
        EXPECT_FLOAT_EQ(renderer.fullRect.getHeight(), static_cast<float>(size.height));

        for (std::size_t k = 0; k < 18; ++k)
            renderer.knobFrames[k] = static_cast<int>(40 + k);
        for (std::size_t j = 0; j < 4; ++j)
            renderer.specialKnobFrames[j] = static_cast<int>(30 * j + 10);
        for (std::size_t m = 0; m < 6; ++m)
        {
            renderer.sliderLowFrames[m] = static_cast<int>(10 + m);
            renderer.sliderHighFrames[m] = static_cast<int>(90 + m);
        }
        const auto r = render(renderer, size.width, size.height);

        // Each picture at the centre of its place, and nothing of its strip
        // (the neighbouring frames) outside its rounded destination.
        const auto expectPlaced = [&](juce::Rectangle<float> dest, int id, int frame)
        {
            EXPECT_EQ(r.at(dest.getCentre()), frameColour(id, frame));
            const auto clip = dest.toNearestInt();
            const int cx = clip.getCentreX();
            const int cy = clip.getCentreY();
            for (const auto outside :
                 {juce::Point<int>(clip.getX() - 1, cy), juce::Point<int>(clip.getRight(), cy),
                  juce::Point<int>(cx, clip.getY() - 1), juce::Point<int>(cx, clip.getBottom())})
                EXPECT_NE(r.image.getPixelAt(outside.x, outside.y).getRed(), id) << outside.toString();
        };
        for (std::size_t k = 0; k < 18; ++k)
            expectPlaced(renderer.knobRects[k], picture::knob(k), renderer.knobFrames[k]);
        for (std::size_t j = 0; j < 4; ++j)
            expectPlaced(renderer.specialKnobRects[j], picture::specialKnob(j),
                         renderer.specialKnobFrames[j]);
        for (std::size_t m = 0; m < 6; ++m)
        {
            const auto dest = renderer.sliderRects[m];
            // Each slider place shows two frames: the low one sampled at a quarter of the width,
            // the high one at three quarters.
            EXPECT_EQ(r.at({dest.getX() + 0.25f * dest.getWidth(), dest.getCentreY()}),
                      frameColour(picture::slider(m), renderer.sliderLowFrames[m]));
            EXPECT_EQ(r.at({dest.getX() + 0.75f * dest.getWidth(), dest.getCentreY()}),
                      frameColour(picture::slider(m), renderer.sliderHighFrames[m]));
        }
    }
}

namespace
{
// Every picture resampled as it is drawn, in the renderer's order: the
// painting the kept pixels must reproduce.
void paintStretched(juce::Graphics& g, const FilmstripRenderer& r)
{
    // Draws every picture directly through drawImage and drawFrame, resampling it on each call, in
    // the same order as the expected draws. The glow uses the same 0.001 threshold, and the light
    // uses the same half of its picture.
    const auto& s = *r.imageSet;
    FilmstripRenderer::drawImage(g, s.shadowBaseImage, r.fullRect, 1.0f);
    for (std::size_t m = 0; m < 6; ++m)
    {
        for (std::size_t k = 3 * m; k < 3 * m + 3; ++k)
            FilmstripRenderer::drawFrame(g, s.knobShadowStrips[k], r.knobFrames[k], r.knobShadowRects[k]);
        FilmstripRenderer::drawFrame(g, s.sliderShadowStrips[m], r.sliderLowFrames[m],
                                     r.sliderShadowRects[m]);
        FilmstripRenderer::drawFrame(g, s.sliderShadowStrips[m], r.sliderHighFrames[m],
                                     r.sliderShadowRects[m]);
    }
    if (s.ledGreenImage.isValid() && r.glow > 0.001f)
        FilmstripRenderer::drawImage(g, s.ledGreenImage, r.glowRect, r.glow);
    for (std::size_t m = 0; m < 6; ++m)
    {
        FilmstripRenderer::drawFrame(g, s.sliderStrips[m], r.sliderLowFrames[m], r.sliderRects[m]);
        FilmstripRenderer::drawFrame(g, s.sliderStrips[m], r.sliderHighFrames[m], r.sliderRects[m]);
    }
    for (std::size_t k = 0; k < 18; ++k)
        FilmstripRenderer::drawFrame(g, s.knobStrips[k], r.knobFrames[k], r.knobRects[k]);
    for (std::size_t j = 0; j < 4; ++j)
        FilmstripRenderer::drawFrame(g, s.specialKnobStrips[j], r.specialKnobFrames[j],
                                     r.specialKnobRects[j]);
    const auto& led = s.ledRedImage;
    // With the 41-pixel picture, half is 20: unlit uses columns 0..19, lit uses columns 20..39,
    // and column 40 is never shown.
    const int half = led.getWidth() / 2;
    FilmstripRenderer::drawImage(g, led.getClippedImage({r.ledOn ? half : 0, 0, half, led.getHeight()}),
                                 r.ledRect, 1.0f);
}

// An opaque background with every shade, so that the shadows darken something.
juce::Image backgroundFor(int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, false);
    juce::Graphics g(image);
    // A gradient between two opaque colours, corner to corner, so every pixel is opaque and
    // neighbouring pixels differ.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff204060), 0.0f, 0.0f, juce::Colour(0xfff0d0a0),
                                           static_cast<float>(width), static_cast<float>(height), false));
    g.fillAll();
    return image;
}

// Stored small like the real pictures. The shadow: black, clear in a wide
// middle, darkening smoothly towards the corners, with a soft stripe.
juce::Image softShadow()
{
    // 480 x 270 is a quarter of 1920 x 1080 each way, so drawing it over fullRect at scale 1
    // enlarges it four times.
    juce::Image image(juce::Image::ARGB, 480, 270, true);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // d is the distance from (240, 120) divided by 268. Alpha stays 0 until d reaches 0.6,
            // then rises to 0.4 at d = 1: corner (0, 0) gives hypot(240, 120) = 268.3, so d ≈ 1.0
            // and alpha ≈ 0.4. The stripe adds up to 0.3 within 9 pixels of x = 30.5, and the
            // total is capped at 1.
            const float d =
                std::hypot(static_cast<float>(x) - 240.0f, static_cast<float>(y) - 120.0f) / 268.0f;
            const float stripe = std::max(0.0f, 1.0f - std::abs(static_cast<float>(x) - 30.5f) / 9.0f);
            const float alpha = std::min(1.0f, 0.4f * std::max(0.0f, d - 0.6f) / 0.4f + 0.3f * stripe);
            image.setPixelAt(x, y, juce::Colours::black.withAlpha(alpha));
        }
    return image;
}

// The glow: a few soft coloured spots and a sharp bar in a transparent picture.
juce::Image sparseGlow()
{
    // Each spot falls off as a Gaussian with its radius as the spread, is cut at three radii, and
    // is overlaid on what earlier spots left; the 60 x 3 bar at (410, 300) gives hard edges.
    juce::Image image(juce::Image::ARGB, 820, 464, true);
    const struct
    {
        float x, y, radius;
        juce::Colour colour;
    } spots[] = {{300.0f, 200.0f, 14.0f, juce::Colour(0xffff9440)},
                 {340.5f, 207.0f, 9.0f, juce::Colour(0xfffff4e6)},
                 {600.0f, 90.0f, 6.0f, juce::Colour(0xffffc98a)}};
    for (const auto& spot : spots)
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const float d = std::hypot(static_cast<float>(x) - spot.x, static_cast<float>(y) - spot.y);
                if (d < 3.0f * spot.radius)
                    image.setPixelAt(x, y,
                                     image.getPixelAt(x, y).overlaidWith(spot.colour.withAlpha(
                                         std::exp(-0.5f * (d / spot.radius) * (d / spot.radius)))));
            }
    image.clear({410, 300, 60, 3}, juce::Colour(0xffffe2c4));
    return image;
}

struct Difference
{
    int largest = 0; // per channel, 0..255
    int pixels = 0;  // pixels that differ at all
};

Difference compare(const juce::Image& a, const juce::Image& b)
{
    // For each pixel takes the largest difference of its four channels; the result keeps the
    // largest such difference over the image and counts the pixels where it is not 0. The loop
    // walks a's size.
    Difference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y);
            const auto q = b.getPixelAt(x, y);
            const int most =
                std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                          std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha())});
            d.largest = std::max(d.largest, most);
            d.pixels += most > 0 ? 1 : 0;
        }
    return d;
}
} // namespace

// The renderer keeps each draw's pixels and copies them; the window must look
// as if every picture were resampled on every paint: at each window size, after
// frames, glow and light change, and after the caller moves a rectangle.
TEST_F(FilmstripRendering, KeptPixelsLookLikeResamplingEveryPictureEachPaint)
{
    // A copy of the shared set whose smooth shadow and sparse, sharp-edged glow show resampling
    // differences clearly.
    auto soft = *set;
    soft.shadowBaseImage = softShadow();
    soft.ledGreenImage = sparseGlow();

    std::vector<std::pair<juce::String, const ImageSet*>> sets{{"soft shadow, sparse glow", &soft}};
#ifdef GRELVANE_ARTWORK_DIR
    ImageSet generated;
    generated.loadFromFolder(juce::File(GRELVANE_ARTWORK_DIR));
    ASSERT_TRUE(generated.shadowBaseImage.isValid() && generated.ledGreenImage.isValid());
    sets.emplace_back("generated pictures", &generated);
#endif

    struct Step
    {
        const char* what;
        std::function<void(FilmstripRenderer&)> change;
    };
    // The steps run in order on one renderer, so each starts from the state the previous one left,
    // and the kept pixels must follow every change.
    const Step steps[] = {
        {"first paint",
         [](FilmstripRenderer& r)
         {
             for (std::size_t k = 0; k < 18; ++k)
                 r.knobFrames[k] = static_cast<int>((k * 37) % 128);
             for (std::size_t j = 0; j < 4; ++j)
                 r.specialKnobFrames[j] = static_cast<int>(20 + 30 * j);
             for (std::size_t m = 0; m < 6; ++m)
             {
                 r.sliderLowFrames[m] = static_cast<int>(10 + 5 * m);
                 r.sliderHighFrames[m] = static_cast<int>(90 + 5 * m);
             }
             r.glow = 0.6f;
             r.ledOn = true;
         }},
        {"frames, glow and light changed",
         [](FilmstripRenderer& r)
         {
             // 127 - f mirrors each frame, moving most of them into another quarter.
             for (auto& f : r.knobFrames)
                 f = 127 - f;
             r.specialKnobFrames[1] = 64;
             r.sliderLowFrames[2] = 33;
             r.sliderHighFrames[4] = 127;
             r.glow = 0.23f;
             r.ledOn = false;
         }},
        {"glow at full strength, its rectangle moved after the scale was set",
         [](FilmstripRenderer& r)
         {
             r.glow = 1.0f;
             // The glow rectangle is changed directly, after setScale: moved by fractional amounts
             // and narrowed to 0.9 of its width. The painting must follow the moved rectangle.
             r.glowRect = r.glowRect.translated(3.25f, -1.5f).withWidth(r.glowRect.getWidth() * 0.9f);
         }},
    };

    for (const auto& [name, pictures] : sets)
        for (const auto& [width, height] : {std::pair{1920, 1080}, {1120, 630}, {768, 432}, {1000, 601}})
        {
            // A fresh renderer for each set and size, kept across that size's steps.
            FilmstripRenderer kept;
            kept.imageSet = pictures;
            kept.setScale(static_cast<float>(width) / 1920.0f, static_cast<float>(height) / 1080.0f);

            for (const auto& step : steps)
            {
                SCOPED_TRACE(name + ", " + juce::String(width) + " x " + juce::String(height) + ", " +
                             step.what);
                step.change(kept);

                // Both paintings start on the same opaque gradient, so the blending of the shadows
                // and the glow is compared, not only where they cover.
                auto fast = backgroundFor(width, height);
                auto reference = backgroundFor(width, height);
                {
                    juce::Graphics g(fast);
                    kept.paint(g);
                }
                {
                    juce::Graphics g(reference);
                    paintStretched(g, kept);
                }

                // A few pixels may be a level off: the resampling positions are
                // worked out in single precision from a transform that differs by
                // the kept pixels' whole-pixel origin, and they round differently
                // here and there (the straightforward painting itself does so
                // when the window is repainted from another origin); two pictures
                // over one another can add two such levels. A picture out of
                // place would change far more pixels.
                const auto d = compare(fast, reference);
                // No channel may be off by more than 2 levels, and fewer than 1% of pixels may
                // differ at all: at 1920 x 1080 that is fewer than 20736.
                EXPECT_LE(d.largest, 2);
                EXPECT_LT(d.pixels, width * height / 100);
            }
        }
}

// On a scaled context (a high-density display) the kept window pixels would be
// resampled once more: there the renderer stretches every picture as it comes.
TEST_F(FilmstripRendering, ScaledContextsGetEveryPictureResampledDirectly)
{
    auto soft = *set;
    soft.shadowBaseImage = softShadow();
    soft.ledGreenImage = sparseGlow();
    renderer.imageSet = &soft;
    renderer.setScale(1120.0f / 1920.0f, 630.0f / 1080.0f);
    renderer.glow = 0.7f;
    // Frame 77 lies in the third quarter, column 77 % 32 = 13.
    renderer.knobFrames.fill(77);

    // 2240 x 1260 is the 1120 x 630 window under the scale-2 transform added below.
    auto fast = backgroundFor(2240, 1260);
    auto reference = backgroundFor(2240, 1260);
    {
        juce::Graphics g(fast);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        renderer.paint(g);
    }
    {
        juce::Graphics g(reference);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        paintStretched(g, renderer);
    }
    // No pixel may differ here, unlike the tolerance the unscaled comparison allows.
    EXPECT_EQ(compare(fast, reference).pixels, 0);
}
