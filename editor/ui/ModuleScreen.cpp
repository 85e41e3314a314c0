/*
 * Paints a module screen from its public fields and scrolls it on a timer. Each tick advances the
 * phase and repaints. paint lays out the parts through geometryFor, then draws a faint reference
 * sine and the stored curve, both shifted by the same phase. The curve is read cyclically with
 * linear interpolation, so any length of two or more spans the graph exactly once.
 */
#include "editor/ui/ModuleScreen.h"

#include <algorithm>
#include <cmath>

namespace grelvane::ui
{
namespace
{
constexpr int pointsPerTrace = 128;
constexpr float phaseStep = 0.006f;
} // namespace

ModuleScreen::ModuleScreen()
{
    // 33 ms between ticks, about 30 a second; at 0.006 per tick a full scroll takes about 167
    // ticks, some 5.5 seconds.
    startTimer(33);
}

ModuleScreen::~ModuleScreen()
{
    stopTimer();
}

ModuleScreen::Geometry ModuleScreen::geometryFor(float w, float h)
{
    Geometry geometry{};
    // Both follow the height: at h = 50 the radius 7 is capped to 6, and the title height 7.5 is
    // raised to 9.
    geometry.cornerRadius = std::min(0.14f * h, 6.0f);
    geometry.titleHeight = std::max(0.15f * h, 9.0f);

    const int width = static_cast<int>(w);
    const int height = static_cast<int>(h);
    // Inset 9 across and 5 down, and 4 shorter than the header: at 200 x 50 the box is 182 wide
    // and min(40, 17 - 4) = 13 high.
    geometry.titleArea = {9, 5, std::max(width - 18, 0),
                          std::min(std::max(height - 10, 0), static_cast<int>(0.34f * h) - 4)};

    // Inset 10 across and 6 down, less a header of 0.34 h and a footer of
    // 0.2 h, narrowed to 70 % of the width about its centre.
    const float free = std::max(h - 12.0f, 0.0f);
    const float top = std::min(free, 0.34f * h);
    const float rest = free - top;
    // Worked for 200 x 50: free 38, header 17, rest 21, footer 10, graph 11 high, centre at 28.5,
    // amplitude 4.84, graph from x 37 and 126 wide.
    const float graphHeight = rest - std::min(rest, 0.2f * h);
    const float innerWidth = std::max(w - 20.0f, 0.0f);

    geometry.graphWidth = 0.7f * innerWidth;
    geometry.graphLeft = 10.0f + (innerWidth - geometry.graphWidth) * 0.5f;
    geometry.centreY = 6.0f + top + 0.5f * graphHeight;
    geometry.amplitude = 0.44f * graphHeight;
    return geometry;
}

void ModuleScreen::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto geometry = geometryFor(w, h);

    g.setColour(juce::Colour(0xff000000));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, geometry.cornerRadius);

    g.setColour(accentColour.withAlpha(static_cast<juce::uint8>(64)));
    g.drawRoundedRectangle(1.0f, 1.0f, std::max(w - 2.0f, 0.0f), std::max(h - 2.0f, 0.0f),
                           geometry.cornerRadius, 1.0f);

    g.setColour(accentColour.withAlpha(static_cast<juce::uint8>(230)));
    g.setFont(juce::Font(geometry.titleHeight, juce::Font::bold));
    g.drawText(title.toUpperCase(), geometry.titleArea, juce::Justification::topLeft, false);

    const float gx = geometry.graphLeft;
    const float gw = geometry.graphWidth;
    const float cy = geometry.centreY;
    const float amplitude = geometry.amplitude;

    // A graph of no width gets no centre line.
    if (gw > 0.0f)
    {
        g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(20)));
        g.drawHorizontalLine(static_cast<int>(cy), gx, gx + gw);
    }

    juce::Path sine;
    for (int k = 0; k < pointsPerTrace; ++k)
    {
        const float t = static_cast<float>(k) / static_cast<float>(pointsPerTrace - 1);
        const float x = gx + gw * t;
        // The reference runs at 85 % of the curve's amplitude and scrolls with the same phase.
        const float y = cy - std::sin(juce::MathConstants<float>::twoPi * (t + phase)) * amplitude * 0.85f;
        if (k == 0)
            sine.startNewSubPath(x, y);
        else
            sine.lineTo(x, y);
    }
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(31)));
    g.strokePath(sine, juce::PathStrokeType(1.0f));

    // An empty or single-value curve leaves only the reference sine.
    if (curve.size() < 2)
        return;

    // The stored period spans the graph once, scrolled by the phase and
    // wrapping from the last value to the first.
    const int n = static_cast<int>(curve.size());
    const float count = static_cast<float>(n);
    juce::Path trace;
    for (int k = 0; k < pointsPerTrace; ++k)
    {
        const float t = static_cast<float>(k) / static_cast<float>(pointsPerTrace - 1);
        // Worked for n = 4 and phase 0.25. At t = 1, p = fmod(5, 4) = 1, giving i = 1, j = 2, f =
        // 0. At t = 0.9, 4.6 wraps to 0.6, which lies between values 0 and 1.
        float p = std::fmod((t + phase) * count, count);
        if (p < 0.0f)
            p += count;

        // A tiny negative position plus n can round to n itself: that is value 0 again.
        const int i = std::min(static_cast<int>(p), n - 1);
        // The last value blends toward the first, closing the period.
        const int j = (i + 1) % n;
        const float f = p - static_cast<float>(i);
        const float v =
            (1.0f - f) * curve[static_cast<std::size_t>(i)] + f * curve[static_cast<std::size_t>(j)];

        const float x = gx + gw * t;
        // Values outside -1..1 are clamped, so the trace never leaves the graph's amplitude.
        const float y = cy - std::clamp(v, -1.0f, 1.0f) * amplitude;
        if (k == 0)
            trace.startNewSubPath(x, y);
        else
            trace.lineTo(x, y);
    }

    // A wide translucent stroke is drawn first, then a narrower brighter one on top.
    g.setColour(accentColour.withAlpha(static_cast<juce::uint8>(76)));
    g.strokePath(trace, juce::PathStrokeType(2.6f));
    g.setColour(accentColour.brighter(0.3f));
    g.strokePath(trace, juce::PathStrokeType(1.3f));
}

void ModuleScreen::timerCallback()
{
    // A hidden screen neither advances nor repaints, so the scroll resumes where it stopped.
    if (!isShowing())
        return;

    phase += phaseStep;
    // Subtracting keeps the phase within 0..1, the range paint's wrap expects.
    if (phase >= 1.0f)
        phase -= 1.0f;

    repaint();
}
} // namespace grelvane::ui
