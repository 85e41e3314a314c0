// Runs a few seconds of a generated test signal through the engine at fixed
// settings and writes the result as a 24-bit WAV file; prints its peak and the
// engine's latency.

#include "engine/DistortionEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace
{
// Four seconds at 48 kHz is 192000 samples, which is exactly 375 blocks of 512.
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr int blockSize = 512;
constexpr double seconds = 4.0;

// A plucked A-minor chord, a rising sweep and a short noise burst, one after the other.
juce::AudioBuffer<float> makeTestSignal()
{
    const int total = static_cast<int>(seconds * sampleRate);
    juce::AudioBuffer<float> buffer(numChannels, total);
    buffer.clear();
    // The fixed seed makes the noise burst identical on every run.
    juce::Random random(7);
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    double sweepPhase = 0.0;

    for (int n = 0; n < total; ++n)
    {
        const double t = n / sampleRate;
        double left = 0.0;
        double right = 0.0;

        // The chord runs from 0 to 1.5 s, the sweep from 1.5 to 3 s and the noise from 3 to 3.5 s.
        // The last half second stays silent because the buffer was cleared.
        if (t < 1.5)
        {
            // The envelope falls from 1 at t = 0 to e^−3 ≈ 0.05 at 1.5 s.
            const double envelope = std::exp(-2.0 * t);
            for (const double hz : {110.0, 220.0, 261.63, 329.63})
            {
                left += 0.15 * envelope * std::sin(twoPi * hz * t);
                // The right channel is detuned by 0.3%, so the two channels beat slowly against
                // each other.
                right += 0.15 * envelope * std::sin(twoPi * hz * 1.003 * t);
            }
        }
        else if (t < 3.0)
        {
            // The instantaneous frequency is 40·400^u, rising from 40 Hz at u = 0 to 16 kHz at u =
            // 1. The phase is accumulated sample by sample because the frequency keeps changing.
            const double u = (t - 1.5) / 1.5;
            sweepPhase += twoPi * 40.0 * std::pow(400.0, u) / sampleRate;
            left = right = 0.5 * std::sin(sweepPhase);
        }
        else if (t < 3.5)
        {
            left = 0.3 * (random.nextDouble() * 2.0 - 1.0);
            right = 0.3 * (random.nextDouble() * 2.0 - 1.0);
        }

        buffer.setSample(0, n, static_cast<float>(left));
        buffer.setSample(1, n, static_cast<float>(right));
    }
    return buffer;
}

// All settings are applied before `prepare` is called in main. Drive and output are passed in dB,
// and band edges in Hz.
void configure(DistortionEngine& engine)
{
    engine.setOversampling(1);
    engine.setLowCut(30.0f);
    engine.setHighCut(18000.0f);
    engine.setTone(15.0f);
    engine.setFocus(30.0f);

    struct ModuleSetting
    {
        float driveDb;
        float mix;
        float outDb;
        float lowHz;
        float highHz;
        int model;
    };
    const ModuleSetting settings[DistortionEngine::numModules] = {
        {9.0f, 0.7f, -1.0f, 80.0f, 6000.0f, 0},     // Warm Tube
        {6.0f, 0.5f, 0.0f, 40.0f, 12000.0f, 1},     // Studio Tape
        {4.0f, 0.4f, 0.0f, 200.0f, 8000.0f, 4},     // UK 73
        {3.0f, 0.3f, 0.0f, 20.0f, 20000.0f, 2},     // Tanh
        {0.0f, 0.0f, 0.0f, 20.0f, 20000.0f, 0},     // Diode I, off
        {12.0f, 0.15f, -3.0f, 1000.0f, 5000.0f, 2}, // West Coast, a touch
    };
    for (int m = 0; m < DistortionEngine::numModules; ++m)
    {
        const auto& s = settings[m];
        engine.setModuleDrive(m, s.driveDb);
        engine.setModuleMix(m, s.mix);
        engine.setModuleOutput(m, s.outDb);
        engine.setModuleBand(m, s.lowHz, s.highHz);
        engine.setModuleModel(m, s.model);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: grelvane_enginerender <output.wav>\n";
        return 2;
    }

    DistortionEngine engine;
    configure(engine);
    engine.prepare(sampleRate, blockSize, numChannels);

    auto audio = makeTestSignal();
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const int length = std::min(blockSize, audio.getNumSamples() - start);
        // This block points into `audio`'s own memory, so processing happens in place and `audio`
        // holds the engine's output afterwards.
        juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), numChannels, start, length);
        engine.process(block);
    }

    const juce::File file(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    // The old file is deleted first because `createOutputStream` appends to an existing file.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    if (stream == nullptr)
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 1;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, numChannels, 24, {}, 0));
    if (writer == nullptr)
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    // Ownership passes only after the writer exists. If creation fails, the unique_ptr still frees
    // the stream.
    stream.release(); // the writer owns it now
    if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    // Destroying the writer finishes the WAV header and closes the file before the report is
    // printed.
    writer.reset();

    // The peak is measured on the processed signal across both channels.
    const float peak = audio.getMagnitude(0, audio.getNumSamples());
    std::cout << "wrote " << file.getFullPathName() << " (" << seconds << " s, " << sampleRate
              << " Hz, stereo)\n"
              << "peak: " << peak << " (" << juce::Decibels::gainToDecibels(peak) << " dBFS)\n"
              << "latency: " << engine.getLatencySamples() << " samples\n";
    return 0;
}
