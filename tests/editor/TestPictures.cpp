/*
 * Writes a small set of flat-colour PNG pictures in the folder layout the editor reads, and walks
 * a loaded ImageSet member by member. Every pixel's colour comes from frameColour, so a rendered
 * pixel tells which picture, which frame and which variant it came from. writePictureSet builds
 * each filmstrip as four quarter files through writeStrip, which names them "<base>_q1.png" to
 * "<base>_q4.png". forEachImageAndFile names the files in the same way, so a test can pair each
 * loaded image with the file it was written to; forEachImage passes the same walk on without the
 * file.
 */
#include "TestPictures.h"

#include "editor/DesignLayout.h"

#include <gtest/gtest.h>

namespace grelvane::test
{
namespace
{
// Width of a frame in pixels, so a full quarter of 32 frames is 256 pixels wide.
constexpr int frameSize = 8;
constexpr int sliderFrameHeight = 4;

// ASSERT_TRUE inside this helper returns only from the helper, not from the calling test, so a
// failed write still lets the caller go on.
void writePng(const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // The old file is deleted first because juce::FileOutputStream writes at the end of an
    // existing file rather than replacing it.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    ASSERT_TRUE(stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream)) << file.getFullPathName();
}

juce::Image flat(juce::Colour colour, int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, false);
    image.clear(image.getBounds(), colour);
    return image;
}

// Pixel column p of a quarter belongs to the frame its centre lies in, so
// frames of a fractional width keep their own colour inside.
int frameOfColumn(int quarter, int p, int width)
{
    // With width 256, columns 0 to 7 give 0 and column 8 gives 1 (8.5 * 32 / 256 = 1.06). With
    // width 100, columns 0 to 2 give frame 0 and columns 3 to 5 give frame 1 (3.5 * 0.32 = 1.12),
    // and column 99 gives 31. Quarter 1 adds 32, so frames run from 0 to 127 across the strip.
    return 32 * quarter + static_cast<int>((p + 0.5) * 32.0 / width);
}

// Colours one column at a time, so frames of a fractional width get whole columns. The height only
// sets the frame height.
juce::Image knobQuarter(int id, int quarter, int width, int height, int variant)
{
    juce::Image image(juce::Image::ARGB, width, height, false);
    for (int p = 0; p < width; ++p)
        image.clear({p, 0, 1, height}, frameColour(id, frameOfColumn(quarter, p, width), variant));
    return image;
}

juce::Image sliderQuarter(int id, int quarter, int variant)
{
    const int width = 32 * frameSize;
    // Created cleared to transparent, so the half of each frame that is left alone stays
    // see-through.
    juce::Image image(juce::Image::ARGB, width, sliderFrameHeight, true);
    for (int p = 0; p < width; ++p)
    {
        const int frame = frameOfColumn(quarter, p, width);
        // Position within the frame, taken from the column: columns 0 to 3 of each 8-column frame
        // are the left half.
        const bool leftHalf = p % frameSize < frameSize / 2;
        // Frames 0 to 63 (quarters 1 and 2) colour their left half, and frames from 64 on colour
        // their right half.
        if (leftHalf == (frame < 64))
            image.clear({p, 0, 1, sliderFrameHeight}, frameColour(id, frame, variant));
    }
    return image;
}

void writeStrip(const juce::File& folder, const juce::String& baseName,
                const std::function<juce::Image(int quarter)>& makeQuarter)
{
    // The lambda gets quarter 0 to 3, while the file name counts from 1.
    for (int q = 0; q < 4; ++q)
        writePng(makeQuarter(q), folder.getChildFile(baseName + "_q" + juce::String(q + 1) + ".png"));
}
} // namespace

// Red is the picture id, green is the frame and blue encodes the variant. For example, knob 0 at
// frame 33 in variant 1 gives (1, 33, 0x80), and variant 0 gives blue 0x40.
juce::Colour frameColour(int pictureId, int frame, int variant)
{
    return juce::Colour(static_cast<juce::uint8>(pictureId), static_cast<juce::uint8>(frame),
                        static_cast<juce::uint8>(0x40 + 0x40 * variant));
}

