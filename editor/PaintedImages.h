#pragma once

#include "editor/FilmstripRenderer.h"
#include "editor/ImageSet.h"

#include <juce_graphics/juce_graphics.h>

// The processor's pictures as a window paints them thirty times a second: the
// same pixels and the same result, arranged so that no frame redraws what does
// not change. The full-window shadow, and the knob shadows when every frame of
// theirs is the same picture, are drawn once per window size into the scaled
// background, in the renderer's order; the renderer draws the rest. Blending
// the window-sized shadow alone would cost a good part of each frame.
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

    bool bakesKnobShadows() const noexcept { return knobShadowsBaked; }

private:
    const ImageSet* source = nullptr;
    ImageSet painted;
    bool knobShadowsBaked = false;
};
