#include "ExactAntiAliasing.h"
#include "engine/BandCrossover.h"
#include "engine/DistortionModule.h"
#include "engine/TapeEqBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int length = 1024;

struct Signal
{
    std::string name;
    std::vector<float> samples;
};

// Sines of 50 Hz, 1 kHz and 5 kHz from -90 to +12 dBFS and beyond the table's
// ends (+21.6 dBFS peaks at 12.02), white noise from -90 to -30 dBFS, and a DC
// offset with 16-bit dither (whose band, after the low edge, sinks slowly
// through every level), at the module's rate.
std::vector<Signal> makeSignals(double rate)
{
    std::vector<Signal> signals;
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    for (const double frequency : {50.0, 1000.0, 5000.0})
        for (const double dB :
             {-90.0, -80.0, -70.0, -60.0, -50.0, -40.0, -30.0, -20.0, -10.0, 0.0, 10.0, 12.0, 21.6, 30.0})
        {
            Signal s{std::to_string(static_cast<int>(frequency)) + " Hz at " +
                         juce::String(dB, 1).toStdString() + " dBFS",
                     {}};
            const double amplitude = std::pow(10.0, dB / 20.0);
            for (int n = 0; n < length; ++n)
                s.samples.push_back(
                    static_cast<float>(amplitude * std::sin(twoPi * frequency * n / rate + 0.3)));
            signals.push_back(std::move(s));
        }

    juce::Random random(5);
    for (const int dB : {-90, -70, -50, -30})
    {
        Signal s{"noise at " + std::to_string(dB) + " dBFS", {}};
        const auto amplitude = static_cast<float>(std::pow(10.0, dB / 20.0) * std::sqrt(3.0));
        for (int n = 0; n < length; ++n)
            s.samples.push_back(amplitude * (2.0f * random.nextFloat() - 1.0f));
        signals.push_back(std::move(s));
    }

    Signal dc{"DC offset with dither", {}};
    for (int n = 0; n < length; ++n)
        dc.samples.push_back(0.25f + (random.nextFloat() - random.nextFloat()) / 32768.0f);
    signals.push_back(std::move(dc));
    return signals;
}

// What the module should give for a signal at mix 1, drive and output 1:
// the band (through the Studio Tape equaliser for that model), anti-aliased
// exactly, in place of the band.
std::vector<double> exactOutput(const grelvane::test::ExactAntiAliasing& exact, bool studioTape, double rate,
                                const std::vector<float>& input, double& shapedRms)
{
    BandCrossover crossover;
    crossover.setEdges(rate, 20.0f, 20000.0f);
    auto state = crossover.getChannelState(0);
    TapeEqBank equaliser;
    equaliser.updateCoefficients(rate);
    float previous = 0.0f;
    double previousIntegral = exact.antiderivative(0.0);
    std::vector<double> output;
    double sum = 0.0;
    for (const float x : input)
    {
        const float band = crossover.processSample(state, x);
        const float driven = studioTape ? static_cast<float>(equaliser.processSample(band)) : band;
        const double integral = exact.antiderivative(driven);
        const double shaped = exact.shapeStep(previous, previousIntegral, driven, integral);
        previous = driven;
        previousIntegral = integral;
        output.push_back(shaped - band + x);
        sum += shaped * shaped;
    }
    shapedRms = std::sqrt(sum / static_cast<double>(input.size()));
    return output;
}

std::vector<std::vector<float>> runModule(int algorithm, int model, double rate,
                                          const std::vector<const Signal*>& channels)
{
    DistortionModule module;
    module.setAlgorithm(algorithm);
    module.setModel(model);
    module.setMixTarget(1.0f);
    module.prepare({rate, length, channels.size() == 2 ? 2u : 1u});

    const int numChannels = channels.size() == 2 ? 2 : 1;
    juce::AudioBuffer<float> buffer(numChannels, length);
    for (std::size_t c = 0; c < channels.size(); ++c)
        buffer.copyFrom(static_cast<int>(c), 0, channels[c]->samples.data(), length);
    juce::dsp::AudioBlock<float> block(buffer);
    module.process(block);

    std::vector<std::vector<float>> out;
    for (std::size_t c = 0; c < channels.size(); ++c)
        out.emplace_back(buffer.getReadPointer(static_cast<int>(c)),
                         buffer.getReadPointer(static_cast<int>(c)) + length);
    return out;
}
} // namespace

// For every model at 1x, 2x and 4x, mono and in either channel of a stereo
// pair, the module's output stays within -80 dB of the shaped band's RMS
// (or 1e-7, where that is larger) of exact anti-aliasing. The worst case of
// each model, in dB against that bound, is recorded as a property.
TEST(ExactAntiAliasing, EveryModelFollowsItAtEveryLevel)
{
    for (int algorithm = 0; algorithm < grelvane::numAlgorithms; ++algorithm)
        for (int model = 0; model < grelvane::getNumModels(algorithm); ++model)
        {
            const auto name = std::string(grelvane::getAlgorithmName(algorithm)) + " / " +
                              grelvane::getModelName(algorithm, model);
            SCOPED_TRACE(name);
            const grelvane::test::ExactAntiAliasing exact(algorithm, model);
            double worst = -1000.0;
            std::string worstCase;

            for (const double rate : {48000.0, 96000.0, 192000.0})
            {
                const auto signals = makeSignals(rate);
                for (std::size_t i = 0; i < signals.size(); ++i)
                {
                    const auto& signal = signals[i];
                    const auto& partner = signals[(i + 1) % signals.size()];
                    double shapedRms = 0.0;
                    const auto expected =
                        exactOutput(exact, algorithm == 1 && model == 1, rate, signal.samples, shapedRms);
                    const double bound = std::max(1.0e-4 * shapedRms, 1.0e-7);

                    const auto mono = runModule(algorithm, model, rate, {&signal});
                    const auto stereo = runModule(algorithm, model, rate, {&signal, &partner});
                    const auto swapped = runModule(algorithm, model, rate, {&partner, &signal});
                    for (const auto* actual : {&mono[0], &stereo[0], &swapped[1]})
                    {
                        double error = 0.0;
                        for (int n = 0; n < length; ++n)
                            error = std::max(error, std::abs((*actual)[static_cast<std::size_t>(n)] -
                                                             expected[static_cast<std::size_t>(n)]));
                        const double dB = 20.0 * std::log10(std::max(error, 1.0e-30) / bound);
                        if (dB > worst)
                        {
                            worst = dB;
                            worstCase = signal.name + " at " + std::to_string(static_cast<int>(rate)) + " Hz";
                        }
                    }
                }
            }
            EXPECT_LE(worst, 0.0) << worstCase;
            testing::Test::RecordProperty(name,
                                          (testing::Message() << worst << " dB, " << worstCase).GetString());
        }
}
