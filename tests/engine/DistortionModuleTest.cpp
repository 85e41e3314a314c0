/*
 * Checks the distortion module and its helpers. One reference rebuilds the module's per-sample
 * path and must match its output bit for bit: band split, tape equaliser, drive, antiderivative
 * shaping, mix and output gain. Other tests pin the band and model clamping rules, the 20 ms ramp
 * length and the antiderivative table, including its branch threshold, midpoint accuracy, integral
 * ends, kink limit and NaN handling. The last tests compare the crossover with the framework's
 * filter pair and check the tape equaliser bank's rate fallback, state reset and midband gain.
 */
#include "engine/DistortionModule.h"
#include "EngineTestSignals.h"
#include "engine/AntiderivativeTable.h"
#include "engine/BandCrossover.h"
#include "engine/ModelKinks.h"
#include "engine/TapeEqBank.h"
#include "engine/WaveshaperModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{
// The maximum block size is fixed at 512 and the channel count defaults to stereo; the module may
// be handed blocks of any length up to that.
juce::dsp::ProcessSpec specAt(double rate, int channels = 2)
{
    return {rate, 512, static_cast<juce::uint32>(channels)};
}

// Wraps the whole buffer in one block, so the module processes every frame in place in a single
// call.
void process(DistortionModule& module, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block(buffer);
    module.process(block);
}
} // namespace

// The mix target is never set, so each case relies on the module's default mix giving only the dry
// input scaled by the output gain. Every target is set before prepare, so no ramp is running.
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
    // Together the cases cover algorithms 0 to 5, with extremes: zero drive, zero output, a 50 Hz
    // wide band, and a high edge of 40 kHz at 96 kHz that the band rule has to clamp.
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

        // Exact equality: any extra rounding or filtering on the dry path, beyond the single
        // multiply by the output gain, fails here.
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < input.getNumSamples(); ++n)
                ASSERT_EQ(output.getSample(c, n), input.getSample(c, n) * tc.output)
                    << "channel " << c << " n " << n;
    }
}

namespace
{
namespace reference
{
// The per-sample path worked out again from its definition, with the
// framework's crossovers and smoothers and our own equaliser, to pin the
// precision and order of every step; the shaping step is the table's own
// (its accuracy is judged against exact anti-aliasing elsewhere).
struct EqSection
{
    // g48 is the section's prewarped tangent at 48 kHz and k its damping. m0, m1 and m2 weight the
    // input, the band output t1 and the low output t2. The first section (1, -k, -1) is therefore
    // a high-pass, and the fourth (0, 0, 1) a low-pass.
    double g48, k, m0, m1, m2;
    // The a coefficients are filled in per rate by tapeEq. s1 and s2 are the two integrator
    // states; they start at zero and are updated sample by sample.
    double a1 = 0.0, a2 = 0.0, a3 = 0.0, s1 = 0.0, s2 = 0.0;
};

// Converts each stored tangent back to hertz and redesigns the section at the given rate. For
// example, the first section's g48 of 0.0013089977 gives atan × 48000 / pi ≈ 20 Hz.
std::vector<EqSection> tapeEq(double rate)
{
    std::vector<EqSection> sections{
        {0.0013089976883990935, 1.4084506542841726, 1.0, -1.4084507, -1.0},
        {0.2400787594991434, 1.591834776565708, 1.0, 0.212836011, 0.0},
        {0.07870170676435624, 1.3320154879685742, 1.0, -0.0657951799, 0.0},
        {1.69916656553718, 1.4084507111163422, 0.0, 0.0, 1.0},
        {1.508496596469524, 3.024697546006118, 1.0, -0.325827621, 0.0},
        {0.001809035739103371, 0.9627198682128626, 1.0, 0.0760035894, 0.0},
        {0.1383167595202293, 0.5263157902240545, 1.0, 0.0, 0.0},
    };
    const double pi = juce::MathConstants<double>::pi;
    for (auto& s : sections)
    {
        // The inverse of the prewarp at 48 kHz, so the section's frequency does not depend on the
        // rate it is rebuilt for.
        const double f = std::atan(s.g48) * 48000.0 / pi;
        // Clamping the frequency to 0.49 of the rate keeps the argument of tan below pi/2, so g
        // stays finite at low rates.
        const double g = std::tan(std::min(0.49 * rate, f) * pi / rate);
        // Standard trapezoidal state-variable coefficients. a1 = 1 / (1 + g(g + k)), and each
        // later coefficient is the previous one times g.
        s.a1 = 1.0 / (1.0 + g * (g + s.k));
        s.a2 = g * s.a1;
        s.a3 = g * s.a2;
    }
    return sections;
}

// Runs x through the sections in order, each feeding the next. The vector is taken by reference,
// so its states carry from sample to sample.
double equalise(std::vector<EqSection>& sections, double x)
{
    for (auto& s : sections)
    {
        // Each subtraction and sum is written out and parenthesised so that it happens in the same
        // order as in the module, which is what makes bit-exact agreement possible.
        const double t3 = x - s.s2;
        const double t1 = s.a1 * s.s1 + s.a2 * t3;
        const double t2 = (s.a2 * s.s1 + s.s2) + s.a3 * t3;
        // Trapezoidal integrator update: the new state is twice the solved value minus the old
        // state.
        s.s1 = 2.0 * t1 - s.s1;
        s.s2 = 2.0 * t2 - s.s2;
        // The section's output mixes input, band and low outputs with m0, m1 and m2. A section
        // with only m0 set passes its input through unchanged while its states still advance.
        x = (s.m1 * t1 + s.m0 * x) + s.m2 * t2;
    }
    return x;
}

} // namespace reference
} // namespace

