/*
 * Checks the analyser's magnitude step and the display that draws its levels. handOver fills the
 * analyser's buffer and raises its ready flag the way the audio thread would. updateMagnitudes
 * then consumes the flag and writes one decibel level per bin into scopeData, which the first
 * tests compare against worked numbers for a windowed sine. The fixture writes scopeData directly,
 * renders a 450 x 48 MagnitudeDisplay and counts painted pixels to find where bins land on the
 * frequency axis and on the level scale.
 */
#include "editor/ui/MagnitudeDisplay.h"

#include "support/AllocationCounter.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using grelvane::test::countPaintedPixels;
using grelvane::test::render;

// Hands the analyser a captured block, as the audio thread does.
void handOver(SpectrumAnalyser& analyser, const std::function<float(int)>& sample)
{
    // fftData is longer than one block, and the first test checks that its upper part stays zero.
    // Zeroing all of it removes what an earlier transform left there, so every analysis starts
    // from the handed-over samples alone.
    analyser.fftData.fill(0.0f);
    for (int n = 0; n < SpectrumAnalyser::fftSize; ++n)
        analyser.fftData[static_cast<std::size_t>(n)] = sample(n);
    // The flag is set only after the samples are written. Until it is set, updateMagnitudes
    // returns false and leaves scopeData as it was.
    analyser.nextFFTBlockReady.store(true);
}

// A sine at the centre of a bin.
std::function<float(int)> binSine(int bin, float amplitude)
{
    // The lambda captures bin and amplitude by value, so it outlives binSine's arguments. With
    // exactly bin whole cycles per block, all of the energy falls on that bin and its two
    // neighbours.
    return [=](int n)
    {
        return amplitude * static_cast<float>(std::sin(juce::MathConstants<double>::twoPi * bin * n /
                                                       SpectrumAnalyser::fftSize));
    };
}

TEST(SpectrumAnalyserMagnitudes, AFullScaleSineAtABinCentreReadsMinusSixDecibels)
{
    SpectrumAnalyser analyser;
    handOver(analyser, binSine(100, 1.0f));
    ASSERT_TRUE(analyser.updateMagnitudes());
    // Consuming a block clears the flag, so the same block is never analysed twice.
    EXPECT_FALSE(analyser.nextFFTBlockReady.load());

    // The window sums to 2048, so the bin holds 1024: 20 log10(0.5).
    EXPECT_NEAR(analyser.scopeData[100], 20.0f * std::log10(0.5f), 0.01f);
    // Hann: the neighbours get half of it, bins further out next to nothing.
    EXPECT_NEAR(analyser.scopeData[99], 20.0f * std::log10(0.25f), 0.01f);
    EXPECT_NEAR(analyser.scopeData[101], 20.0f * std::log10(0.25f), 0.01f);
    EXPECT_LT(analyser.scopeData[97], -90.0f);
    // Bin 0 gets nothing from a sine at bin 100, so it sits exactly on the -100 dB floor.
    EXPECT_EQ(analyser.scopeData[0], -100.0f);
    EXPECT_LT(analyser.scopeData[1023], -90.0f);

    // The transform used the lower half only.
    for (std::size_t i = SpectrumAnalyser::fftSize; i < analyser.fftData.size(); ++i)
        ASSERT_EQ(analyser.fftData[i], 0.0f);
}

TEST(SpectrumAnalyserMagnitudes, RisesAtOnceAndFallsByThirtyPercentOfTheGap)
{
    SpectrumAnalyser analyser;
    EXPECT_FALSE(analyser.updateMagnitudes()) << "nothing handed over yet";

    // Amplitude 0.2 at a bin centre: 0.2 x 1024 / 2048 = 0.1, -20 dB.
    handOver(analyser, binSine(300, 0.2f));
    ASSERT_TRUE(analyser.updateMagnitudes());
    EXPECT_NEAR(analyser.scopeData[300], -20.0f, 1e-3f);

    // Between blocks nothing changes.
    EXPECT_FALSE(analyser.updateMagnitudes());
    EXPECT_NEAR(analyser.scopeData[300], -20.0f, 1e-3f);

    // With nothing in the bin, each block moves the shown level 30% of the way to the -100 floor:
    // -20 + 0.3 x (-80) = -44, then -44 + 0.3 x (-56) = -60.8, then -72.56, then -80.792.
    for (const float expected : {-44.0f, -60.8f, -72.56f, -80.792f})
    {
        handOver(analyser, [](int) { return 0.0f; });
        ASSERT_TRUE(analyser.updateMagnitudes());
        EXPECT_NEAR(analyser.scopeData[300], expected, 1e-3f);
    }

    // Anything louder than what is shown is shown at once.
    handOver(analyser, binSine(300, 1.0f));
    ASSERT_TRUE(analyser.updateMagnitudes());
    // -6.02 dB is 20 log10(0.5). It is above the -80.792 being shown, so it replaces it in a
    // single block with no smoothing.
    EXPECT_NEAR(analyser.scopeData[300], -6.02f, 0.01f);

    // Levels above full scale are held at 0 dB.
    handOver(analyser, binSine(300, 8.0f));
    ASSERT_TRUE(analyser.updateMagnitudes());
    // Amplitude 8 would read 20 log10(4), about +12 dB, but is clamped to 0.
    EXPECT_EQ(analyser.scopeData[300], 0.0f);
}

