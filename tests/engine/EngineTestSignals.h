/*
 * Fills a buffer with a repeatable broadband signal for the engine tests, and this signal
 * underlies every scenario's loud passages.
 */
#pragma once

#include "tests/support/AudioChecks.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace grelvane::test
{
// A loud, broadband test signal: two sines and noise, different per channel.
inline juce::AudioBuffer<float> makeTestSignal(int channels, int samples, double rate, float level = 0.8f)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    // The fixed seed repeats the noise on every call, and one generator runs on across channels,
    // so each channel's noise differs.
    juce::Random random(17);
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < samples; ++n)
        {
            const double t = n / rate;
            const double tones = 0.5 * std::sin(twoPi * 110.0 * t) + 0.3 * std::sin(twoPi * 3100.0 * t + c);
            // Peaks stay within level: at 0.8, at most 0.8 × (0.5 + 0.3 + 0.2) = 0.8.
            buffer.setSample(c, n,
                             level * (static_cast<float>(tones) + 0.2f * (random.nextFloat() * 2.0f - 1.0f)));
        }
    return buffer;
}
} // namespace grelvane::test