// Builds the expected output one sample at a time from independent parts, then feeds the module
// the same input in irregular blocks.
TEST(DistortionModule, EverySampleFollowsBandEqualiserDriveShapeMixAndOutput)
{
    struct Case
    {
        int algorithm, model;
        double rate;
        float low, high;
        float drive0, drive1, mix0, mix1, out0, out1; // before prepare, then ramped to after it
    };
    // The cases span rates from 44.1 to 192 kHz and bands up to 45 kHz at 96 kHz. Drive rises and
    // falls across a ramp, and the last case changes only the output gain.
    const Case cases[] = {
        {1, 1, 96000.0, 60.0f, 9000.0f, 1.0f, 6.0f, 0.3f, 1.0f, 1.0f, 0.7f},
        {1, 1, 44100.0, 20.0f, 20000.0f, 4.0f, 4.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {0, 0, 48000.0, 200.0f, 4000.0f, 2.0f, 20.0f, 0.5f, 0.8f, 0.9f, 1.2f},
        {2, 4, 192000.0, 20.0f, 30000.0f, 1.0f, 3.0f, 0.0f, 1.0f, 1.0f, 1.0f},
        {4, 1, 48000.0, 500.0f, 2000.0f, 8.0f, 0.5f, 1.0f, 0.6f, 0.5f, 0.5f},
        {5, 2, 96000.0, 20.0f, 45000.0f, 30.0f, 60.0f, 1.0f, 1.0f, 1.0f, 2.0f},
        {3, 2, 48000.0, 20.0f, 20000.0f, 4.0f, 4.0f, 1.0f, 1.0f, 1.0f, 0.25f}, // the output gain alone
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "algorithm " << tc.algorithm << " model " << tc.model << " at " << tc.rate);
        const juce::dsp::ProcessSpec spec{tc.rate, 512, 2};
        DistortionModule module;
        module.setAlgorithm(tc.algorithm);
        module.setModel(tc.model);
        module.setBand(tc.low, tc.high);
        module.setDriveTarget(tc.drive0);
        module.setMixTarget(tc.mix0);
        module.setOutputTarget(tc.out0);
        // Prepare comes after the first targets, so those values start out settled; only the
        // targets set below ramp.
        module.prepare(spec);
        // Only what changes gets a new target, as the engine does it.
        if (tc.drive1 != tc.drive0)
            module.setDriveTarget(tc.drive1);
        if (tc.mix1 != tc.mix0)
            module.setMixTarget(tc.mix1);
        if (tc.out1 != tc.out0)
            module.setOutputTarget(tc.out1);

        // The reference band: the high output of the low-edge filter feeds the low output of the
        // high-edge filter.
        juce::dsp::LinkwitzRileyFilter<float> lowEdge, highEdge;
        for (auto* crossover : {&lowEdge, &highEdge})
            crossover->prepare(spec);
        lowEdge.setCutoffFrequency(tc.low);
        highEdge.setCutoffFrequency(tc.high);
        using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
        // The smoothers start at the pre-prepare values and ramp over 0.02 s, the ramp length
        // checked by the Prepare test.
        Smoother drive(tc.drive0), mix(tc.mix0), out(tc.out0);
        for (auto* s : {&drive, &mix, &out})
            s->reset(tc.rate, 0.02);
        // Each target is set here even when unchanged; a smoother whose target equals its current
        // value does not start a ramp.
        drive.setTargetValue(tc.drive1);
        mix.setTargetValue(tc.mix1);
        out.setTargetValue(tc.out1);
        // Each channel needs its own equaliser states, so there is one section list per channel.
        std::vector<std::vector<reference::EqSection>> eq{reference::tapeEq(tc.rate),
                                                          reference::tapeEq(tc.rate)};
        const auto& table = grelvane::getAntiderivativeTable(tc.algorithm, tc.model);
        // Only this algorithm and model pair passes the band through the tape equaliser in the
        // reference.
        const bool studioTape = tc.algorithm == 1 && tc.model == 1;
        // The previous driven sample per channel. It starts at 0, so the first shaping step runs
        // from 0 to the first input.
        float previous[2]{};

        // A quiet start, so that the first steps are shorter than the
        // anti-aliasing threshold, then loud audio; ramps run across blocks.
        const int length = static_cast<int>(tc.rate * 0.03);
        auto input = grelvane::test::makeTestSignal(2, length, tc.rate);
        // Scaling the first 64 frames by 1e-5 makes the steps there short enough to take the
        // midpoint branch of shapeStep.
        for (int n = 0; n < 64; ++n)
            for (int c = 0; c < 2; ++c)
                input.setSample(c, n, input.getSample(c, n) * 1.0e-5f);

        auto expected = input;
        for (int n = 0; n < length; ++n)
        {
            // The smoothers advance once per frame, before the channel loop, so both channels of a
            // frame share one drive, mix and output value.
            const float d = drive.getNextValue();
            const float m = mix.getNextValue();
            const float o = out.getNextValue();
            for (int c = 0; c < 2; ++c)
            {
                const float x = input.getSample(c, n);
                float unused = 0.0f, high = 0.0f, band = 0.0f;
                lowEdge.processSample(c, x, unused, high);
                highEdge.processSample(c, high, band, unused);
                // The equaliser runs in double and is rounded to float once at its end.
                const float e =
                    studioTape ? static_cast<float>(reference::equalise(eq[static_cast<size_t>(c)], band))
                               : band;
                const float u = e * d;
                const float p = previous[c];
                // The step is shaped from its two endpoints and their integrals. The integral at
                // the previous point is looked up again rather than kept.
                const float y = table.shapeStep(p, table.lookup(p), u, table.lookup(u));
                previous[c] = u;
                // Only the difference between the shaped value and the band is mixed back in. At
                // mix 0 this reduces to x × o, the result of the first test.
                expected.setSample(c, n, ((y - band) * m + x) * o);
            }
        }

        // Blocks as short as one frame among long ones: a module carries
        // its state from block to block at every point.
        auto output = input;
        // The sizes cycle 512, 1, 2, 3, 300 and repeat, so block boundaries fall mid-ramp and
        // inside the quiet start.
        const std::array blockSizes{512, 1, 2, 3, 300};
        int start = 0;
        for (std::size_t i = 0; start < length; ++i)
        {
            // The last block is cut to the frames that remain.
            const int size = std::min(blockSizes[i % blockSizes.size()], length - start);
            juce::dsp::AudioBlock<float> block(output);
            // The sub-block aliases the output buffer, so the module writes its result in place.
            auto piece = block.getSubBlock(static_cast<size_t>(start), static_cast<size_t>(size));
            module.process(piece);
            start += size;
        }

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < length; ++n)
                ASSERT_EQ(output.getSample(c, n), expected.getSample(c, n)) << "channel " << c << " n " << n;
    }
}

