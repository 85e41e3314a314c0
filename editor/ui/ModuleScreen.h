#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace grelvane::ui
{
// A module's dark screen: its name and two slowly scrolling traces, a faint
// reference sine and one period of the module's transfer of a sine, so the
// user sees how the chosen model bends it. The owner writes title, accent
// colour and curve and repaints; the screen only scrolls.
class ModuleScreen : public juce::Component, private juce::Timer
{
public:
    ModuleScreen();
    ~ModuleScreen() override;

    void paint(juce::Graphics&) override;

    // Where the parts of a w x h screen go.
    struct Geometry
    {
        float cornerRadius;
        float titleHeight; // font height
        juce::Rectangle<int> titleArea;
        float graphLeft, graphWidth, centreY, amplitude;
    };
    static Geometry geometryFor(float width, float height);

    juce::String title{"MODULE"};
    juce::Colour accentColour{0xff00ffff};
    // One period, values in -1..1, spread once across the graph.
    std::vector<float> curve;
    // Scroll position, 0 <= phase < 1.
    float phase = 0.0f;

    // One scroll step: nothing while the screen is not on screen.
    void timerCallback() override;
};
} // namespace grelvane::ui
