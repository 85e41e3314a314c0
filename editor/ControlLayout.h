#pragma once

#include "editor/DesignLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// One knob of the window: its parameter, where it belongs, and where its
// invisible slider and its value label lie in design units.
struct ControlLayoutEntry
{
    juce::String paramID;
    int module = -1; // 0..5, or -1 for a global knob
    int slot = 0;    // module knob: 0 drive, 1 mix, 2 out; global: 0 lowCut, 1 tone, 2 highCut, 3 oversample
    juce::Rectangle<float> knobBounds;
    juce::Rectangle<float> labelBounds;
};

inline constexpr int numLayoutKnobs = 22;

// The 18 module knobs (3 x module + slot) and then the four global ones. The
// knob rectangles are the pictures' own, so each slider lies over its picture.
std::array<ControlLayoutEntry, numLayoutKnobs> buildControlLayout();

namespace grelvane::layout
{
inline juce::Rectangle<float> toRectangle(const design::Rect& r)
{
    return {r.x, r.y, r.w, r.h};
}

// A design rectangle in window pixels: each value scaled in single precision
// and rounded on its own (halves to even), so sizes never depend on where the
// rounded edges fell.
juce::Rectangle<int> scaleDesignRect(float x, float y, float w, float h, int windowWidth, int windowHeight);

inline juce::Rectangle<int> scaleDesignRect(const juce::Rectangle<float>& r, int windowWidth,
                                            int windowHeight)
{
    return scaleDesignRect(r.getX(), r.getY(), r.getWidth(), r.getHeight(), windowWidth, windowHeight);
}

// Where a window of the given size draws its pictures and lays out its
// controls. The whole window at the sizes its limits give (16:9 to within a
// pixel, at most the design size); in a larger window or one of another shape,
// which a host may force on it, the largest 16:9 area within both the window
// and the design size, centred in the window.
juce::Rectangle<int> drawnArea(int windowWidth, int windowHeight);

// Places on a module screen S, in design units.
juce::Rectangle<float> typeBoxRect(const juce::Rectangle<float>& screen);
juce::Rectangle<float> lowBandLabelRect(const juce::Rectangle<float>& screen);
juce::Rectangle<float> highBandLabelRect(const juce::Rectangle<float>& screen);

// The font height of the value labels for a window height.
float labelFontHeight(int windowHeight);

// How far a band slider's draggable area reaches above and below its picture.
int bandSliderPad(int windowHeight);
} // namespace grelvane::layout