// Every algorithm and model, at full mix and a drive of 15.85 over the default band, must produce
// only finite samples and move at least one sample by more than 1e-3.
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

// The expected values encode the rule. Low is clamped to between 20 Hz and 0.45 of the rate. High
// is then raised to at least 1.05 times low and capped at 0.475 of the rate. For example, 50000
// and 100 at 96 kHz give 43200, then 43200 × 1.05 = 45360.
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
        // A static function, so no module or prepare is needed.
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
    // The expected values clamp the index into 0 to count − 1. The implied counts are 4, 2, 6, 3
    // and 3 models for algorithms 0, 1, 2, 3 and 5; for example, 7 becomes 3 for algorithm 0, and
    // -4 becomes 0.
    const Case cases[] = {{0, 7, 3}, {0, -4, 0}, {1, 1, 1}, {1, 2, 1},
                          {2, 5, 5}, {2, 6, 5},  {3, 2, 2}, {5, 99, 2}};

    for (const auto& tc : cases)
        EXPECT_EQ(DistortionModule::applyModelRule(tc.algorithm, tc.requested), tc.expected)
            << tc.algorithm << " " << tc.requested;
}

TEST(DistortionModule, PrepareRunsAtTheGivenRateWithTwentyMillisecondRamps)
{
    DistortionModule module;
    // Set before prepare, the drive takes the value at once without ramping.
    module.setDriveTarget(2.0f); // before prepare: at once, no ramp
    EXPECT_EQ(module.getDrive().getCurrentValue(), 2.0f);

    module.prepare(specAt(96000.0));
    EXPECT_EQ(module.getSampleRate(), 96000.0);

    module.setDriveTarget(4.0f);
    // One silent channel is enough: the test only watches the drive smoother.
    juce::AudioBuffer<float> buffer(1, 1919);
    buffer.clear();
    process(module, buffer);
    EXPECT_TRUE(module.getDrive().isSmoothing()); // 0.02 s at 96 kHz is 1920 steps
    // Shrinks the buffer to a single frame, reusing its memory, so the next call advances the ramp
    // by exactly its last step.
    buffer.setSize(1, 1, false, false, true);
    process(module, buffer);
    // 1919 + 1 frames complete the 1920-step ramp, and the value lands exactly on the target.
    EXPECT_FALSE(module.getDrive().isSmoothing());
    EXPECT_EQ(module.getDrive().getCurrentValue(), 4.0f);
}

