/*
 * Declares the plug-in's host parameters. For each of the six modules it adds a drive, a mix, an
 * output level, the two edges of its band and a choice of model. It then adds the global low and
 * high cut, tone, focus, oversampling and a preset index. Linear ranges step in tenths, and
 * frequency ranges are logarithmic and convert both ways in double precision. Every parameter
 * carries version 1 in its ParameterID.
 */
#include "processor/ParameterLayout.h"

#include "engine/WaveshaperModels.h"
#include "processor/ParameterIDs.h"

#include <cmath>
#include <memory>
#include <vector>

namespace grelvane
{
namespace
{
using Parameters = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

juce::NormalisableRange<float> makeLinearRange(float start, float end)
{
    // Steps of 0.1 with skew 1 make the mapping to 0..1 linear: drive's 0 to 24 dB holds 241
    // values.
    return {start, end, 0.1f, 1.0f};
}

void addFloat(Parameters& list, const juce::String& id, const juce::String& name,
              juce::NormalisableRange<float> range, float defaultValue, const juce::String& label)
{
    list.push_back(
        std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{id, 1}, name, range, defaultValue,
                                                    juce::AudioParameterFloatAttributes().withLabel(label)));
}

juce::StringArray modelNames(int algorithm)
{
    juce::StringArray names;
    // The module index is passed as the algorithm, so each module lists that algorithm's models,
    // and the choice index is the model number that route() hands the engine.
    for (int model = 0; model < getNumModels(algorithm); ++model)
        names.add(getModelName(algorithm, model));
    return names;
}
} // namespace

juce::NormalisableRange<float> makeFrequencyRange(float start, float end)
{
    // Both ways in double precision, rounded once: a value converted to 0..1
    // and back then converts to itself, so a state saved and restored keeps
    // its frequencies to the last bit (in single precision it could move by
    // one step, or even alternate between two).
    return {start, end,
            [](float rangeStart, float rangeEnd, float x)
            {
                // From 0..1 to a frequency: for 20 to 20000 Hz, x = 0.5 gives 20 * 1000^0.5, about
                // 632.5 Hz.
                return static_cast<float>(static_cast<double>(rangeStart) *
                                          std::pow(static_cast<double>(rangeEnd) / rangeStart, static_cast<double>(x)));
            },
            [](float rangeStart, float rangeEnd, float value)
            {
                // The inverse, log(value / start) / log(end / start): 632.5 Hz on 20 to 20000
                // gives 0.5 again.
                return static_cast<float>(std::log(static_cast<double>(value) / rangeStart) /
                                          std::log(static_cast<double>(rangeEnd) / rangeStart));
            },
            [](float rangeStart, float rangeEnd, float value)
            {
                // This only clamps and has no step interval, so any frequency inside the range
                // stays as it is.
                if (value < rangeStart)
                    return rangeStart;
                if (value > rangeEnd)
                    return rangeEnd;
                return value;
            }};
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Parameters list;

    for (int module = 0; module < 6; ++module)
    {
        const auto& name = moduleNames[static_cast<std::size_t>(module)];
        addFloat(list, moduleDriveID(module), name + " In", makeLinearRange(0.0f, 24.0f), 0.0f, "dB");
        addFloat(list, moduleMixID(module), name + " Mix", makeLinearRange(0.0f, 100.0f), 0.0f, "%");
        addFloat(list, moduleOutID(module), name + " Out", makeLinearRange(-24.0f, 24.0f), 0.0f, "dB");
        addFloat(list, moduleLoID(module), name + " Band Low", makeFrequencyRange(20.0f, 20000.0f), 20.0f,
                 "Hz");
        addFloat(list, moduleHiID(module), name + " Band High", makeFrequencyRange(20.0f, 20000.0f), 20000.0f,
                 "Hz");
        // Defaults to index 0, the first model in the module's list.
        list.push_back(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{moduleVarID(module), 1},
                                                                    name + " Type", modelNames(module), 0));
    }

    addFloat(list, lowCutID, lowCutName, makeFrequencyRange(20.0f, 2000.0f), 20.0f, "Hz");
    addFloat(list, highCutID, highCutName, makeFrequencyRange(1000.0f, 20000.0f), 20000.0f, "Hz");
    addFloat(list, toneID, toneName, {-100.0f, 100.0f, 0.1f}, 0.0f, "%");
    addFloat(list, focusID, focusName, {0.0f, 100.0f, 0.1f}, 0.0f, "%");
    // Default index 1 is "2x" in oversampleChoices.
    list.push_back(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{oversampleID, 1},
                                                                oversampleName, oversampleChoices, 1));
    // Not automatable, so hosts record no automation for it; it ranges over 0 to 512 and starts at
    // 0.
    list.push_back(std::make_unique<juce::AudioParameterInt>(
        juce::ParameterID{currentPresetIndexID, 1}, "Preset Index", 0, 512, 0,
        juce::AudioParameterIntAttributes().withAutomatable(false)));

    // The order of the list becomes the parameters' order and their indices.
    return {list.begin(), list.end()};
}
} // namespace grelvane
