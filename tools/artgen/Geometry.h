#pragma once

// Where things lie on the faceplate, derived from the editor's design layout so
// the pictures and the controls over them cannot drift apart.

#include "editor/DesignLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace artgen
{
namespace design = grelvane::design;

inline juce::Rectangle<float> rect(const design::Rect& r)
{
    return {r.x, r.y, r.w, r.h};
}

inline juce::Colour accent(int module)
{
    return juce::Colour(design::moduleColours[module]);
}

inline constexpr int framesPerStrip = 128;
inline constexpr int framesPerQuarter = 32;

// Knob frame f turns the pointer to this many radians clockwise from twelve o'clock.
inline float knobAngle(int frame)
{
    const float degrees = -135.0f + 270.0f * static_cast<float>(frame) / 127.0f;
    return degrees * juce::MathConstants<float>::pi / 180.0f;
}

// The round knob inside a module knob rectangle (centred, a little smaller than
// the short side so its contact shadow and edge stay inside the frame).
inline float moduleKnobRadius(int k)
{
    const auto r = design::knobRects[k];
    return std::min(r.w, r.h) * 0.5f - 2.5f;
}

// Global knobs: low cut and high cut fill their rectangles like the module
// knobs; the tone knob leaves room for its scale under the spectrum panel; the
// oversample selector is small enough for its end positions' names around it.
inline float specialKnobRadius(int j)
{
    switch (j)
    {
        case 1:
            return 64.0f;
        case 3:
            return 23.0f;
        default:
            return std::min(design::specialKnobRects[j].w, design::specialKnobRects[j].h) * 0.5f - 2.5f;
    }
}

// A band slider's thumb centres run from x + inset to x + w - inset: the
// framework keeps thumbs min(12, component height / 2) pixels from the ends,
// and the editor makes the component taller than the picture.
inline constexpr float thumbInset = 12.0f;
inline constexpr float thumbWidth = 12.0f;

inline float thumbCentre(float sliderWidth, float proportion)
{
    return thumbInset + proportion * (sliderWidth - 2.0f * thumbInset);
}

// The band slider's skew: proportion p shows 20 + 19980 p^(1 / skew) Hz.
inline constexpr double bandSkew = 0.19885;

inline float bandProportion(double hz)
{
    return static_cast<float>(std::pow(std::clamp((hz - 20.0) / 19980.0, 0.0, 1.0), bandSkew));
}

// The frequencies the scale printed along each band slider marks, and where
// (in design units) it marks one: over the centre of a thumb at it.
inline constexpr double bandScaleMarks[] = {20.0,   50.0,   100.0,  200.0,   500.0,
                                            1000.0, 2000.0, 5000.0, 10000.0, 20000.0};

inline float bandScaleX(const juce::Rectangle<float>& slider, double hz)
{
    return slider.getX() + thumbCentre(slider.getWidth(), bandProportion(hz));
}

inline juce::Rectangle<float> knobRect(int module, int slot)
{
    return rect(design::knobRects[3 * module + slot]);
}

// The row of a module's value labels: between its band slider and its knobs.
inline float valueLabelRow(int module)
{
    const auto b = rect(design::sliderRects[module]);
    const auto mix = knobRect(module, 1);
    return std::max(b.getBottom() + 1.0f, mix.getY() - 20.0f);
}

// Baseline of the captions under a module's knobs.
inline float moduleCaptionBaseline(int module)
{
    float bottom = 0.0f;
    for (int slot = 0; slot < 3; ++slot)
        bottom = std::max(bottom, knobRect(module, slot).getBottom());
    return bottom + 17.0f;
}

inline bool isLeftColumn(int module)
{
    return module < 3;
}

// The raised plate a module's controls sit on.
inline juce::Rectangle<float> modulePlate(int module)
{
    const auto screen = rect(design::moduleScreenRects[module]);
    float left = screen.getX();
    float right = screen.getRight();
    for (int slot = 0; slot < 3; ++slot)
    {
        left = std::min(left, knobRect(module, slot).getX());
        right = std::max(right, knobRect(module, slot).getRight());
    }
    const float top = screen.getY() - 20.0f;
    const float bottom = moduleCaptionBaseline(module) + 14.0f;
    return {left - 26.0f, top, right - left + 52.0f, bottom - top};
}

// The global controls in the centre column: clip light, spectrum, filters and
// tone on one plate, the oversample selector on a small one below.
inline juce::Rectangle<float> masterPlate()
{
    return {712.0f, 420.0f, 496.0f, 330.0f};
}

inline juce::Rectangle<float> oversamplePlate()
{
    return {868.0f, 812.0f, 184.0f, 156.0f};
}

// The name badge between the preset bar and the global section.
inline juce::Rectangle<float> nameBadge()
{
    return {742.0f, 240.0f, 436.0f, 150.0f};
}

// The dark side cheeks of the unit.
inline constexpr float cheekWidth = 96.0f;

// Preset bar slots in design units.
inline juce::Rectangle<float> taskbarSlot(const design::TaskbarSlot& slot)
{
    const auto bar = rect(design::taskbarRect);
    const float sx = bar.getWidth() / design::taskbarGridWidth;
    return {bar.getX() + slot.x * sx, bar.getY(), slot.w * sx, bar.getHeight()};
}
} // namespace artgen