// The expected values fix the rule. A step whose length is at most minimumDifference, with
// equality inclusive, uses the midpoint shaper; anything longer uses the difference quotient of
// the integrals.
TEST(AntiderivativeTable, BranchThreshold)
{
    const auto& table = grelvane::getAntiderivativeTable(3, 2);
    const float threshold = grelvane::AntiderivativeTable::minimumDifference;
    // The next float after v in the direction of 1.0, for testing just past the threshold.
    const auto above = [](float v) { return std::nextafter(v, 1.0f); };

    struct Case
    {
        float previous;
        float current;
        bool midpoint;
    };
    // Equal inputs must take the midpoint branch, since the quotient would be 0/0 there. A step of
    // 0.00005 near -0.7 is also expected on the midpoint side.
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
        // The midpoint is averaged in float, exactly as written here.
        const float atMidpoint = table.getMidpointShaper().evaluate((tc.previous + tc.current) * 0.5f);
        // The quotient divides the double-valued integrals by a difference taken in double, then
        // rounds to float once.
        const auto quotient =
            static_cast<float>((table.lookup(tc.current) - table.lookup(tc.previous)) /
                               (static_cast<double>(tc.current) - static_cast<double>(tc.previous)));

        if (tc.midpoint)
            EXPECT_EQ(y, atMidpoint);
        else
            EXPECT_EQ(y, quotient);
    }
}