TEST(SpectrumAnalyserMagnitudes, TransformsWithoutAllocating)
{
    if (!grelvane::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is unavailable in sanitizer builds";

    SpectrumAnalyser analyser;
    handOver(analyser, binSine(10, 0.5f));
    // The counter starts after handOver, so the buffer fill and the std::function are not counted;
    // only the work inside updateMagnitudes is.
    grelvane::test::ScopedAllocationCounter counter;
    ASSERT_TRUE(analyser.updateMagnitudes());
    EXPECT_EQ(counter.count(), 0u);
}

class MagnitudeDisplayPicture : public testing::Test
{
protected:
    juce::Image show(double sampleRate, std::initializer_list<std::pair<int, float>> levels)
    {
        // Every bin starts at the floor, so only the bins listed can draw anything.
        analyser.scopeData.fill(-100.0f);
        for (const auto& [bin, level] : levels)
            analyser.scopeData[static_cast<std::size_t>(bin)] = level;

        grelvane::ui::MagnitudeDisplay display(analyser, sampleRate);
        display.setSize(450, 48);
        return render(display);
    }

    bool isEmpty(double sampleRate, std::initializer_list<std::pair<int, float>> levels)
    {
        return countPaintedPixels(show(sampleRate, levels)) == 0;
    }

    SpectrumAnalyser analyser;
};

TEST_F(MagnitudeDisplayPicture, TheAxisRunsFromTwentyHertzToTwentyKilohertzOrNyquist)
{
    // The listed frequencies are bin x rate over one block length: 21.5 Hz per bin at 44100, so
    // bin 1 is the first at or above 20 Hz and bin 928 the last at or below 20 kHz. At 32000 the
    // top is Nyquist.
    EXPECT_TRUE(isEmpty(44100, {}));

    const struct
    {
        double rate;
        int firstBin, lastBin;
    } axes[] = {
        {44100, 1, 928},  // 21.5 Hz .. 19982 Hz
        {32000, 2, 1023}, // 31.3 Hz .. 15984 Hz, below Nyquist
        {192000, 1, 213}, // 93.8 Hz .. 19969 Hz
    };
    for (const auto& axis : axes)
    {
        SCOPED_TRACE(axis.rate);
        EXPECT_FALSE(isEmpty(axis.rate, {{axis.firstBin, -20.0f}}));
        EXPECT_FALSE(isEmpty(axis.rate, {{axis.lastBin, -20.0f}}));
        EXPECT_TRUE(isEmpty(axis.rate, {{axis.firstBin - 1, -20.0f}}));
        // Bin 1023 is the last bin, so there is no bin above it to check.
        if (axis.lastBin < 1023)
        {
            EXPECT_TRUE(isEmpty(axis.rate, {{axis.lastBin + 1, -20.0f}}));
        }
    }
}

TEST_F(MagnitudeDisplayPicture, AQuietSpectrumLeavesThePictureClear)
{
    // -94 dB is the quietest level that stays invisible; -93.9 already paints a pixel.
    EXPECT_TRUE(isEmpty(44100, {{100, -94.0f}, {200, -94.0f}}));
    EXPECT_FALSE(isEmpty(44100, {{100, -93.9f}}));
}

TEST_F(MagnitudeDisplayPicture, BinsSitOnALogarithmicAxisAndTheLevelScale)
{
    // Bin 93 at 44100 is 2002.6 Hz: ln(100.13) / ln(1000) of the width, x = 300.1.
    const auto spike = show(44100, {{93, 0.0f}});
    // The narrow strip around x = 300 in the top two rows allows for the stroke width; 0 dB is the
    // top edge.
    EXPECT_GT(countPaintedPixels(spike, {296, 0, 9, 2}), 0);
    EXPECT_EQ(countPaintedPixels(spike, {0, 0, 290, 20}), 0);
    EXPECT_EQ(countPaintedPixels(spike, {311, 0, 139, 20}), 0);

    // Everything at -50 dB: the outline runs at half height, filled below.
    analyser.scopeData.fill(-50.0f);
    grelvane::ui::MagnitudeDisplay display(analyser, 44100);
    display.setSize(450, 48);
    const auto half = render(display);
    const auto outline = juce::Colour(0xff35d07f).darker(0.4f);
    // Levels map linearly from 0 dB at the top to -100 dB at the bottom, so -50 dB lands at 48 x
    // 50 / 100 = row 24.
    const auto line = half.getPixelAt(225, 24);
    EXPECT_GT(line.getAlpha(), 200);
    EXPECT_NEAR(line.getGreen(), outline.getGreen(), 8);
    // Below the outline the fill is drawn with alpha 56, and above it nothing is drawn.
    EXPECT_EQ(half.getPixelAt(225, 40).getAlpha(), 56) << "fill";
    EXPECT_EQ(half.getPixelAt(225, 10).getAlpha(), 0) << "above the curve";
}
} // namespace
