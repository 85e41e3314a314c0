// The built bundle recovering from what a host puts into it: a sample that is
// no number or far too large, processing switched off and on, settings that
// arrive in any order.

#include "BundleTestSupport.h"
#include "support/AudioChecks.h"
#include "tools/host/HostileSession.h"
#include "tools/host/Rendering.h"

#include <gtest/gtest.h>

#include <limits>

using namespace grelvane::host;
using namespace grelvane::host::test;

namespace
{
constexpr int blockSize = 256;

// Every module driven and wet, at the given oversampling choice.
void driveEveryModule(HostedPlugin& plugin, const juce::String& oversampling)
{
    for (const char* module : {"Tube", "Tape", "Transformer", "Soft Clip", "Hard Clip", "Foldback"})
    {
        plugin.setParameterText(juce::String(module) + " In", "12");
        plugin.setParameterText(juce::String(module) + " Mix", "70");
    }
    plugin.setParameterText("Oversample", oversampling);
}

// The samples of calls [firstCall, lastCall) of a session in calls of blockSize.
float peakOfCalls(const juce::AudioBuffer<float>& audio, int firstCall, int lastCall)
{
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak =
            std::max(peak, audio.getMagnitude(ch, firstCall * blockSize, (lastCall - firstCall) * blockSize));
    return peak;
}
} // namespace

TEST_F(Vst3Bundle, ABadInputSampleDoesNotOutliveItsBlock)
{
    const float badSamples[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), 1.0e30f};

    for (const juce::String oversampling : {"Off", "2x", "4x"})
    {
        for (const float bad : badSamples)
        {
            SCOPED_TRACE(testing::Message() << oversampling << ", sample " << bad);
            const auto plugin = loadPlugin();
            ASSERT_NE(plugin, nullptr);
            driveEveryModule(*plugin, oversampling);
            ASSERT_TRUE(plugin->setChannels(2));
            plugin->prepare(48000.0, blockSize);

            HostileOptions options;
            options.announcedBlockSize = blockSize;
            options.blockSizes = {blockSize};
            options.badSampleAtCall = 10;
            options.badSample = bad;
            auto audio = generateSignal(Signal::noise, 48000.0, 40.0 * blockSize / 48000.0, 2, 0.5f, 0.0);
            const auto report = runHostileSession(*plugin, audio, options);

            EXPECT_EQ(report.nonFiniteCallsAfterBadSample, 0);
            // Still sounding afterwards, not silenced.
            EXPECT_GT(peakOfCalls(audio, 30, 40), 0.05f);
        }
    }
}

TEST_F(Vst3Bundle, ProcessingSwitchedOffAndOnForgetsWhatCameBefore)
{
    // Loud noise or silence, then processing off and on (a host stopping and
    // starting), then a quiet sine: the sine comes out the same either way,
    // nothing of the noise rings on.
    const int firstCalls = 40, sineCalls = 20;
    const auto noise = generateSignal(Signal::noise, 48000.0, firstCalls * blockSize / 48000.0, 2, 1.0f, 0.0);
    const auto sine = generateSignal(Signal::sine, 48000.0, sineCalls * blockSize / 48000.0, 2, 0.1f, 440.0);

    std::vector<juce::AudioBuffer<float>> outputs;
    for (const bool noiseFirst : {true, false})
    {
        const auto plugin = loadPlugin();
        ASSERT_NE(plugin, nullptr);
        driveEveryModule(*plugin, "4x");
        ASSERT_TRUE(plugin->setChannels(2));
        plugin->prepare(48000.0, blockSize);

        juce::AudioBuffer<float> audio(2, noise.getNumSamples() + sine.getNumSamples());
        audio.clear();
        for (int ch = 0; ch < 2; ++ch)
        {
            if (noiseFirst)
                audio.copyFrom(ch, 0, noise, ch, 0, noise.getNumSamples());
            audio.copyFrom(ch, noise.getNumSamples(), sine, ch, 0, sine.getNumSamples());
        }

        HostileOptions options;
        options.announcedBlockSize = blockSize;
        options.blockSizes = {blockSize};
        options.processingOffOnEvery = firstCalls;
        const auto report = runHostileSession(*plugin, audio, options);
        EXPECT_EQ(report.processingRestarts, 1);

        juce::AudioBuffer<float> tail(2, sine.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            tail.copyFrom(ch, 0, audio, ch, noise.getNumSamples(), sine.getNumSamples());
        outputs.push_back(tail);
    }

    EXPECT_GT(outputs[1].getMagnitude(0, sine.getNumSamples()), 0.01f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < sine.getNumSamples(); ++i)
            ASSERT_NEAR(outputs[0].getSample(ch, i), outputs[1].getSample(ch, i), 1e-5f)
                << "channel " << ch << ", sample " << i;
}

TEST_F(Vst3Bundle, BandEdgesAtALowRateDoNotDependOnTheOrderOfChanges)
{
    // At 8 kHz a band edge above the Nyquist frequency of one factor fits
    // under another's. The changes arrive a block apart, in three orders; once
    // all have arrived, the output must be the same.
    using Step = std::function<void(HostedPlugin&)>;
    const Step band = [](HostedPlugin& p)
    {
        p.setParameterText("Tube Band Low", "3000");
        p.setParameterText("Tube Band High", "12000");
    };
    const Step off = [](HostedPlugin& p) { p.setParameterText("Oversample", "Off"); };
    const Step fourTimes = [](HostedPlugin& p) { p.setParameterText("Oversample", "4x"); };

    const std::pair<const char*, std::vector<Step>> orders[] = {
        {"4x, band", {fourTimes, band}},
        {"band, 4x", {band, fourTimes}},
        {"Off, band, 4x", {off, band, fourTimes}},
        {"band, Off, 4x", {band, off, fourTimes}},
    };

    const auto input = generateSignal(Signal::sweep, 8000.0, 1.0, 2, 0.5f, 0.0);
    const int settled = input.getNumSamples() / 2;
    std::vector<juce::AudioBuffer<float>> outputs;
    for (const auto& [what, steps] : orders)
    {
        const auto plugin = loadPlugin();
        ASSERT_NE(plugin, nullptr);
        plugin->setParameterText("Tube In", "24");
        plugin->setParameterText("Tube Mix", "100");
        ASSERT_TRUE(plugin->setChannels(2));
        plugin->prepare(8000.0, blockSize);

        auto audio = input;
        int position = 0;
        for (const auto& step : steps)
        {
            step(*plugin);
            juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), 2, position, blockSize);
            plugin->process(block);
            dispatchPendingMessages();
            position += blockSize;
        }
        juce::AudioBuffer<float> rest(audio.getArrayOfWritePointers(), 2, position,
                                      audio.getNumSamples() - position);
        render(*plugin, rest, blockSize);

        EXPECT_TRUE(grelvane::test::allFinite(audio)) << what;
        outputs.push_back(audio);
    }

    for (std::size_t k = 1; k < outputs.size(); ++k)
        for (int ch = 0; ch < 2; ++ch)
            for (int i = settled; i < input.getNumSamples(); ++i)
                ASSERT_NEAR(outputs[k].getSample(ch, i), outputs[0].getSample(ch, i), 1e-4f)
                    << orders[k].first << " against " << orders[0].first << ", channel " << ch << ", sample "
                    << i;
}
