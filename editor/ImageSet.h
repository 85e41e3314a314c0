#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// One strip of 128 frames, stored as four quarter images q1..q4 of 32 frames
// each, side by side in one row: frame f lies in quarter f / 32 at column f % 32.
// A quarter that could not be read is a null image.
using Filmstrip = std::array<juce::Image, 4>;

// Every picture the editor paints, read once from the resources folder.
//
// Decoded pictures are large, so each file is decoded once per process: a set
// loaded while another set holds the same file shares that set's pixel data
// (juce::Image is a shared reference), and nothing is read from disk for it.
// Shared pixel data lives as long as some set holds it; the last set to let go
// frees it. A file that could not be decoded is not decoded again for later
// sets while shared pictures live: they get a null image in its place.
// The files not decoded yet are decoded on several threads at once (see
// grelvane::pictureDecodeThreads) into one grelvane::PictureMemory; the load
// returns when all are done.
struct ImageSet
{
    ImageSet() = default;
    ~ImageSet();

    ImageSet(const ImageSet&) = default;
    ImageSet& operator=(const ImageSet&) = default;

    // Reads the whole set from the resources folder, unless a load has already
    // been attempted. A file that is missing or cannot be decoded leaves a null
    // image; the set counts as loaded all the same, so nothing is retried.
    // Anything but a regular file in a picture's place counts as missing; a
    // picture of more than four times the pixels of its place in the largest
    // window (each frame's place, for a strip) counts as damaged.
    void loadFromFolder(const juce::File& folder);

    juce::Image baseImage;
    std::array<Filmstrip, 18> knobStrips;       // k = 3 x module index + slot (drive, mix, out)
    std::array<Filmstrip, 4> specialKnobStrips; // low cut, tone, high cut, oversample
    std::array<Filmstrip, 6> sliderStrips;      // one band slider per module
    juce::Image ledRedImage;                    // clip light: unlit left half, lit right half
    juce::Image ledGreenImage;                  // output glow
    juce::Image shadowBaseImage;
    std::array<Filmstrip, 18> knobShadowStrips;
    std::array<Filmstrip, 6> sliderShadowStrips;
    bool loaded = false;
};

namespace grelvane
{
// How many threads, the calling one included, decode the pictures of a load:
// one per core the process may run on, at most maxPictureDecodeThreads.
inline constexpr unsigned maxPictureDecodeThreads = 8;
unsigned pictureDecodeThreads();
} // namespace grelvane