TEST(AntiderivativeTable, TheMidpointBranchFollowsTheModelToAMillionth)
{
    // A step too short for the difference quotient takes the model's quick
    // form at its midpoint. Its distance from the model, in units of the
    // model's scale (the largest magnitude of its output over -12..12), stays
    // within 1e-6 everywhere: on a grid of 1e-4 across and beyond the range,
    // at every point where the table samples the model (the fitted curves'
    // cells end on every third one) and the floats either side of it, and far
    // out; at 0 it is 0. Quiet material lives near zero, where that scale says
    // little: so at every eighth of a table step (two dozen points inside
    // every cell of a fitted curve, every piece of the table models) the
    // distance also stays within 1e-6 of the model's value there plus 2e-7 of
    // the input times the model's steepest slope (the model's own rounding
    // where it crosses zero). Where the model is computed exactly, so is the
    // quick form. Magnetic Tape is measured against the Langevin function
    // itself: near zero the model's single-precision formula is far from it.
    struct Case
    {
        // exact demands bit equality with the model. againstLangevin measures the distance from
        // the Langevin reference instead of from the model.
        int algorithm;
        int model;
        bool exact;
        bool againstLangevin = false;
    };
    // One case per model of every algorithm: 4 + 2 + 6 + 3 + 3 + 3 = 21, and the static_assert
    // keeps that count pinned.
    const Case cases[] = {
        {0, 0, false}, {0, 1, true},  {0, 2, true},  {0, 3, true},  {1, 0, false, true}, {1, 1, false},
        {2, 0, false}, {2, 1, false}, {2, 2, false}, {2, 3, false}, {2, 4, false},       {2, 5, false},
        {3, 0, true},  {3, 1, false}, {3, 2, false}, {4, 0, false}, {4, 1, false},       {4, 2, false},
        {5, 0, true},  {5, 1, false}, {5, 2, true},
    };
    static_assert(std::size(cases) == 21);

    // The Langevin function of 3x, coth(3x) - 1/(3x), well beyond single
    // precision: in long double, and by its series next to zero.
    const auto langevinOf3x = [](float x)
    {
        // Below 1e-3 the series z/3 − z³/45 + 2z⁵/945 is used, because coth(z) and 1/z nearly
        // cancel there.
        const long double z = 3.0L * static_cast<long double>(x);
        if (std::abs(z) < 1.0e-3L)
            return static_cast<double>(z / 3.0L - z * z * z / 45.0L + 2.0L * std::pow(z, 5.0L) / 945.0L);
        return static_cast<double>(1.0L / std::tanh(z) - 1.0L / z);
    };

    // A 1e-4 grid from -13 to 13, which reaches past both table ends.
    std::vector<float> inputs;
    for (int i = -130000; i <= 130000; ++i)
        inputs.push_back(static_cast<float>(i) * 0.0001f);
    std::vector<float> nodes{-12.0f, 12.0f};
    // The points offset by half a step from the table's grid lines, plus the two ends, each tested
    // with the float on either side.
    for (int i = 0; i <= grelvane::AntiderivativeTable::numEntries; ++i)
        nodes.push_back(-12.0f + (static_cast<float>(i) - 0.5f) * grelvane::AntiderivativeTable::step);
    for (const float node : nodes)
        inputs.insert(inputs.end(), {std::nextafter(node, -100.0f), node, std::nextafter(node, 100.0f)});
    // Far inputs of both signs, up to infinity, plus a NaN.
    for (const float far : {20.0f, 1000.0f, 3.0e7f, std::numeric_limits<float>::infinity()})
        inputs.insert(inputs.end(), {far, -far});
    inputs.push_back(std::numeric_limits<float>::quiet_NaN());
    std::vector<float> dense;
    // Eighths of a table step across ±4104 steps.
    const double eighth = grelvane::AntiderivativeTable::step / 8.0;
    for (int i = -8 * 4104; i <= 8 * 4104; ++i)
        dense.push_back(static_cast<float>(i * eighth));

    for (const auto& tc : cases)
    {
        const auto name = std::string(grelvane::getAlgorithmName(tc.algorithm)) + " / " +
                          grelvane::getModelName(tc.algorithm, tc.model);
        SCOPED_TRACE(name);
        const auto& midpoint = grelvane::getAntiderivativeTable(tc.algorithm, tc.model).getMidpointShaper();
        const auto model = [&](float x) { return grelvane::evaluateModel(tc.algorithm, tc.model, x); };

        // scale is the largest |model| on a 1e-4 grid over -12..12. steepest is the largest
        // forward-difference slope on the same grid.
        double scale = 0.0;
        double steepest = 0.0;
        for (int i = -120000; i <= 120000; ++i)
        {
            const auto x = static_cast<float>(i) * 0.0001f;
            scale = std::max(scale, std::abs(static_cast<double>(model(x))));
            steepest =
                std::max(steepest, std::abs(static_cast<double>(model(x + 0.0001f)) - model(x)) / 0.0001);
        }

        double worst = 0.0;
        float worstAt = 0.0f;
        for (const float x : inputs)
        {
            const float quick = midpoint.evaluate(x);
            const float exact = model(x);
            if (tc.exact)
            {
                // Comparing bits also separates -0 from +0 and requires the same NaN bits.
                ASSERT_EQ(std::bit_cast<std::uint32_t>(quick), std::bit_cast<std::uint32_t>(exact))
                    << "at " << x;
            }
            // Infinite or NaN results must agree in NaN-ness, and infinities must be equal; the
            // distance is skipped for them.
            if (!std::isfinite(exact) || !std::isfinite(quick))
            {
                ASSERT_EQ(std::isnan(quick), std::isnan(exact)) << "at " << x;
                ASSERT_TRUE(std::isnan(exact) || quick == exact) << "at " << x;
                continue;
            }
            // The Langevin reference is only defined for finite x; otherwise the model's own value
            // is used.
            const double reference =
                tc.againstLangevin && std::isfinite(x) ? langevinOf3x(x) : static_cast<double>(exact);
            const double distance = std::abs(static_cast<double>(quick) - reference) / scale;
            if (distance > worst)
            {
                worst = distance;
                worstAt = x;
            }
        }
        EXPECT_LE(worst, 1.0e-6) << "at " << worstAt;
        // Records the worst distance in the test's output properties, so it can be read without a
        // failure.
        testing::Test::RecordProperty("worst " + name, (testing::Message() << worst).GetString());

        double worstLocal = 0.0;
        for (const float x : dense)
        {
            const double reference = tc.againstLangevin ? langevinOf3x(x) : static_cast<double>(model(x));
            // For example, at x = 0.001 with a reference of 0.0005 and steepest = 1, the bound is
            // 5e-10 + 2e-10 = 7e-10.
            const double bound = 1.0e-6 * std::abs(reference) + 2.0e-7 * std::abs(x) * steepest;
            const double distance = std::abs(static_cast<double>(midpoint.evaluate(x)) - reference);
            if (distance > bound)
                ADD_FAILURE() << "at " << x << ": " << distance << " from the model, more than " << bound;
            // A zero distance is skipped because the bound can be 0 at x = 0, which would give
            // 0/0.
            if (distance > 0.0)
                worstLocal = std::max(worstLocal, distance / bound);
            // HasFailure covers the whole test, so after any failure, including one in an earlier
            // case, this loop stops at its next point.
            if (HasFailure())
                break;
        }
        testing::Test::RecordProperty("worst near " + name, (testing::Message() << worstLocal).GetString());

        // Silence stays silent: like every model, the quick form gives 0 at 0.
        EXPECT_EQ(midpoint.evaluate(0.0f), 0.0f);
        // EXPECT_EQ treats -0 as equal to 0, so a signed zero result also passes.
        EXPECT_EQ(midpoint.evaluate(-0.0f), 0.0f);
    }
}