void writePictureSet(const juce::File& folder, int variant)
{
    const auto filmstrips = folder.getChildFile("Filmstrips");
    const auto shadows = folder.getChildFile("Shadows");

    // The base and shadow base are single 192 x 108 pictures, always marked with frame 0.
    writePng(flat(frameColour(picture::base, 0, variant), 192, 108),
             folder.getChildFile("Grelvane_Base.png"));
    writePng(flat(frameColour(picture::shadowBase, 0, variant), 192, 108),
             folder.getChildFile("Grelvane_Shadow.png"));

    for (std::size_t k = 0; k < 18; ++k)
    {
        // The lambdas capture the loop index by reference. This holds because writeStrip calls
        // them before the loop moves on.
        writeStrip(filmstrips, design::knobFileNames[k],
                   [&](int q)
                   { return knobQuarter(picture::knob(k), q, 32 * frameSize, frameSize, variant); });
        writeStrip(shadows, design::knobFileNames[k],
                   [&](int q)
                   { return knobQuarter(picture::knobShadow(k), q, 32 * frameSize, frameSize, variant); });
    }

    for (std::size_t j = 0; j < 4; ++j)
    {
        // Only the fourth special knob gets 100-pixel quarters, so its frames are 3.125 pixels
        // wide.
        const int width = j == 3 ? fractionalQuarterWidth : 32 * frameSize;
        writeStrip(filmstrips, design::specialKnobFileNames[j],
                   [&](int q) { return knobQuarter(picture::specialKnob(j), q, width, frameSize, variant); });
    }

    for (std::size_t m = 0; m < 6; ++m)
    {
        writeStrip(filmstrips, design::sliderFileNames[m],
                   [&](int q) { return sliderQuarter(picture::slider(m), q, variant); });
        // Slider shadows use the knob pattern (full 256 x 8 quarters with no transparent half),
        // not the slider thumb layout.
        writeStrip(shadows, design::sliderFileNames[m],
                   [&](int q)
                   { return knobQuarter(picture::sliderShadow(m), q, 32 * frameSize, frameSize, variant); });
    }

    // Columns 0 to 19 are unlit, 20 to 39 are lit and column 40 is the hidden column.
    juce::Image led(juce::Image::ARGB, 41, frameSize, false);
    led.clear({0, 0, 20, frameSize}, ledUnlit);
    led.clear({20, 0, 20, frameSize}, ledLit);
    led.clear({40, 0, 1, frameSize}, ledHiddenColumn);
    writePng(led, filmstrips.getChildFile("LED_Red.png"));
    // LED_Green.png is one flat 16 x 9 glow picture, not a strip.
    writePng(flat(frameColour(picture::glow, 0, variant), 16, 9), filmstrips.getChildFile("LED_Green.png"));
}

void forEachImage(const ImageSet& set,
                  const std::function<void(const juce::String&, const juce::Image&)>& visit)
{
    forEachImageAndFile(set, [&](const juce::String& member, const juce::Image& image, const juce::String&)
                        { visit(member, image); });
}

void forEachImageAndFile(const ImageSet& set,
                         const std::function<void(const juce::String& member, const juce::Image&,
                                                  const juce::String& file)>& visit)
{
    // For a strip named "knobStrips 3" with base name B, this gives the names "knobStrips 3 q1" to
    // "knobStrips 3 q4" and the files "Filmstrips/B_q1.png" and so on.
    const auto strip = [&](const juce::String& name, const Filmstrip& s, const juce::String& folder,
                           const juce::String& baseName)
    {
        for (std::size_t q = 0; q < 4; ++q)
            visit(name + " q" + juce::String(q + 1), s[q],
                  folder + "/" + baseName + "_q" + juce::String(q + 1) + ".png");
    };

    visit("baseImage", set.baseImage, "Grelvane_Base.png");
    for (std::size_t k = 0; k < 18; ++k)
        strip("knobStrips " + juce::String(k), set.knobStrips[k], "Filmstrips", design::knobFileNames[k]);
    for (std::size_t j = 0; j < 4; ++j)
        strip("specialKnobStrips " + juce::String(j), set.specialKnobStrips[j], "Filmstrips",
              design::specialKnobFileNames[j]);
    for (std::size_t m = 0; m < 6; ++m)
        strip("sliderStrips " + juce::String(m), set.sliderStrips[m], "Filmstrips",
              design::sliderFileNames[m]);
    visit("ledRedImage", set.ledRedImage, "Filmstrips/LED_Red.png");
    visit("ledGreenImage", set.ledGreenImage, "Filmstrips/LED_Green.png");
    visit("shadowBaseImage", set.shadowBaseImage, "Grelvane_Shadow.png");
    // Shadow strips are read from the Shadows folder under the same base names as their
    // filmstrips.
    for (std::size_t k = 0; k < 18; ++k)
        strip("knobShadowStrips " + juce::String(k), set.knobShadowStrips[k], "Shadows",
              design::knobFileNames[k]);
    for (std::size_t m = 0; m < 6; ++m)
        strip("sliderShadowStrips " + juce::String(m), set.sliderShadowStrips[m], "Shadows",
              design::sliderFileNames[m]);
}
} // namespace grelvane::test
