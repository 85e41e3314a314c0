#pragma once

#include "editor/ImageSet.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Paints the pictures of the image set at their places in the window: shadows,
// output glow, band-slider thumbs, knobs and clip light, in that order, each
// stretched from the 1920 x 1080 design space to the window. The editor sets the
// scale, the frame indices, the light and the glow; the renderer only paints.
//
// Resampling a stretched picture costs several times as much as copying it,
// and most pictures stay the same from one paint to the next. So the renderer
// keeps what each draw puts into the window (at the window's size, over
// transparent) and a paint only copies those pixels, skipping the parts that
// are fully transparent. The pixels come out as from the stretched draws. A
// draw is made again only by the first paint after its picture, frame or
// rectangle changed (after a resize, say, or when a knob turns), so callers
// may set the rectangles and pictures in any order.
//
// Message thread only. A paint that shows nothing new allocates nothing but
// the framework's saved graphics states and the light's sub-image (a view,
// not a copy).
struct FilmstripRenderer
{
    // The window is sx = width / 1920 and sy = height / 1080 of the design;
    // the rectangles are kept unrounded.
    void setScale(float sx, float sy);

    // Draws nothing until imageSet is set.
    void paint(juce::Graphics& g);

    // A whole image stretched into dest at the given opacity (limited to 0..1);
    // a null image draws nothing.
    static void drawImage(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest,
                          float opacity);

    // One frame (limited to 0..127) of a strip stretched into dest, clipped to
    // dest rounded to whole pixels, at the context's opacity; a frame in a null
    // quarter draws nothing.
    static void drawFrame(juce::Graphics& g, const Filmstrip& strip, int frame, juce::Rectangle<float> dest);

    // What drawing an image with a transform, clipped to an area of the window,
    // puts there, kept as pixels of its own.
    struct KeptDraw
    {
        // Draws again unless these are the arguments of the last call.
        void update(const juce::Image& source, const juce::AffineTransform& toWindow,
                    juce::Rectangle<int> area);

        // Those pixels at the given opacity (limited to 0..1), in a context whose
        // transform is a whole-pixel translation.
        void draw(juce::Graphics& g, float opacity) const;

        juce::Image source;
        juce::AffineTransform toWindow;
        juce::Rectangle<int> area;
        juce::Image pixels;               // area's pixels, premultiplied, over transparent
        juce::RectangleList<int> visible; // the parts of area where pixels are not all 0
    };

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

    // The kept draws, one per draw of a paint (the light aside: it is small).
    KeptDraw keptShadow, keptGlow;
    std::array<KeptDraw, 18> keptKnobShadows;
    std::array<KeptDraw, 12> keptSliderShadows; // 2m: low thumb, 2m + 1: high thumb
    std::array<KeptDraw, 12> keptSliders;       // the same
    std::array<KeptDraw, 18> keptKnobs;
    std::array<KeptDraw, 4> keptSpecialKnobs;

    // The part of the shadow and of the glow picture that is not fully
    // transparent, found once per picture: only that part is resampled.
    struct NonBlankPart
    {
        const juce::Rectangle<int>& of(const juce::Image& picture);

        juce::Image picture;
        juce::Rectangle<int> bounds;
    };
    NonBlankPart shadowPart, glowPart;

private:
    void keepPicture(KeptDraw& kept, NonBlankPart& part, const juce::Image& picture,
                     juce::Rectangle<float> dest);
    void paintPicture(juce::Graphics& g, bool kept, KeptDraw& draw, NonBlankPart& part,
                      const juce::Image& picture, juce::Rectangle<float> dest, float opacity);
    static void paintFrame(juce::Graphics& g, bool kept, KeptDraw& draw, const Filmstrip& strip, int frame,
                           juce::Rectangle<float> dest);
};
