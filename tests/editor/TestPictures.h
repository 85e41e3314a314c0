#pragma once

#include "editor/ImageSet.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace grelvane::test
{
// A small picture set in the layout the editor reads, in flat colours that
// tell in a rendered pixel which picture and which frame it came from:
// red = picture id, green = frame, blue = the variant of the set (so a test can
// tell a set written later from the one read first).
namespace picture
{
inline int knob(std::size_t k)
{
    return 1 + static_cast<int>(k);
}
inline int specialKnob(std::size_t j)
{
    return 20 + static_cast<int>(j);
}
inline int slider(std::size_t m)
{
    return 30 + static_cast<int>(m);
}
inline int knobShadow(std::size_t k)
{
    return 40 + static_cast<int>(k);
}
inline int sliderShadow(std::size_t m)
{
    return 60 + static_cast<int>(m);
}
inline constexpr int base = 70;
inline constexpr int shadowBase = 71;
inline constexpr int glow = 72;
} // namespace picture

juce::Colour frameColour(int pictureId, int frame, int variant = 0);

// Frame sizes of the set: strips 8 x 8 pixels per frame, except the
// "oversample" knob, whose quarters are 100 pixels wide (frames 3.125 pixels
// wide), and the band sliders, 8 x 4. Slider frames below 64 show their thumb
// in the left half, the others in the right half, and are transparent elsewhere.
inline constexpr int fractionalQuarterWidth = 100;

// "LED_Red.png" is 41 pixels wide: 20 unlit, 20 lit, and a last column that
// must never be shown.
inline const juce::Colour ledUnlit{0xffff0000};
inline const juce::Colour ledLit{0xff00ff00};
inline const juce::Colour ledHiddenColumn{0xff0000ff};

// Writes all 212 files into folder (created if needed), replacing what is there.
void writePictureSet(const juce::File& folder, int variant = 0);

// Every image of a set with a name for messages, in member order.
void forEachImage(const ImageSet& set,
                  const std::function<void(const juce::String&, const juce::Image&)>& visit);

// The same with the file each image is read from, relative to the resources folder.
void forEachImageAndFile(const ImageSet& set,
                         const std::function<void(const juce::String& member, const juce::Image&,
                                                  const juce::String& file)>& visit);
} // namespace grelvane::test
