#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace grelvane::test
{
// True when every sample of every channel is finite.
inline bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(buffer.getSample(ch, i)))
                return false;
    return true;
}
} // namespace grelvane::test
