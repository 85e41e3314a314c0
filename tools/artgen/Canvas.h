#pragma once

// Drawing helpers the generator shares: soft masks (shadows, glows), pixel
// access for textures, text outlines and PNG output.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace artgen
{
// A single-channel coverage or alpha field in floats, so blurs and sums do not
// band the way 8-bit masks do.
struct Mask
{
    Mask() = default;
    Mask(int w, int h)
        : width(w)
        , height(h)
        , values(static_cast<size_t>(w * h), 0.0f)
    {
    }

    float& at(int x, int y) { return values[static_cast<size_t>(y * width + x)]; }
    float at(int x, int y) const { return values[static_cast<size_t>(y * width + x)]; }

    int width = 0;
    int height = 0;
    std::vector<float> values;
};

// The path's anti-aliased coverage, after the transform.
Mask maskOf(const juce::Path& path, int width, int height,
            const juce::AffineTransform& transform = juce::AffineTransform());

// Approximately Gaussian blur of the given standard deviation (three box passes).
void blur(Mask& mask, float sigma);

// Paints colour through the mask (source over), the mask's top-left at (x, y).
void paint(juce::Image& image, const Mask& mask, juce::Colour colour, float opacity = 1.0f, int x = 0,
           int y = 0);

// The shadow a shape casts on the surface under it: its coverage moved and blurred.
Mask dropShadow(const juce::Path& shape, int width, int height, float dx, float dy, float sigma);

// The shadow inside a recess: dark where the rim above-left hides the light.
Mask innerShadow(const juce::Path& shape, int width, int height, float dx, float dy, float sigma);

// Brushed-metal grain over an area: fine streaks along x (or y), brightening and
// darkening the pixels there by up to 'amount' (0..1), repeatably for a seed.
void brush(juce::Image& image, juce::Rectangle<int> area, std::uint32_t seed, float amount,
           bool alongX = true);

// Repeatable pseudo-random numbers in [-1, 1] for textures.
float hashNoise(std::uint32_t seed, int x, int y = 0);

// Text as an outline with its baseline at y = 0 starting at x = 0; 'tracking' is
// extra space between letters as a fraction of the font height. Ends the process
// with a message when the font draws nothing (a missing typeface).
juce::Path textOutline(const juce::String& text, const juce::Font& font, float tracking = 0.0f);

// The outline moved so that its ink is centred on x and its baseline lies on y.
juce::Path placeCentred(juce::Path outline, float centreX, float baselineY);
juce::Path placeLeft(juce::Path outline, float left, float baselineY);

// The generator's typefaces (Debian's DejaVu fonts).
juce::Font captionFont(float height);  // condensed bold, for engraved captions
juce::Font labelFont(float height);    // plain, what the window's own labels use
juce::Font wordmarkFont(float height); // for the product name
juce::Font makerFont(float height);    // bold, for the maker name

// Makes the folder and any missing parents. A folder that exists already,
// whoever made it, counts as made; false when there is none afterwards.
bool makeFolder(const juce::File& folder);

// Writes an ARGB or RGB picture as a PNG that decodes to the same pixels as one
// written by the framework's own PNG writer, but decodes faster; false when it
// cannot be written.
bool writePng(const juce::Image& image, juce::OutputStream& stream);

// The same into a file, making its folder.
bool writePng(const juce::Image& image, const juce::File& file);
} // namespace artgen