TEST(BandCrossover, SameSamplesAsTheFrameworksCrossovers)
{
    // The band from the framework's pair of Linkwitz-Riley filters, high
    // output of the low edge into the low output of the high edge, sample for
    // sample, at rates and edges from the lowest to next to Nyquist.
    struct Case
    {
        double rate;
        float low, high;
    };
    // The edges reach the extremes the band rule allows: 0.45 and 0.475 of the rate at 96 and 8
    // kHz, and 0.475 of 768 kHz.
    const Case cases[] = {
        {44100.0, 20.0f, 20000.0f}, {48000.0, 300.0f, 3000.0f},   {96000.0, 43200.0f, 45600.0f},
        {192000.0, 20.0f, 21.0f},   {768000.0, 20.0f, 364800.0f}, {8000.0, 3600.0f, 3800.0f},
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE(testing::Message() << tc.rate << " " << tc.low << " " << tc.high);
        const juce::dsp::ProcessSpec spec{tc.rate, 64, 2};
        juce::dsp::LinkwitzRileyFilter<float> lowEdge, highEdge;
        for (auto* f : {&lowEdge, &highEdge})
            f->prepare(spec);
        lowEdge.setCutoffFrequency(tc.low);
        highEdge.setCutoffFrequency(tc.high);

        BandCrossover crossover;
        crossover.setEdges(tc.rate, tc.low, tc.high);
        // Each channel keeps its own state, taken from the crossover and passed back in on every
        // sample.
        std::array<BandCrossover::ChannelState, 2> state{crossover.getChannelState(0),
                                                         crossover.getChannelState(1)};

        const auto input = grelvane::test::makeTestSignal(2, 4096, tc.rate);
        for (int n = 0; n < input.getNumSamples(); ++n)
            for (int c = 0; c < 2; ++c)
            {
                float unused = 0.0f, above = 0.0f, band = 0.0f;
                lowEdge.processSample(c, input.getSample(c, n), unused, above);
                highEdge.processSample(c, above, band, unused);
                ASSERT_EQ(crossover.processSample(state[static_cast<size_t>(c)], input.getSample(c, n)), band)
                    << "channel " << c << " n " << n;
            }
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

            // The integral is measured from -12, so it is exactly 0 there. The stored end curves
            // must equal the model at ±12 bit for bit.
            EXPECT_EQ(table.lookup(-12.0f), 0.0);
            EXPECT_EQ(table.getCurveAtLowEnd(), f(-12.0f));
            EXPECT_EQ(table.getCurveAtHighEnd(), f(12.0f));

            // Over a few table steps the difference quotient is the model near the midpoint.
            for (const float x : {-3.1f, -0.55f, 0.27f, 1.3f, 4.2f})
            {
                // A central difference over four table steps. It must come within 2% of (1 + |f|)
                // of the model.
                const float h = 2.0f * grelvane::AntiderivativeTable::step;
                const double quotient = (table.lookup(x + h) - table.lookup(x - h)) / (2.0 * h);
                EXPECT_NEAR(quotient, f(x), 0.02f * (1.0f + std::abs(f(x)))) << "x " << x;
            }

            // Beyond the ends, a straight line with the end value as slope,
            // from the integral at the end.
            const double high = table.lookup(12.0f);
            EXPECT_EQ(high, table.getIntegralAtHighEnd());
            // 15 lies 3 beyond 12, so the integral grows by three times the end value.
            EXPECT_DOUBLE_EQ(table.lookup(15.0f), high + 3.0 * table.getCurveAtHighEnd());
            // -14 lies 2 below -12, where the integral is 0, giving -2 times the low end value.
            EXPECT_DOUBLE_EQ(table.lookup(-14.0f), -2.0 * table.getCurveAtLowEnd());
            // A step wholly beyond the end lies on a straight line, so its quotient is that line's
            // slope, the end value.
            const float y = table.shapeStep(13.0f, table.lookup(13.0f), 14.0f, table.lookup(14.0f));
            EXPECT_NEAR(y, table.getCurveAtHighEnd(), 1.0e-6f * (1.0f + std::abs(y)));

            // Just inside the ends the cubics of the end steps run on as the lines do.
            const float belowHigh = std::nextafter(12.0f, 0.0f);
            const float aboveLow = std::nextafter(-12.0f, 0.0f);
            // The last float inside each end must already lie on the same line, to within 1e-10.
            EXPECT_NEAR(table.lookup(belowHigh), high - (12.0 - belowHigh) * table.getCurveAtHighEnd(),
                        1.0e-10);
            EXPECT_NEAR(table.lookup(aboveLow), (aboveLow + 12.0) * table.getCurveAtLowEnd(), 1.0e-10);
        }
}

