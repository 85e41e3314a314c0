#include "EngineTestSignals.h"
#include "engine/DistortionEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
const double twoPi = 2.0 * juce::MathConstants<double>::pi;

juce::AudioBuffer<float> render(const std::function<void(DistortionEngine&)>& configure,
                                int preparedBlockSize, const juce::AudioBuffer<float>& input,
                                const std::vector<int>& blockSizes)
{
    DistortionEngine engine;
    configure(engine);
    engine.prepare(rate, preparedBlockSize, input.getNumChannels());
    auto output = input;
    for (int start = 0, i = 0; start < output.getNumSamples(); ++i)
    {
        const int size = std::min(blockSizes[static_cast<std::size_t>(i) % blockSizes.size()],
                                  output.getNumSamples() - start);
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                       size);
        engine.process(block);
        start += size;
    }
    return output;
}

// Least squares of a sine at a known frequency (and an offset) over the
// samples from `from`: the residual's level against the sine's, in dB.
double thdPlusNoise(const juce::AudioBuffer<float>& signal, double frequency, int from)
{
    double ss = 0, sc = 0, cc = 0, s1 = 0, c1 = 0, n1 = 0, ys = 0, yc = 0, y1 = 0;
    for (int n = from; n < signal.getNumSamples(); ++n)
    {
        const double s = std::sin(twoPi * frequency * n / rate);
        const double c = std::cos(twoPi * frequency * n / rate);
        const double y = signal.getSample(0, n);
        ss += s * s, sc += s * c, cc += c * c, s1 += s, c1 += c, n1 += 1.0;
        ys += y * s, yc += y * c, y1 += y;
    }
    // Solve the 3 x 3 normal equations by Cramer's rule.
    const auto det = [](double a, double b, double c, double d, double e, double f, double g, double h,
                        double i) { return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g); };
    const double d = det(ss, sc, s1, sc, cc, c1, s1, c1, n1);
    const double a = det(ys, sc, s1, yc, cc, c1, y1, c1, n1) / d;
    const double b = det(ss, ys, s1, sc, yc, c1, s1, y1, n1) / d;
    const double k = det(ss, sc, ys, sc, cc, yc, s1, c1, y1) / d;

    double fitted = 0.0, residual = 0.0;
    for (int n = from; n < signal.getNumSamples(); ++n)
    {
        const double sine =
            a * std::sin(twoPi * frequency * n / rate) + b * std::cos(twoPi * frequency * n / rate);
        fitted += sine * sine;
        const double r = signal.getSample(0, n) - sine - k;
        residual += r * r;
    }
    return 10.0 * std::log10(residual / fitted);
}

double rms(const juce::AudioBuffer<float>& signal, int from)
{
    double sum = 0.0;
    for (int n = from; n < signal.getNumSamples(); ++n)
        sum += static_cast<double>(signal.getSample(0, n)) * signal.getSample(0, n);
    return std::sqrt(sum / (signal.getNumSamples() - from));
}
} // namespace

