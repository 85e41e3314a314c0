#include "engine/DistortionModule.h"
#include "EngineTestSignals.h"
#include "engine/AntiderivativeTable.h"
#include "engine/TapeEqBank.h"
#include "engine/WaveshaperModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
juce::dsp::ProcessSpec specAt(double rate, int channels = 2)
{
    return {rate, 512, static_cast<juce::uint32>(channels)};
}

void process(DistortionModule& module, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block(buffer);
    module.process(block);
}
} // namespace

TEST(DistortionModule, MixZeroPassesInputTimesOutputGain)
{
    struct Case
    {
        int algorithm;
        int model;
        float low;
        float high;
        float drive;
        float output;
    };
    const Case cases[] = {
        {0, 0, 20.0f, 20000.0f, 1.0f, 1.0f},    {0, 3, 200.0f, 5000.0f, 15.85f, 0.5f},
        {1, 1, 20.0f, 20000.0f, 3.98f, 2.0f},   {2, 4, 1000.0f, 1050.0f, 10.0f, 0.0f},
        {3, 2, 80.0f, 12000.0f, 0.0f, 0.25f},   {4, 0, 20.0f, 20000.0f, 15.85f, 1.5f},
        {5, 2, 500.0f, 40000.0f, 15.85f, 1.0f},
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE(testing::Message() << "algorithm " << tc.algorithm << " model " << tc.model);
        DistortionModule module;
        module.setAlgorithm(tc.algorithm);
        module.setModel(tc.model);
        module.setBand(tc.low, tc.high);
        module.setDriveTarget(tc.drive);
        module.setOutputTarget(tc.output);
        module.prepare(specAt(96000.0));

        const auto input = grelvane::test::makeTestSignal(2, 512, 96000.0);
        auto output = input;
        process(module, output);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < input.getNumSamples(); ++n)
                ASSERT_EQ(output.getSample(c, n), input.getSample(c, n) * tc.output)
                    << "channel " << c << " n " << n;
    }
}

TEST(DistortionModule, EveryModelDistortsItsBandFinitely)
{
    for (int algorithm = 0; algorithm < grelvane::numAlgorithms; ++algorithm)
        for (int model = 0; model < grelvane::getNumModels(algorithm); ++model)
        {
            SCOPED_TRACE(testing::Message() << "algorithm " << algorithm << " model " << model);
            DistortionModule module;
            module.setAlgorithm(algorithm);
            module.setModel(model);
            module.setMixTarget(1.0f);
            module.setDriveTarget(15.85f);
            module.prepare(specAt(48000.0));

            const auto input = grelvane::test::makeTestSignal(2, 2048, 48000.0);
            auto output = input;
            process(module, output);

            float difference = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < input.getNumSamples(); ++n)
                {
                    ASSERT_TRUE(std::isfinite(output.getSample(c, n)));
                    difference =
                        std::max(difference, std::abs(output.getSample(c, n) - input.getSample(c, n)));
                }
            EXPECT_GT(difference, 1.0e-3f);
        }
}

TEST(DistortionModule, BandRule)
{
    struct Case
    {
        double rate;
        float low;
        float high;
        float expectedLow;
        float expectedHigh;
    };
    const Case cases[] = {
        {96000.0, 10.0f, 30000.0f, 20.0f, 30000.0f},        {96000.0, 50000.0f, 100.0f, 43200.0f, 45360.0f},
        {96000.0, 1000.0f, 1020.0f, 1000.0f, 1050.0f},      {96000.0, 1000.0f, 90000.0f, 1000.0f, 45600.0f},
        {44100.0, 20000.0f, 20000.0f, 19845.0f, 20837.25f}, {44100.0, 20.0f, 20000.0f, 20.0f, 20000.0f},
    };

    for (const auto& tc : cases)
    {
        const auto [low, high] = DistortionModule::applyBandRule(tc.rate, tc.low, tc.high);
        EXPECT_FLOAT_EQ(low, tc.expectedLow) << tc.rate << " " << tc.low << " " << tc.high;
        EXPECT_FLOAT_EQ(high, tc.expectedHigh) << tc.rate << " " << tc.low << " " << tc.high;
    }
}

TEST(DistortionModule, ModelRule)
{
    struct Case
    {
        int algorithm;
        int requested;
        int expected;
    };
    const Case cases[] = {{0, 7, 3}, {0, -4, 0}, {1, 1, 1}, {1, 2, 1},
                          {2, 5, 5}, {2, 6, 5},  {3, 2, 2}, {5, 99, 2}};

    for (const auto& tc : cases)
        EXPECT_EQ(DistortionModule::applyModelRule(tc.algorithm, tc.requested), tc.expected)
            << tc.algorithm << " " << tc.requested;
}

TEST(DistortionModule, PrepareRunsAtTheGivenRateWithTwentyMillisecondRamps)
{
    DistortionModule module;
    module.setDriveTarget(2.0f); // before prepare: at once, no ramp
    EXPECT_EQ(module.getDrive().getCurrentValue(), 2.0f);

    module.prepare(specAt(96000.0));
    EXPECT_EQ(module.getSampleRate(), 96000.0);

    module.setDriveTarget(4.0f);
    juce::AudioBuffer<float> buffer(1, 1919);
    buffer.clear();
    process(module, buffer);
    EXPECT_TRUE(module.getDrive().isSmoothing()); // 0.02 s at 96 kHz is 1920 steps
    buffer.setSize(1, 1, false, false, true);
    process(module, buffer);
    EXPECT_FALSE(module.getDrive().isSmoothing());
    EXPECT_EQ(module.getDrive().getCurrentValue(), 4.0f);
}

