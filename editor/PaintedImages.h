#pragma once

#include "editor/FilmstripRenderer.h"
#include "editor/ImageSet.h"

#include <juce_graphics/juce_graphics.h>

// The processor's pictures as a window paints them thirty times a second: the
// same pixels and the same result, arranged so that no frame redraws what does
// not change.
//  - The full-window shadow, and the knob shadows when every frame of theirs
//    is the same picture, are drawn once per window size into the scaled
//    background, in the renderer's order.
//  - The output glow is cut to the part of its picture that is not fully
//    transparent, and placed where that part lies in the whole picture.
// Without these the two window-sized stretches of the shadow and the glow
// alone cost several times the rest of a frame.
class PaintedImages
{
public:
    // Takes the pictures to paint; shares their pixels.
    void prepare(const ImageSet& source);

    // What the renderer draws.
    const ImageSet& getSet() const noexcept { return painted; }

    // The background picture at the window size with the baked shadows over
    // it, as the renderer would paint them; null when there is neither a
    // background nor a shadow picture.
    juce::Image makeBackground(int width, int height) const;

    // After the renderer's setScale: points the renderer's glow rectangle at
    // the visible part of the glow.
    void placeGlow(FilmstripRenderer& renderer) const;

    bool bakesKnobShadows() const noexcept { return knobShadowsBaked; }
    juce::Rectangle<int> getGlowVisibleArea() const noexcept { return glowVisibleArea; }

private:
    const ImageSet* source = nullptr;
    ImageSet painted;
    juce::Rectangle<int> glowVisibleArea; // in the glow picture's pixels; empty: the whole picture
    bool knobShadowsBaked = false;
};
