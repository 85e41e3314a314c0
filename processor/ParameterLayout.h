#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace grelvane
{
// The 42 host parameters, in the order the processor keeps them: six per module
// (drive, mix, out, band low, band high, type) for modules 1 to 6, then "lowCut",
// "highCut", "tone", "focus", "oversample" and "currentPresetIndex".
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// A logarithmic frequency range: normalised x maps to start * (end / start)^x;
// plain values snap into [start, end] and nowhere else.
juce::NormalisableRange<float> makeFrequencyRange(float start, float end);
} // namespace grelvane