TEST(AntiderivativeTable, EachStepHoldsNoMoreKinksThanItCanFollow)
{
    // A step follows at most a few kinks of its model exactly; the models
    // that kink most come nowhere near that.
    for (int algorithm = 0; algorithm < grelvane::numAlgorithms; ++algorithm)
        for (int model = 0; model < grelvane::getNumModels(algorithm); ++model)
        {
            SCOPED_TRACE(testing::Message() << "algorithm " << algorithm << " model " << model);
            // Counts kinks per table step, keyed by floor((at + 12) / step). For example, a kink
            // at -12 + 2.5 steps falls in step 2.
            std::map<long, int> perStep;
            for (const auto& kink : grelvane::findModelKinks(algorithm, model))
            {
                // Every kink must lie strictly inside the table range, so each step index is
                // valid.
                ASSERT_GT(kink.at, -12.0);
                ASSERT_LT(kink.at, 12.0);
                ++perStep[static_cast<long>(
                    std::floor((kink.at + 12.0) / grelvane::AntiderivativeTable::step))];
            }
            for (const auto& [step, count] : perStep)
                EXPECT_LE(count, grelvane::AntiderivativeTable::maxKinksPerStep) << "step " << step;
        }
}

TEST(AntiderivativeTable, NanInputStaysInsideTheTable)
{
    const auto& table = grelvane::getAntiderivativeTable(0, 1);
    // A NaN input is expected to give a NaN integral.
    EXPECT_TRUE(std::isnan(table.lookup(std::numeric_limits<float>::quiet_NaN())));
}

TEST(TapeEqBank, RateFallbackAndState)
{
    // The first 256 samples of the response to a unit impulse, from a freshly designed bank.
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
    // A real rate change must change the response, so the fallback cases above are not trivially
    // equal.
    EXPECT_NE(impulseResponse(96000.0), impulseResponse(48000.0));

    // The high-pass section removes DC; a redesign clears the state.
    TapeEqBank bank;
    bank.updateCoefficients(48000.0);
    double last = 0.0;
    // Two seconds of constant input; the high-pass section must bring the output within 1e-3 of
    // zero.
    for (int n = 0; n < 48000 * 2; ++n)
        last = bank.processSample(1.0);
    EXPECT_NEAR(last, 0.0, 1.0e-3);
    bank.updateCoefficients(48000.0);
    // Zero input must give exactly zero, which it can only do if the redesign cleared the states
    // that held the DC response.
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
    // The gain at 96 and 192 kHz must stay within 0.01 of the gain at 48 kHz, and that gain within
    // 0.1 of unity.
    EXPECT_NEAR(gainAt(96000.0, 1000.0), at48, 0.01);
    EXPECT_NEAR(gainAt(192000.0, 1000.0), at48, 0.01);
    EXPECT_NEAR(at48, 1.0, 0.1);
}
