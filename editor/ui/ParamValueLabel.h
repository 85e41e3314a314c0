#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace grelvane::ui
{
// The editable value read-out of one parameter: shows its value with the unit
// and, after a double click, takes a typed value. Frequencies accept "k" for
// thousands ("2.5k", "2.5 kHz").
class ParamValueLabel : public juce::Label
{
public:
    ParamValueLabel();
    ~ParamValueLabel() override = default;

    // Binds the label to its parameter (not owned; the parameter tree keeps it
    // alive longer than the label) and shows its value. Called once.
    void attachToParameter(juce::RangedAudioParameter* parameterToShow);

    // Shows the parameter's current value, unless the user is editing it.
    void updateText();

    // The text of a parameter's current value: its own value text when it has
    // no unit, else formatValue of its plain value.
    static juce::String textFor(const juce::RangedAudioParameter& parameter);

    // A plain value with its unit: "Hz" as whole hertz up to 1000 and as kHz
    // with two decimals above; any other unit with one decimal.
    static juce::String formatValue(float plainValue, const juce::String& unit);

    // When set, every typed value (in plain units) passes through this before
    // it is stored; the band edges limit each other through it.
    std::function<float(float)> valueMapper;

private:
    void textEntered();

    juce::RangedAudioParameter* parameter = nullptr;
};
} // namespace grelvane::ui
