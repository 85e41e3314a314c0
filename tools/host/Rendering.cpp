/*
 * Provides the audio side of the host tools: test signals, WAV reading and writing, and conversion
 * of a file's channels and rate to what the plug-in runs at. render feeds a buffer through a
 * HostedPlugin block by block, in place, and peakOf and isFinite check what came out. Failures
 * come back as false with the reason in error.
 */
#include "tools/host/Rendering.h"

#include <cmath>

namespace grelvane::host
{
std::optional<Signal> signalFromName(const juce::String& name)
{
    if (name == "sine")
        return Signal::sine;
    if (name == "sweep")
        return Signal::sweep;
    if (name == "noise")
        return Signal::noise;
    return {};
}

juce::AudioBuffer<float> generateSignal(Signal signal, double sampleRate, double seconds, int numChannels,
                                        float level, double frequency)
{
    // At least one sample: 0.5 s at 48000 Hz gives 24000, 0 s gives 1. Channel 0 is written, so
    // numChannels must be at least 1.
    const auto numSamples = juce::jmax(1, juce::roundToInt(seconds * sampleRate));
    juce::AudioBuffer<float> audio(numChannels, numSamples);
    auto* first = audio.getWritePointer(0);

    const double low = 20.0;
    // The sweep's top stays below half the rate: 0.45 x 44100 is 19845 Hz, under 20000.
    const double high = juce::jmin(20000.0, 0.45 * sampleRate);
    // Exponential rate, so the frequency low x exp(sweepRate x t) reaches high at the end: at
    // 48000 Hz over 1 s, ln(20000 / 20) is about 6.91 per second.
    const double sweepRate = std::log(high / low) / (numSamples / sampleRate);
    // Fixed seed, so each run makes the same noise.
    juce::Random random(1);
    double phase = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        switch (signal)
        {
            case Signal::sine:
                first[i] =
                    level * static_cast<float>(std::sin(juce::MathConstants<double>::twoPi * frequency * t));
                break;
            case Signal::sweep:
                first[i] = level * static_cast<float>(std::sin(phase));
                // Phase is accumulated sample by sample rather than computed from t, so the
                // changing frequency never makes the waveform jump.
                phase += juce::MathConstants<double>::twoPi * low * std::exp(sweepRate * t) / sampleRate;
                break;
            case Signal::noise:
                // Uniform in [-level, level).
                first[i] = level * (2.0f * random.nextFloat() - 1.0f);
                break;
        }
    }

    // Every other channel is a copy of the first.
    for (int ch = 1; ch < numChannels; ++ch)
        audio.copyFrom(ch, 0, audio, 0, 0, numSamples);
    return audio;
}

bool readWav(const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    // The reader owns the stream from here on; passing true has it deleted if no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName() + " as a WAV file";
        return false;
    }
    // Buffer sizes are int, so longer files are refused rather than truncated.
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max() ||
        reader->numChannels < 1)
    {
        error = file.getFullPathName() + " holds no usable audio";
        return false;
    }

    audio.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
              juce::String& error)
{
    // Deleted first, since the framework's file output stream writes on after what a file already
    // holds.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned int>(audio.getNumChannels()), 32, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write WAV to " + file.getFullPathName();
        return false;
    }
    stream.release(); // the writer owns it now

    if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
    {
        error = "writing " + file.getFullPathName() + " failed";
        return false;
    }
    return true;
}

juce::AudioBuffer<float> conform(const juce::AudioBuffer<float>& audio, double sampleRate, double targetRate,
                                 int numChannels)
{
    juce::AudioBuffer<float> channels(numChannels, audio.getNumSamples());
    // Channels past the source's last repeat it: mono to stereo duplicates the one channel.
    for (int ch = 0; ch < numChannels; ++ch)
        channels.copyFrom(ch, 0, audio, juce::jmin(ch, audio.getNumChannels() - 1), 0, audio.getNumSamples());
    if (numChannels == 1 && audio.getNumChannels() > 1)
    {
        channels.applyGain(0.5f);
        channels.addFrom(0, 0, audio, 1, 0, audio.getNumSamples(), 0.5f);
    }

    if (sampleRate == targetRate)
        return channels;

    // ratio is source samples per output sample: 44100 to 48000 gives 0.91875, and 44100 samples
    // become floor(44100 / 0.91875) = 48000.
    const double ratio = sampleRate / targetRate;
    const auto length = juce::jmax(1, static_cast<int>(std::floor(audio.getNumSamples() / ratio)));
    juce::AudioBuffer<float> resampled(numChannels, length);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A fresh interpolator per channel, so no history carries from one channel into the next.
        juce::LagrangeInterpolator interpolator;
        interpolator.process(ratio, channels.getReadPointer(ch), resampled.getWritePointer(ch), length,
                             channels.getNumSamples(), 0);
    }
    return resampled;
}

void render(HostedPlugin& plugin, juce::AudioBuffer<float>& audio, int blockSize)
{
    // Expects a positive blockSize. The last block takes what is left: 1000 samples in blocks of
    // 256 go as 256, 256, 256 and 232.
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const int length = juce::jmin(blockSize, audio.getNumSamples() - start);
        // The block refers to audio's own memory, so the plug-in processes it in place; messages
        // it posts are run between blocks.
        juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                       length);
        plugin.process(block);
        dispatchPendingMessages();
    }
}

float peakOf(const juce::AudioBuffer<float>& audio)
{
    // 0 for a buffer with no channels or samples.
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = juce::jmax(peak, audio.getMagnitude(ch, 0, audio.getNumSamples()));
    return peak;
}

bool isFinite(const juce::AudioBuffer<float>& audio)
{
    // True for an empty buffer; stops at the first NaN or infinity.
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite(audio.getSample(ch, i)))
                return false;
    return true;
}
} // namespace grelvane::host