TEST(AntiderivativeTable, BranchThreshold)
{
    const auto& table = grelvane::getAntiderivativeTable(3, 2);
    const float threshold = grelvane::AntiderivativeTable::minimumDifference;
    const auto above = [](float v) { return std::nextafter(v, 1.0f); };

    struct Case
    {
        float previous;
        float current;
        bool midpoint;
    };
    const Case cases[] = {
        {0.0f, threshold, true},
        {0.0f, -threshold, true},
        {0.3f, 0.3f, true},
        {0.0f, above(threshold), false},
        {0.0f, -above(threshold), false},
        {0.5f, 0.25f, false},
        {-0.7f, -0.7f + 0.00005f, true},
        {2.0f, 2.5f, false},
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE(testing::Message() << tc.previous << " -> " << tc.current);
        const float y =
            table.shapeStep(tc.previous, table.lookup(tc.previous), tc.current, table.lookup(tc.current));
        const float atMidpoint = grelvane::evaluateModel(3, 2, (tc.previous + tc.current) * 0.5f);
        const float quotient =
            (table.lookup(tc.current) - table.lookup(tc.previous)) / (tc.current - tc.previous);

        if (tc.midpoint)
            EXPECT_EQ(y, atMidpoint);
        else
            EXPECT_EQ(y, quotient);
    }
}

TEST(AntiderivativeTable, IntegratesTheModelAndContinuesLinearlyBeyondItsEnds)
{
    for (int algorithm = 0; algorithm < grelvane::numAlgorithms; ++algorithm)
        for (int model = 0; model < grelvane::getNumModels(algorithm); ++model)
        {
            SCOPED_TRACE(testing::Message() << "algorithm " << algorithm << " model " << model);
            const auto& table = grelvane::getAntiderivativeTable(algorithm, model);
            const auto f = [&](float x) { return grelvane::evaluateModel(algorithm, model, x); };

            EXPECT_EQ(table.lookup(-12.0f), 0.0f);
            EXPECT_EQ(table.getCurveAtLowEnd(), f(-12.0f));
            EXPECT_EQ(table.getCurveAtHighEnd(), f(12.0f));

            // Over a few table steps the difference quotient is the model near the midpoint.
            for (const float x : {-3.1f, -0.55f, 0.27f, 1.3f, 4.2f})
            {
                const float h = 2.0f * grelvane::AntiderivativeTable::step;
                const float quotient = (table.lookup(x + h) - table.lookup(x - h)) / (2.0f * h);
                EXPECT_NEAR(quotient, f(x), 0.02f * (1.0f + std::abs(f(x)))) << "x " << x;
            }

            // Beyond the ends, a straight line with the end value as slope.
            const float high = table.lookup(12.0f);
            EXPECT_FLOAT_EQ(table.lookup(15.0f), high + 3.0f * table.getCurveAtHighEnd());
            EXPECT_FLOAT_EQ(table.lookup(-14.0f), -2.0f * table.getCurveAtLowEnd());
            const float y = table.shapeStep(13.0f, table.lookup(13.0f), 14.0f, table.lookup(14.0f));
            EXPECT_NEAR(y, table.getCurveAtHighEnd(), 1.0e-3f * (1.0f + std::abs(y)));
        }
}

TEST(AntiderivativeTable, NanInputStaysInsideTheTable)
{
    const auto& table = grelvane::getAntiderivativeTable(0, 1);
    EXPECT_TRUE(std::isnan(table.lookup(std::numeric_limits<float>::quiet_NaN())));
}

TEST(TapeEqBank, RateFallbackAndState)
{
    const auto impulseResponse = [](double rate)
    {
        TapeEqBank bank;
        bank.updateCoefficients(rate);
        std::vector<double> out;
        for (int n = 0; n < 256; ++n)
            out.push_back(bank.processSample(n == 0 ? 1.0 : 0.0));
        return out;
    };

    // A rate that is not positive designs for 48 kHz.
    EXPECT_EQ(impulseResponse(0.0), impulseResponse(48000.0));
    EXPECT_EQ(impulseResponse(-1.0), impulseResponse(48000.0));
    EXPECT_NE(impulseResponse(96000.0), impulseResponse(48000.0));

    // The high-pass section removes DC; a redesign clears the state.
    TapeEqBank bank;
    bank.updateCoefficients(48000.0);
    double last = 0.0;
    for (int n = 0; n < 48000 * 2; ++n)
        last = bank.processSample(1.0);
    EXPECT_NEAR(last, 0.0, 1.0e-3);
    bank.updateCoefficients(48000.0);
    EXPECT_EQ(bank.processSample(0.0), 0.0);
}

TEST(TapeEqBank, MidbandGainFollowsTheDesignAtEveryRate)
{
    // At 1 kHz the bells and the shelf-free sections leave a small, rate-independent gain.
    const auto gainAt = [](double rate, double hz)
    {
        TapeEqBank bank;
        bank.updateCoefficients(rate);
        double peak = 0.0;
        const int samples = static_cast<int>(rate);
        for (int n = 0; n < samples; ++n)
        {
            const double y =
                bank.processSample(std::sin(2.0 * juce::MathConstants<double>::pi * hz * n / rate));
            if (n > samples / 2)
                peak = std::max(peak, std::abs(y));
        }
        return peak;
    };

    const double at48 = gainAt(48000.0, 1000.0);
    EXPECT_NEAR(gainAt(96000.0, 1000.0), at48, 0.01);
    EXPECT_NEAR(gainAt(192000.0, 1000.0), at48, 0.01);
    EXPECT_NEAR(at48, 1.0, 0.1);
}
