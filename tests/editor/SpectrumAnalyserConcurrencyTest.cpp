#include "processor/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// The audio thread captures blocks while the message thread transforms them:
// each block is handed over whole, and the shown levels stay in range.
TEST(SpectrumAnalyserConcurrency, TheMessageThreadTransformsWhatTheAudioThreadHandsOver)
{
    SpectrumAnalyser analyser;
    std::atomic<bool> stop{false};

    std::thread audio(
        [&]
        {
            // A sine at the centre of bin 64, full scale.
            for (int n = 0; !stop.load(std::memory_order_relaxed); ++n)
                analyser.pushNextSampleIntoFifo(static_cast<float>(
                    std::sin(juce::MathConstants<double>::twoPi * 64.0 * (n % SpectrumAnalyser::fftSize) /
                             SpectrumAnalyser::fftSize)));
        });

    constexpr int wanted = 40;
    int transformed = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (transformed < wanted && juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (analyser.updateMagnitudes())
            ++transformed;
        else
            std::this_thread::yield();
    }

    stop.store(true);
    audio.join();

    ASSERT_EQ(transformed, wanted);
    // Every block held whole periods of the sine, so bin 64 reads -6 dB.
    EXPECT_NEAR(analyser.scopeData[64], -6.02f, 0.05f);
    for (const float level : analyser.scopeData)
        ASSERT_TRUE(level >= -100.0f && level <= 0.0f) << level;
}
} // namespace
