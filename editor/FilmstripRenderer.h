#pragma once

#include "editor/ImageSet.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Paints the pictures of the image set at their places in the window: shadows,
// output glow, band-slider thumbs, knobs and clip light, in that order, each
// stretched from the 1920 x 1080 design space to the window. The editor sets the
// scale, the frame indices, the light and the glow; the renderer only paints.
//
// Message thread only. Painting allocates nothing but the framework's saved
// graphics states and the light's sub-image (a view, not a copy).
struct FilmstripRenderer
{
    // The window is sx = width / 1920 and sy = height / 1080 of the design;
    // the rectangles are kept unrounded.
    void setScale(float sx, float sy);

    // Draws nothing until imageSet is set.
    void paint(juce::Graphics& g) const;

    // A whole image stretched into dest at the given opacity (limited to 0..1);
    // a null image draws nothing.
    static void drawImage(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest,
                          float opacity);

    // One frame (limited to 0..127) of a strip stretched into dest, clipped to
    // dest rounded to whole pixels, at the context's opacity; a frame in a null
    // quarter draws nothing.
    static void drawFrame(juce::Graphics& g, const Filmstrip& strip, int frame, juce::Rectangle<float> dest);

    const ImageSet* imageSet = nullptr; // the processor's; not owned

    std::array<juce::Rectangle<float>, 18> knobRects{};
    std::array<juce::Rectangle<float>, 4> specialKnobRects{};
    std::array<juce::Rectangle<float>, 6> sliderRects{};
    juce::Rectangle<float> ledRect, glowRect;
    std::array<juce::Rectangle<float>, 18> knobShadowRects{};
    std::array<juce::Rectangle<float>, 6> sliderShadowRects{};
    juce::Rectangle<float> fullRect;

    // Frame indices 0..127, written by the editor's timer.
    std::array<int, 18> knobFrames{};
    std::array<int, 4> specialKnobFrames{};
    std::array<int, 6> sliderLowFrames{};
    std::array<int, 6> sliderHighFrames{};

    bool ledOn = false; // the clip light is lit
    float glow = 0.0f;  // opacity of the output glow
};
