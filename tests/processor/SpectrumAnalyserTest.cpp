/*
 * Checks SpectrumAnalyser's starting state and how it hands full FIFO blocks over to fftData. The
 * samples pushed are counting values, so each slot shows which sample landed there.
 */
#include "processor/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(SpectrumAnalyser, StartsEmptyWithANormalisedHannWindow)
{
    SpectrumAnalyser analyser;
    EXPECT_EQ(analyser.fifoIndex, 0);
    EXPECT_FALSE(analyser.nextFFTBlockReady.load());
    for (const float v : analyser.scopeData)
        ASSERT_EQ(v, -100.0f);

    std::vector<float> ones(SpectrumAnalyser::fftSize, 1.0f);
    analyser.window.multiplyWithWindowingTable(ones.data(), ones.size());
    // The windowed ones sum to 2048, a mean gain of 1; the centre value at 1024 is 2, the peak of
    // a Hann window scaled that way.
    EXPECT_NEAR(std::accumulate(ones.begin(), ones.end(), 0.0), 2048.0, 0.01);
    EXPECT_NEAR(ones[1024], 2.0f, 0.01f);
}

TEST(SpectrumAnalyser, HandsOverTheFirstFullFifoAndKeepsItWhilePending)
{
    SpectrumAnalyser analyser;
    const auto push = [&](int from, int count)
    {
        for (int i = from; i < from + count; ++i)
            analyser.pushNextSampleIntoFifo(static_cast<float>(i));
    };

    // A full FIFO is only noticed when the next sample arrives.
    push(0, SpectrumAnalyser::fftSize);
    EXPECT_FALSE(analyser.nextFFTBlockReady.load());
    push(SpectrumAnalyser::fftSize, 1);
    ASSERT_TRUE(analyser.nextFFTBlockReady.load());
    // The sample that found the FIFO full becomes its first entry, so the index is 1 rather than
    // 0.
    EXPECT_EQ(analyser.fifoIndex, 1);

    // Later blocks are dropped while this one waits.
    push(SpectrumAnalyser::fftSize + 1, 3 * SpectrumAnalyser::fftSize);
    for (int i = 0; i < SpectrumAnalyser::fftSize; ++i)
        ASSERT_EQ(analyser.fftData[static_cast<std::size_t>(i)], static_cast<float>(i));
    // fftData is twice fftSize long and the handover left its upper half zero.
    for (int i = SpectrumAnalyser::fftSize; i < 2 * SpectrumAnalyser::fftSize; ++i)
        ASSERT_EQ(analyser.fftData[static_cast<std::size_t>(i)], 0.0f);

    // Once taken, the next full FIFO is handed over: the last 2048 samples
    // before the one that found it full.
    analyser.fftData.fill(7.0f);
    analyser.nextFFTBlockReady.store(false);
    const int next = 4 * SpectrumAnalyser::fftSize + 1;
    push(next, SpectrumAnalyser::fftSize);
    ASSERT_TRUE(analyser.nextFFTBlockReady.load());
    for (int i = 0; i < SpectrumAnalyser::fftSize; ++i)
        ASSERT_EQ(analyser.fftData[static_cast<std::size_t>(i)], static_cast<float>(next - 1 + i));
    // The 7.0f fill was overwritten: the handover zeroes the upper half again.
    EXPECT_EQ(analyser.fftData[2 * SpectrumAnalyser::fftSize - 1], 0.0f);
}