// With no parameter change, the output does not depend on how the host cuts
// the audio into blocks: blocks of 1, 7, 64, 4096 frames and a host that
// varies its block size call by call give the samples that blocks of 512 give,
// at every factor, mono and stereo, on loud, quiet and alternating material.
TEST(DistortionEngine, OutputDoesNotDependOnTheHostsBlockSizes)
{
    const auto configure = [](int factorChoice)
    {
        return [factorChoice](DistortionEngine& engine)
        {
            const std::array models{1, 0, 4, 2, 1, 2};
            for (int m = 0; m < DistortionEngine::numModules; ++m)
            {
                engine.setModuleModel(m, models[static_cast<std::size_t>(m)]);
                engine.setModuleMix(m, 0.5f + 0.1f * static_cast<float>(m % 3));
                engine.setModuleDrive(m, 3.0f * static_cast<float>(m));
                engine.setModuleBand(m, 40.0f * static_cast<float>(m + 1), 18000.0f);
            }
            engine.setTone(30.0f);
            engine.setFocus(40.0f);
            engine.setLowCut(30.0f);
            engine.setOversampling(factorChoice);
        };
    };

    const std::vector<std::vector<int>> patterns{
        {1}, {7}, {64}, {4096}, {1, 300, 17, 4096, 64, 2, 511, 1024, 3, 129}};
    for (const int channels : {1, 2})
    {
        // Loud, then quiet, then the two alternating every 300 frames.
        const int section = 4096;
        auto input = grelvane::test::makeTestSignal(channels, 3 * section, rate);
        juce::Random random(3);
        for (int n = section; n < 3 * section; ++n)
            for (int c = 0; c < channels; ++c)
                if (n < 2 * section || (n / 300) % 2 == 1)
                    input.setSample(c, n,
                                    static_cast<float>(3.0e-4 * std::sin(twoPi * 1000.0 * n / rate + c) +
                                                       3.0e-5 * (random.nextDouble() - 0.5)));

        for (const int factorChoice : {0, 1, 2})
        {
            SCOPED_TRACE(testing::Message() << channels << " channels, factor choice " << factorChoice);
            const auto expected = render(configure(factorChoice), 4096, input, {512});
            for (const auto& pattern : patterns)
            {
                const auto actual = render(configure(factorChoice), 4096, input, pattern);
                for (int c = 0; c < channels; ++c)
                    for (int n = 0; n < input.getNumSamples(); ++n)
                        ASSERT_EQ(actual.getSample(c, n), expected.getSample(c, n))
                            << "blocks from " << pattern.front() << ", channel " << c << ", frame " << n;
            }
        }
    }
}

// Soft Clip on Tanh, 12 dB of drive, fully wet, the rest idle: at these
// levels Tanh is linear to far below -100 dB, so quiet sines come out as
// sines (THD+N at most -80 dB) and quiet noise at the level that follows
// its input, at 1x and 4x.
TEST(DistortionEngine, QuietSinesAndNoiseComeOutClean)
{
    for (const int factorChoice : {0, 2})
    {
        SCOPED_TRACE(testing::Message() << "factor choice " << factorChoice);
        const auto configure = [factorChoice](DistortionEngine& engine)
        {
            engine.setModuleModel(3, 2);
            engine.setModuleDrive(3, 12.0f);
            engine.setModuleMix(3, 1.0f);
            engine.setOversampling(factorChoice);
        };
        const int length = static_cast<int>(rate);
        const int settled = length / 2;

        struct Sine
        {
            double frequency, dB;
        };
        for (const auto& sine :
             {Sine{1000.0, -62.0}, Sine{1000.0, -50.0}, Sine{100.0, -50.0}, Sine{100.0, -62.0}})
        {
            juce::AudioBuffer<float> input(1, length);
            for (int n = 0; n < length; ++n)
                input.setSample(0, n,
                                static_cast<float>(std::pow(10.0, sine.dB / 20.0) *
                                                   std::sin(twoPi * sine.frequency * n / rate)));
            const double thdN = thdPlusNoise(render(configure, 512, input, {512}), sine.frequency, settled);
            EXPECT_LE(thdN, -80.0) << sine.frequency << " Hz at " << sine.dB << " dBFS";
        }

        juce::AudioBuffer<float> noise(1, length);
        juce::Random random(11);
        for (int n = 0; n < length; ++n)
            noise.setSample(0, n, 2.0f * random.nextFloat() - 1.0f);
        const auto at = [&](double dB)
        {
            auto scaled = noise;
            scaled.applyGain(static_cast<float>(std::pow(10.0, dB / 20.0)));
            return rms(render(configure, 512, scaled, {512}), settled);
        };
        const double reference = at(-52.0);
        for (const double dB : {-92.0, -72.0})
            EXPECT_NEAR(20.0 * std::log10(at(dB) / reference), dB + 52.0, 1.0)
                << "noise at " << dB << " dBFS";
    }
}
