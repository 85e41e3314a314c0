#pragma once

#include "tools/host/HostedPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace grelvane::host
{
enum class Signal
{
    sine,
    sweep,
    noise
};

std::optional<Signal> signalFromName(const juce::String& name);

// A test signal at the given linear level: a sine at the frequency, a
// logarithmic sweep from 20 Hz to 20 kHz (or 0.45 of the rate), or white noise
// (always the same). Every channel gets the same signal.
juce::AudioBuffer<float> generateSignal(Signal signal, double sampleRate, double seconds, int numChannels,
                                        float level, double frequency);

// Reads a WAV file; false, with the reason in error, when it cannot.
bool readWav(const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate,
             juce::String& error);

// Writes 32-bit float samples, so levels above full scale survive.
bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
              juce::String& error);

// The audio at another rate and channel count: resampled, a mono source copied
// to both channels, a stereo source mixed to mono, further channels dropped.
juce::AudioBuffer<float> conform(const juce::AudioBuffer<float>& audio, double sampleRate, double targetRate,
                                 int numChannels);

// Runs the audio through the plug-in in place, in blocks of at most blockSize,
// letting the message thread's work run between blocks.
void render(HostedPlugin& plugin, juce::AudioBuffer<float>& audio, int blockSize);

float peakOf(const juce::AudioBuffer<float>& audio);
bool isFinite(const juce::AudioBuffer<float>& audio);
} // namespace grelvane::host
