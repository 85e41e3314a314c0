#include "editor/ControlLayout.h"

#include "processor/ParameterIDs.h"

#include <algorithm>

std::array<ControlLayoutEntry, numLayoutKnobs> buildControlLayout()
{
    using namespace grelvane;
    using layout::toRectangle;

    std::array<ControlLayoutEntry, numLayoutKnobs> entries;

    for (int m = 0; m < 6; ++m)
    {
        // The three value labels of a module share one row between its band
        // slider and its knobs: just under the slider, or 20 units above the
        // mix knob when that is lower.
        const auto& band = design::sliderRects[m];
        const auto& mixKnob = design::knobRects[3 * m + 1];
        const float row = std::max(band.y + band.h + 1.0f, mixKnob.y - 20.0f);

        for (int slot = 0; slot < 3; ++slot)
        {
            const auto knob = toRectangle(design::knobRects[3 * m + slot]);
            const auto id = slot == 0 ? moduleDriveID(m) : slot == 1 ? moduleMixID(m) : moduleOutID(m);
            entries[static_cast<std::size_t>(3 * m + slot)] = {
                id, m, slot, knob, {knob.getX(), row, knob.getWidth(), 16.0f}};
        }
    }

    const juce::String globalIDs[] = {lowCutID, toneID, highCutID, oversampleID};
    for (int slot = 0; slot < 4; ++slot)
    {
        const auto knob = toRectangle(design::specialKnobRects[slot]);
        // The oversampling label sits above its knob, the others below theirs.
        const float labelY = slot == 3 ? 828.0f : 694.0f;
        entries[static_cast<std::size_t>(18 + slot)] = {
            globalIDs[slot], -1, slot, knob, {knob.getX(), labelY, knob.getWidth(), 16.0f}};
    }

    return entries;
}

namespace grelvane::layout
{
juce::Rectangle<int> scaleDesignRect(float x, float y, float w, float h, int windowWidth, int windowHeight)
{
    const float sx = static_cast<float>(windowWidth) / design::width;
    const float sy = static_cast<float>(windowHeight) / design::height;
    return {juce::roundToInt(x * sx), juce::roundToInt(y * sy), juce::roundToInt(w * sx),
            juce::roundToInt(h * sy)};
}

juce::Rectangle<int> drawnArea(int windowWidth, int windowHeight)
{
    int w = std::clamp(windowWidth, 0, static_cast<int>(design::width));
    int h = std::clamp(windowHeight, 0, static_cast<int>(design::height));

    // 16 x how far the height lies from 16:9 of the width. The window's own
    // limits round one side to a whole pixel, which keeps this below 16.
    const int offRatio = 16 * h - 9 * w;
    if (offRatio >= 16)
        h = juce::roundToInt(static_cast<double>(w) * 9.0 / 16.0);
    else if (offRatio <= -16)
        w = juce::roundToInt(static_cast<double>(h) * 16.0 / 9.0);

    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

juce::Rectangle<float> typeBoxRect(const juce::Rectangle<float>& s)
{
    return {s.getX() + 0.36f * s.getWidth(), s.getY() + 0.07f * s.getHeight(), 0.58f * s.getWidth(),
            0.21f * s.getHeight()};
}

juce::Rectangle<float> lowBandLabelRect(const juce::Rectangle<float>& s)
{
    return {s.getX() + 12.0f, s.getY() + s.getHeight() - 20.0f, 120.0f, 17.0f};
}

juce::Rectangle<float> highBandLabelRect(const juce::Rectangle<float>& s)
{
    return {s.getX() + s.getWidth() - 132.0f, s.getY() + s.getHeight() - 20.0f, 120.0f, 17.0f};
}

float labelFontHeight(int windowHeight)
{
    return std::max(7.0f, 12.5f * (static_cast<float>(windowHeight) / design::height));
}

int bandSliderPad(int windowHeight)
{
    return juce::roundToInt(8.0f * (static_cast<float>(windowHeight) / design::height));
}
} // namespace grelvane::layout
