/*
 * Test helpers that look up a KSGrelvaneAudioProcessor's parameters by ID, move them as a host
 * would, read their plain values back, and check that the engine mirrors them. param is the lookup
 * the other helpers build on. setPlain and changeEveryParameter write normalised values through
 * setValueNotifyingHost, while plainValue reads the raw plain value the state holds.
 * expectEngineHoldsEveryRoutedValue compares the engine's getters against those raw values.
 * makeNoise and setLayout prepare input buffers and bus layouts.
 */
#pragma once

#include "processor/KSGrelvaneAudioProcessor.h"
#include "processor/ParameterIDs.h"

#include "support/AudioChecks.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <string>
#include <vector>

namespace grelvane::test
{
inline juce::RangedAudioParameter& param(KSGrelvaneAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.parameters.getParameter(id);
    // Throwing rather than returning null makes a mistyped ID fail the test with its name instead
    // of crashing it.
    if (parameter == nullptr)
        throw std::runtime_error(("no parameter " + id).toStdString());
    return *parameter;
}

// Sets a parameter to a plain value the way the host or a control would.
inline void setPlain(KSGrelvaneAudioProcessor& p, const juce::String& id, float plain)
{
    auto& parameter = param(p, id);
    parameter.setValueNotifyingHost(parameter.convertTo0to1(plain));
}

inline float plainValue(KSGrelvaneAudioProcessor& p, const juce::String& id)
{
    // Reads the plain value in the parameter's own range, not the normalised 0 to 1 value the host
    // sets.
    return p.parameters.getRawParameterValue(id)->load();
}

// Every parameter's plain value, in layout order.
inline std::vector<float> allPlainValues(KSGrelvaneAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back(plainValue(p, dynamic_cast<juce::RangedAudioParameter&>(*parameter).paramID));
    return values;
}

// Moves every parameter away from its default, each to a different place.
inline void changeEveryParameter(KSGrelvaneAudioProcessor& p, float offset = 0.0f)
{
    int i = 0;
    for (auto* parameter : p.getParameters())
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter))
        {
            const int count = choice->choices.size();
            // Steps the choice forward and wraps it. For example, index 0 of 3 with offset 0 gives
            // 1, and index 2 of 3 gives 0.
            const int index = (choice->getIndex() + 1 + static_cast<int>(offset * 10.0f)) % count;
            choice->setValueNotifyingHost(choice->convertTo0to1(static_cast<float>(index)));
        }
        else
        {
            parameter->setValueNotifyingHost(
                std::fmod(0.13f + 0.017f * static_cast<float>(i) + offset, 0.9f));
        }
        ++i;
    }
}

// Expects the engine to hold every routed parameter's current value, converted
// as the routing converts it. The band edges are compared as they are, so keep
// them clear of the band rule's limits.
inline void expectEngineHoldsEveryRoutedValue(KSGrelvaneAudioProcessor& p, const std::string& what)
{
    const auto& e = p.engine;
    const auto gain = [](float dB) { return juce::Decibels::decibelsToGain(dB); };
    EXPECT_FLOAT_EQ(e.getLowCut(), plainValue(p, lowCutID)) << what;
    EXPECT_FLOAT_EQ(e.getHighCut(), plainValue(p, highCutID)) << what;
    EXPECT_FLOAT_EQ(e.getTone(), plainValue(p, toneID)) << what;
    EXPECT_FLOAT_EQ(e.getFocus(), plainValue(p, focusID)) << what;
    const int factors[] = {1, 2, 4};
    // The choice index picks the factor, so plain 2 maps to 4x oversampling.
    EXPECT_EQ(e.getOversamplingFactor(), factors[juce::roundToInt(plainValue(p, oversampleID))]) << what;

    for (int m = 0; m < 6; ++m)
    {
        SCOPED_TRACE(testing::Message() << what << ", module " << m);
        // Drive and output are held in dB and become linear gain in the engine. Mix is a
        // percentage and becomes a fraction, so 50 gives 0.5.
        EXPECT_FLOAT_EQ(e.getModuleDrive(m), gain(plainValue(p, moduleDriveID(m))));
        EXPECT_FLOAT_EQ(e.getModuleMix(m), plainValue(p, moduleMixID(m)) * 0.01f);
        EXPECT_FLOAT_EQ(e.getModuleOutput(m), gain(plainValue(p, moduleOutID(m))));
        EXPECT_FLOAT_EQ(e.getModuleBand(m).first, plainValue(p, moduleLoID(m)));
        EXPECT_FLOAT_EQ(e.getModuleBand(m).second, plainValue(p, moduleHiID(m)));
        EXPECT_EQ(e.getModuleModel(m), juce::roundToInt(plainValue(p, moduleVarID(m))));
    }
}

inline juce::AudioBuffer<float> makeNoise(int channels, int samples, float level, juce::int64 seed = 1)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(ch, i, level * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

inline void setLayout(KSGrelvaneAudioProcessor& p, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    // setBusesLayout returns false when the processor rejects the layout, and throwing stops the
    // test there.
    if (!p.setBusesLayout(layout))
        throw std::runtime_error("layout refused");
}
} // namespace grelvane::test
