#include "engine/DistortionEngine.h"
#include "EngineTestSignals.h"
#include "engine/WaveshaperModels.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>

using grelvane::test::allFinite;
using grelvane::test::makeTestSignal;

namespace
{
void processInPieces(DistortionEngine& engine, juce::AudioBuffer<float>& buffer, int pieceSize)
{
    for (int start = 0; start < buffer.getNumSamples(); start += pieceSize)
    {
        const int length = std::min(pieceSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> piece(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       length);
        engine.process(piece);
    }
}

float rms(const juce::AudioBuffer<float>& buffer, int fromSample)
{
    double sum = 0.0;
    int count = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = fromSample; n < buffer.getNumSamples(); ++n, ++count)
            sum += static_cast<double>(buffer.getSample(c, n)) * buffer.getSample(c, n);
    return static_cast<float>(std::sqrt(sum / count));
}
} // namespace

TEST(DistortionEngine, SettersClampAndStore)
{
    struct Case
    {
        void (DistortionEngine::*set)(float);
        float (DistortionEngine::*get)() const;
        float value;
        float stored;
    };
    const Case cases[] = {
        {&DistortionEngine::setLowCut, &DistortionEngine::getLowCut, 10.0f, 20.0f},
        {&DistortionEngine::setLowCut, &DistortionEngine::getLowCut, 5000.0f, 2000.0f},
        {&DistortionEngine::setLowCut, &DistortionEngine::getLowCut, 150.0f, 150.0f},
        {&DistortionEngine::setHighCut, &DistortionEngine::getHighCut, 500.0f, 1000.0f},
        {&DistortionEngine::setHighCut, &DistortionEngine::getHighCut, 30000.0f, 20000.0f},
        {&DistortionEngine::setHighCut, &DistortionEngine::getHighCut, 8000.0f, 8000.0f},
        {&DistortionEngine::setTone, &DistortionEngine::getTone, 150.0f, 100.0f},
        {&DistortionEngine::setTone, &DistortionEngine::getTone, -150.0f, -100.0f},
        {&DistortionEngine::setTone, &DistortionEngine::getTone, -30.0f, -30.0f},
        {&DistortionEngine::setFocus, &DistortionEngine::getFocus, -5.0f, 0.0f},
        {&DistortionEngine::setFocus, &DistortionEngine::getFocus, 140.0f, 100.0f},
    };

    for (const auto& tc : cases)
    {
        DistortionEngine engine;
        (engine.*tc.set)(tc.value);
        EXPECT_EQ((engine.*tc.get)(), tc.stored) << tc.value;
    }
}

TEST(DistortionEngine, ModuleSettersConvertAndClamp)
{
    DistortionEngine engine;
    struct Gain
    {
        float dB;
        float gain;
    };
    for (const auto& tc : {Gain{-100.0f, 0.0f}, Gain{-120.0f, 0.0f}, Gain{0.0f, 1.0f},
                           Gain{24.0f, 15.848932f}, Gain{-6.0f, 0.5011872f}})
    {
        engine.setModuleDrive(2, tc.dB);
        engine.setModuleOutput(4, tc.dB);
        EXPECT_FLOAT_EQ(engine.getModuleDrive(2), tc.gain) << tc.dB;
        EXPECT_FLOAT_EQ(engine.getModuleOutput(4), tc.gain) << tc.dB;
    }
    EXPECT_EQ(engine.getModuleDrive(0), 1.0f); // other modules untouched

    engine.setModuleMix(5, 0.5f);
    EXPECT_EQ(engine.getModuleMix(5), 0.5f);

    engine.setModuleModel(0, 7);
    engine.setModuleModel(3, -4);
    engine.setModuleModel(2, 5);
    EXPECT_EQ(engine.getModuleModel(0), 3);
    EXPECT_EQ(engine.getModuleModel(3), 0);
    EXPECT_EQ(engine.getModuleModel(2), 5);
}

TEST(DistortionEngine, BandRuleUsesTheModuleRate)
{
    struct Case
    {
        double hostRate; // 0: not prepared (44100 applies)
        int choice;
        float low;
        float high;
        float expectedLow;
        float expectedHigh;
    };
    const Case cases[] = {
        {48000.0, 1, 10.0f, 30000.0f, 20.0f, 30000.0f},
        {48000.0, 1, 50000.0f, 100.0f, 43200.0f, 45360.0f},
        {48000.0, 1, 1000.0f, 1020.0f, 1000.0f, 1050.0f},
        {44100.0, 0, 20000.0f, 20000.0f, 19845.0f, 20837.25f},
        {0.0, 2, 20000.0f, 20000.0f, 19845.0f, 20837.25f},
        {48000.0, 2, 30000.0f, 60000.0f, 30000.0f, 60000.0f},
    };

    for (const auto& tc : cases)
    {
        DistortionEngine engine;
        engine.setOversampling(tc.choice);
        if (tc.hostRate > 0.0)
            engine.prepare(tc.hostRate, 256, 2);
        engine.setModuleBand(1, tc.low, tc.high);
        const auto [low, high] = engine.getModuleBand(1);
        EXPECT_FLOAT_EQ(low, tc.expectedLow) << tc.low << " " << tc.high;
        EXPECT_FLOAT_EQ(high, tc.expectedHigh) << tc.low << " " << tc.high;
    }
}

TEST(DistortionEngine, OversamplingChoiceFactorLatencyAndCallback)
{
    struct Case
    {
        int choice;
        int factor;
    };
    const Case cases[] = {{0, 1}, {-3, 1}, {1, 2}, {2, 4}, {7, 4}};

    // The reported latency is the oversamplers' own, rounded.
    const auto oversamplerLatency = [](int stages)
    {
        juce::dsp::Oversampling<float> oversampler(2, static_cast<std::size_t>(stages),
                                                   juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                   true, false);
        return juce::roundToInt(oversampler.getLatencyInSamples());
    };
    const int latencyOf[] = {0, 0, oversamplerLatency(1), 0, oversamplerLatency(2)};
    ASSERT_GT(latencyOf[2], 0);
    ASSERT_GT(latencyOf[4], latencyOf[2]);

    for (const auto& tc : cases)
    {
        SCOPED_TRACE(testing::Message() << "choice " << tc.choice);
        DistortionEngine engine;
        int calls = 0;
        engine.onLatencyChanged = [&calls] { ++calls; };

        EXPECT_EQ(engine.getOversamplingFactor(), 2); // the default
        engine.setOversampling(tc.choice);            // before prepare: stored only
        EXPECT_EQ(engine.getOversamplingFactor(), tc.factor);
        EXPECT_EQ(engine.getLatencySamples(), 0);
        EXPECT_EQ(calls, 0);

        engine.prepare(44100.0, 256, 2);
        EXPECT_EQ(engine.getLatencySamples(), latencyOf[tc.factor]);
        EXPECT_EQ(calls, 0);

        engine.setOversampling(tc.choice); // the same factor: nothing
        EXPECT_EQ(calls, 0);

        const int otherFactor = tc.factor == 4 ? 1 : 4;
        engine.setOversampling(otherFactor == 1 ? 0 : 2);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(engine.getLatencySamples(), latencyOf[otherFactor]);
    }
}

TEST(DistortionEngine, ReportedLatencyIsTheDelayOfThePath)
{
    // The phase of a low tone after the path, against the path without
    // oversampling, gives the oversampler's delay.
    constexpr double rate = 96000.0;
    constexpr int period = 256; // 375 Hz
    const auto phaseAfter = [&](int choice)
    {
        DistortionEngine engine;
        engine.setOversampling(choice);
        engine.prepare(rate, 512, 1);
        juce::AudioBuffer<float> buffer(1, period * 48);
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample(
                0, n,
                0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * n / period)));
        engine.process(buffer);

        std::complex<double> bin;
        for (int n = period * 32; n < buffer.getNumSamples(); ++n)
            bin += static_cast<double>(buffer.getSample(0, n)) *
                   std::polar(1.0, -2.0 * juce::MathConstants<double>::pi * n / period);
        return std::arg(bin);
    };

    const double reference = phaseAfter(0);
    for (const int choice : {0, 1, 2})
    {
        DistortionEngine engine;
        engine.setOversampling(choice);
        engine.prepare(rate, 512, 1);
        const double delay =
            std::remainder(reference - phaseAfter(choice), 2.0 * juce::MathConstants<double>::pi) * period /
            (2.0 * juce::MathConstants<double>::pi);
        EXPECT_NEAR(engine.getLatencySamples(), delay, 0.5) << "choice " << choice;
    }
}

TEST(DistortionEngine, DcBlockerPole)
{
    EXPECT_EQ(DistortionEngine().getDcCoefficient(), 0.9995f);

    struct Case
    {
        double rate;
        float pole;
    };
    for (const auto& tc : {Case{44100.0, 0.99857524f}, Case{48000.0, 0.998691f}, Case{96000.0, 0.99934550f}})
    {
        DistortionEngine engine;
        engine.prepare(tc.rate, 64, 2);
        EXPECT_FLOAT_EQ(engine.getDcCoefficient(), tc.pole) << tc.rate;
        EXPECT_EQ(engine.getDcCoefficient(), static_cast<float>(1.0 - 62.83185307179586 / tc.rate));
    }
}

TEST(DistortionEngine, EveryModuleRunsOnEveryBlock)
{
    // With every mix at 0 a module's output gain alone shows that it ran; with
    // its mix at 1 its distortion shows.
    for (const int choice : {0, 1, 2})
    {
        const auto render = [choice](int module, bool distort)
        {
            DistortionEngine engine;
            engine.setOversampling(choice);
            engine.prepare(48000.0, 256, 2);
            if (module >= 0)
            {
                if (distort)
                {
                    engine.setModuleMix(module, 1.0f);
                    engine.setModuleDrive(module, 12.0f);
                }
                else
                {
                    engine.setModuleOutput(module, -6.0f);
                }
            }
            auto buffer = makeTestSignal(2, 4096, 48000.0);
            processInPieces(engine, buffer, 256);
            return buffer;
        };

        const auto reference = render(-1, false);
        const float referenceLevel = rms(reference, 2048);

        for (int module = 0; module < DistortionEngine::numModules; ++module)
        {
            SCOPED_TRACE(testing::Message() << "choice " << choice << " module " << module);
            const auto quieter = render(module, false);
            EXPECT_NEAR(rms(quieter, 2048) / referenceLevel, 0.5011872f, 0.002f);

            auto distorted = render(module, true);
            ASSERT_TRUE(allFinite(distorted));
            distorted.addFrom(0, 0, reference, 0, 0, reference.getNumSamples(), -1.0f);
            distorted.addFrom(1, 0, reference, 1, 0, reference.getNumSamples(), -1.0f);
            EXPECT_GT(rms(distorted, 2048), 0.01f * referenceLevel);
        }
    }
}

TEST(DistortionEngine, NeutralShelvesAndMixZeroLeaveOnlyTheFilters)
{
    // Tone and focus at 0 give unit shelves: the path is the two cut filters,
    // the oversampler round trip and the DC blocker, whatever the modules' models and drives.
    const auto render = [](bool busyModules)
    {
        DistortionEngine engine;
        engine.setOversampling(0);
        engine.prepare(44100.0, 512, 2);
        if (busyModules)
            for (int m = 0; m < DistortionEngine::numModules; ++m)
            {
                engine.setModuleDrive(m, 24.0f);
                engine.setModuleModel(m, m % 3);
                engine.setModuleBand(m, 300.0f, 3000.0f);
            }
        auto buffer = makeTestSignal(2, 2048, 44100.0);
        engine.process(buffer);
        return buffer;
    };

    const auto quiet = render(false);
    const auto busy = render(true);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < quiet.getNumSamples(); ++n)
            ASSERT_EQ(busy.getSample(c, n), quiet.getSample(c, n));
}

TEST(DistortionEngine, FiltersAroundTheModulesFollowTheirDesigns)
{
    // Without oversampling and with every mix at 0 the modules pass their
    // input, so the engine must equal the framework's filters set up by hand:
    // cuts, focus shelf, tone shelves and the DC blocker, including settings
    // changed while running.
    struct Settings
    {
        float lowCut, highCut, tone, focus;
    };
    struct Case
    {
        double rate;
        Settings first, second;
    };
    const Case cases[] = {
        {44100.0, {20.0f, 20000.0f, 0.0f, 0.0f}, {150.0f, 9000.0f, 60.0f, 100.0f}},
        {48000.0, {400.0f, 3000.0f, -100.0f, 35.0f}, {2000.0f, 1000.0f, 100.0f, 0.0f}},
        {96000.0, {35.0f, 16000.0f, 25.0f, 80.0f}, {35.0f, 16000.0f, -40.0f, 10.0f}},
    };

    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    for (const auto& tc : cases)
    {
        SCOPED_TRACE(testing::Message() << tc.rate);
        constexpr int block = 256;
        const juce::dsp::ProcessSpec spec{tc.rate, block, 1};

        DistortionEngine engine;
        engine.setOversampling(0);
        engine.prepare(tc.rate, block, 1);

        juce::dsp::StateVariableTPTFilter<float> lowCut, highCut;
        juce::dsp::IIR::Filter<float> focus, toneLow, toneHigh;
        for (auto* f : {&lowCut, &highCut})
            f->prepare(spec);
        for (auto* f : {&focus, &toneLow, &toneHigh})
            f->prepare(spec);
        lowCut.setType(juce::dsp::StateVariableTPTFilterType::highpass);
        highCut.setType(juce::dsp::StateVariableTPTFilterType::lowpass);
        const float pole = static_cast<float>(1.0 - 62.83185307179586 / tc.rate);
        float x1 = 0.0f, y1 = 0.0f;

        const auto apply = [&](const Settings& s)
        {
            engine.setLowCut(s.lowCut);
            engine.setHighCut(s.highCut);
            engine.setTone(s.tone);
            engine.setFocus(s.focus);
            lowCut.setCutoffFrequency(s.lowCut);
            highCut.setCutoffFrequency(s.highCut);
            const float focusDb = s.focus / 100.0f * 6.0f;
            const float toneDb = s.tone / 100.0f * 6.0f;
            const auto gain = [](float dB) { return juce::Decibels::decibelsToGain(dB); };
            *focus.coefficients = *Coefficients::makeHighShelf(tc.rate, 2000.0f, 0.707f, gain(focusDb));
            *toneLow.coefficients = *Coefficients::makeLowShelf(tc.rate, 700.0f, 0.707f, gain(-toneDb));
            *toneHigh.coefficients = *Coefficients::makeHighShelf(tc.rate, 700.0f, 0.707f, gain(toneDb));
        };

        const auto input = makeTestSignal(1, block * 16, tc.rate);
        auto output = input;
        auto expected = input;
        for (int start = 0; start < input.getNumSamples(); start += block)
        {
            if (start == 0 || start == block * 8)
                apply(start == 0 ? tc.first : tc.second);

            juce::AudioBuffer<float> piece(output.getArrayOfWritePointers(), 1, start, block);
            engine.process(piece);

            juce::dsp::AudioBlock<float> reference(expected.getArrayOfWritePointers(), 1,
                                                   static_cast<size_t>(start), block);
            const juce::dsp::ProcessContextReplacing<float> context(reference);
            for (auto* f : {&lowCut, &highCut})
                f->process(context);
            for (auto* f : {&focus, &toneLow, &toneHigh})
                f->process(context);
            float* samples = reference.getChannelPointer(0);
            for (int n = 0; n < block; ++n)
            {
                const float y = pole * y1 + (samples[n] - x1);
                x1 = samples[n];
                y1 = y;
                samples[n] = y;
            }
        }

        for (int n = 0; n < input.getNumSamples(); ++n)
            ASSERT_EQ(output.getSample(0, n), expected.getSample(0, n)) << "n " << n;
    }
}

TEST(DistortionEngine, LongBlocksAreProcessedInPreparedPieces)
{
    // A host block larger than announced gives the same result as the same
    // audio in pieces of the announced size.
    for (const int choice : {0, 1, 2})
    {
        const auto render = [choice](int pieceSize)
        {
            DistortionEngine engine;
            engine.setOversampling(choice);
            engine.prepare(48000.0, 128, 2);
            for (int m = 0; m < DistortionEngine::numModules; ++m)
            {
                engine.setModuleMix(m, 1.0f);
                engine.setModuleDrive(m, 12.0f);
            }
            auto buffer = makeTestSignal(2, 128 * 7 + 5, 48000.0);
            processInPieces(engine, buffer, pieceSize);
            return buffer;
        };

        const auto inPieces = render(128);
        const auto whole = render(128 * 7 + 5);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < whole.getNumSamples(); ++n)
                ASSERT_EQ(whole.getSample(c, n), inPieces.getSample(c, n))
                    << "choice " << choice << " n " << n;
    }
}

TEST(DistortionEngine, AnnouncedBlockSizeOfZeroStillProcesses)
{
    DistortionEngine engine;
    engine.prepare(48000.0, 0, 2);
    engine.setModuleMix(0, 1.0f);
    auto buffer = makeTestSignal(2, 64, 48000.0);
    const auto input = buffer;
    engine.process(buffer);
    EXPECT_TRUE(allFinite(buffer));
    EXPECT_NE(buffer.getSample(0, 63), input.getSample(0, 63));
}

TEST(DistortionEngine, ChangesApplyAtTheNextBlock)
{
    DistortionEngine engine;
    engine.setOversampling(1);
    engine.prepare(48000.0, 64, 2);
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();

    engine.setModuleDrive(1, 12.0f);
    engine.setModuleBand(1, 200.0f, 5000.0f);
    engine.setModuleModel(1, 1);
    const auto& module = engine.getModule(1);
    EXPECT_EQ(module.getDrive().getTargetValue(), 1.0f);
    EXPECT_EQ(module.getModel(), 0);

    engine.process(buffer);
    EXPECT_EQ(module.getDrive().getTargetValue(), engine.getModuleDrive(1));
    EXPECT_TRUE(module.getDrive().isSmoothing());
    EXPECT_EQ(module.getBandLow(), 200.0f);
    EXPECT_EQ(module.getBandHigh(), 5000.0f);
    EXPECT_EQ(module.getModel(), 1);
    EXPECT_EQ(module.getSampleRate(), 96000.0);

    // A factor change re-prepares the modules at the new rate: the smoothers
    // land on their targets.
    engine.setOversampling(2);
    engine.process(buffer);
    EXPECT_EQ(module.getSampleRate(), 192000.0);
    EXPECT_FALSE(module.getDrive().isSmoothing());
    EXPECT_EQ(module.getDrive().getCurrentValue(), engine.getModuleDrive(1));
}

TEST(DistortionEngine, AModelChangeWhilePlayingSoundsAsIfTheModuleHadBeenBuiltWithIt)
{
    // The module's mix is 0 until the change, so its output does not depend on
    // the model yet while its shaper runs on; with the change the mix rises.
    // From then on it must sound as if it had had the new model all along: the
    // last driven sample carries over, judged by the new curve.
    struct Case
    {
        int module, from, to;
    };
    const Case cases[] = {{0, 3, 1}, {0, 1, 3}, {5, 2, 0}};

    for (const auto& tc : cases)
    {
        const auto render = [&tc](int firstModel)
        {
            DistortionEngine engine;
            engine.setModuleModel(tc.module, firstModel);
            engine.setModuleDrive(tc.module, 12.0f);
            engine.prepare(48000.0, 256, 2);
            auto buffer = makeTestSignal(2, 256 * 8, 48000.0);
            juce::AudioBuffer<float> first(buffer.getArrayOfWritePointers(), 2, 0, 256 * 4);
            juce::AudioBuffer<float> second(buffer.getArrayOfWritePointers(), 2, 256 * 4, 256 * 4);
            processInPieces(engine, first, 256);
            engine.setModuleModel(tc.module, tc.to);
            engine.setModuleMix(tc.module, 1.0f);
            processInPieces(engine, second, 256);
            return buffer;
        };

        const auto changed = render(tc.from);
        const auto builtWithIt = render(tc.to);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < changed.getNumSamples(); ++n)
                ASSERT_EQ(changed.getSample(c, n), builtWithIt.getSample(c, n))
                    << "module " << tc.module << " from " << tc.from << " to " << tc.to << " channel " << c
                    << " n " << n;
    }
}

TEST(DistortionEngine, ChangeUndoneBetweenBlocksStillRestartsTheRamp)
{
    DistortionEngine engine;
    engine.setOversampling(0);
    engine.prepare(48000.0, 480, 1);
    juce::AudioBuffer<float> buffer(1, 480);
    buffer.clear();

    engine.setModuleMix(0, 1.0f);
    engine.process(buffer); // 480 of the 960 ramp steps
    const float halfway = engine.getModule(0).getMix().getCurrentValue();
    EXPECT_NEAR(halfway, 0.5f, 1.0e-5f);

    engine.setModuleMix(0, 0.2f);
    engine.setModuleMix(0, 1.0f);
    engine.process(buffer); // a fresh 960-step ramp from the halfway value
    EXPECT_NEAR(engine.getModule(0).getMix().getCurrentValue(), halfway + 0.5f * (1.0f - halfway), 1.0e-5f);

    // A factor switched and switched back still re-prepares the modules, which
    // lets the unfinished ramp land on 1; a change made in the same block window
    // then ramps from there.
    engine.setModuleMix(0, 0.0f);
    engine.setOversampling(2);
    engine.setOversampling(0);
    buffer.setSize(1, 16, false, false, true);
    engine.process(buffer);
    EXPECT_NEAR(engine.getModule(0).getMix().getCurrentValue(), 1.0f - 16.0f / 960.0f, 1.0e-6f);
}

TEST(DistortionEngine, LowHostRatesKeepEveryCutoffBelowNyquist)
{
    // At 32 kHz the high cut's 20 kHz and band edges stored for a higher
    // factor lie above the Nyquist frequency; the filters must not get them.
    DistortionEngine engine;
    engine.setOversampling(2);
    engine.prepare(32000.0, 256, 2);
    engine.setModuleBand(3, 15000.0f, 20000.0f);
    EXPECT_EQ(engine.getModuleBand(3), std::make_pair(15000.0f, 20000.0f));

    auto buffer = makeTestSignal(2, 256, 32000.0);
    engine.process(buffer);
    engine.setOversampling(0);
    for (int block = 0; block < 8; ++block)
    {
        buffer = makeTestSignal(2, 256, 32000.0);
        engine.process(buffer);
        ASSERT_TRUE(allFinite(buffer));
        EXPECT_LT(buffer.getMagnitude(0, 256), 4.0f);
    }
}

TEST(DistortionEngine, BandEdgesDoNotDependOnTheOrderOfBandAndFactorChanges)
{
    // At 8 kHz a high edge of 6 kHz lies above what 1x allows but well
    // within 4x: whether the band or the factor arrives first, the edges in
    // use and the sound must be the same.
    constexpr double rate = 8000.0;
    const auto render = [](int order)
    {
        DistortionEngine engine;
        engine.setOversampling(0);
        if (order == 2)
            engine.setModuleBand(0, 300.0f, 6000.0f);
        engine.prepare(rate, 128, 1);
        engine.setModuleMix(0, 1.0f);
        engine.setModuleDrive(0, 18.0f);
        if (order == 0)
            engine.setModuleBand(0, 300.0f, 6000.0f);
        engine.setOversampling(2);
        if (order == 1)
            engine.setModuleBand(0, 300.0f, 6000.0f);
        EXPECT_EQ(engine.getModuleBand(0), std::make_pair(300.0f, 6000.0f)) << "order " << order;

        auto buffer = makeTestSignal(1, 128 * 40, rate, 0.5f);
        processInPieces(engine, buffer, 128);
        EXPECT_EQ(engine.getModule(0).getBandHigh(), 6000.0f) << "order " << order;
        return buffer;
    };

    const auto bandFirst = render(0);
    for (const int order : {1, 2})
    {
        const auto other = render(order);
        for (int n = 0; n < other.getNumSamples(); ++n)
            ASSERT_EQ(other.getSample(0, n), bandFirst.getSample(0, n)) << "order " << order << " n " << n;
    }
}

TEST(DistortionEngine, AnOversamplerComingBackIntoUseReplaysNothing)
{
    // Loud audio at 2x, then silence at 1x until the path has died down (to
    // the far end of the float range), then 2x again: the 2x oversampler must
    // not give back the audio it held.
    DistortionEngine engine;
    engine.setOversampling(1);
    engine.prepare(48000.0, 256, 2);
    for (int m = 0; m < DistortionEngine::numModules; ++m)
        engine.setModuleMix(m, 1.0f);

    auto loud = makeTestSignal(2, 256 * 20, 48000.0);
    processInPieces(engine, loud, 256);

    engine.setOversampling(0);
    juce::AudioBuffer<float> silence(2, 48000 * 3);
    silence.clear();
    processInPieces(engine, silence, 256);
    constexpr float silent = 1.0e-30f;
    ASSERT_LT(silence.getMagnitude(0, silence.getNumSamples() - 256, 256), silent)
        << "the path is not silent yet";

    engine.setOversampling(1);
    silence.clear();
    processInPieces(engine, silence, 256);
    EXPECT_LT(silence.getMagnitude(0, silence.getNumSamples()), silent);
}

TEST(DistortionEngine, ResetClearsTheStateAndKeepsTheSettings)
{
    for (const int choice : {0, 1, 2})
    {
        SCOPED_TRACE(testing::Message() << "choice " << choice);
        const auto configure = [choice](DistortionEngine& engine)
        {
            engine.setOversampling(choice);
            engine.prepare(44100.0, 200, 2);
            engine.setTone(30.0f);
            engine.setFocus(50.0f);
            for (int m = 0; m < DistortionEngine::numModules; ++m)
            {
                engine.setModuleMix(m, m % 2 == 0 ? 1.0f : 0.0f);
                engine.setModuleDrive(m, 9.0f);
                engine.setModuleModel(m, 1);
            }
        };

        // Silence leaves a fresh engine's state at 0 while its ramps finish.
        DistortionEngine fresh;
        configure(fresh);
        juce::AudioBuffer<float> silence(2, 200 * 6);
        silence.clear();
        processInPieces(fresh, silence, 200);
        auto expected = makeTestSignal(2, 200 * 10, 44100.0);
        auto output = expected;
        processInPieces(fresh, expected, 200);

        // A different past, then a reset: from there on the output is that
        // of an engine that has seen nothing, ramps finished.
        DistortionEngine engine;
        configure(engine);
        auto past = makeTestSignal(2, 200 * 7, 44100.0, 0.9f);
        past.applyGain(-1.0f);
        processInPieces(engine, past, 200);
        engine.reset();
        processInPieces(engine, output, 200);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_EQ(output.getSample(c, n), expected.getSample(c, n)) << "channel " << c << " n " << n;
        EXPECT_EQ(engine.getTone(), 30.0f);
    }
}

namespace
{
// Runs the input through an engine in blocks, the second of which holds a bad
// sample: that block's output holds no value that is not finite, and from the
// next block on the output is that of an engine reset at that point.
void expectCleanFromTheBlockAfterTheSecond(const std::function<void(DistortionEngine&)>& configure,
                                           const juce::AudioBuffer<float>& input, int block)
{
    DistortionEngine engine;
    DistortionEngine reference;
    configure(engine);
    configure(reference);
    auto output = input;
    auto expected = input;

    processInPieces(engine, output, block);
    juce::AudioBuffer<float> head(expected.getArrayOfWritePointers(), expected.getNumChannels(), 0,
                                  block * 2);
    processInPieces(reference, head, block);
    reference.reset();
    juce::AudioBuffer<float> tail(expected.getArrayOfWritePointers(), expected.getNumChannels(), block * 2,
                                  expected.getNumSamples() - block * 2);
    processInPieces(reference, tail, block);

    ASSERT_TRUE(allFinite(output));
    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int n = block * 2; n < output.getNumSamples(); ++n)
            ASSERT_EQ(output.getSample(c, n), expected.getSample(c, n)) << "channel " << c << " n " << n;
}
} // namespace

TEST(DistortionEngine, NonFiniteValuesDoNotOutliveTheirBlock)
{
    // One bad sample in the second block, in every module with every model
    // and at every factor.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 3.0e38f};
    constexpr int block = 128;

    for (const int choice : {0, 1, 2})
        for (int module = 0; module < DistortionEngine::numModules; ++module)
            for (int model = 0; model < grelvane::getNumModels(module); ++model)
                for (const float value : bad)
                {
                    SCOPED_TRACE(testing::Message() << "choice " << choice << " module " << module
                                                    << " model " << model << " value " << value);
                    auto input = makeTestSignal(2, block * 6, 48000.0, 0.5f);
                    input.setSample(choice % 2, block + 37, value);
                    ASSERT_NO_FATAL_FAILURE(expectCleanFromTheBlockAfterTheSecond(
                        [&](DistortionEngine& engine)
                        {
                            engine.setOversampling(choice);
                            engine.prepare(48000.0, block, 2);
                            engine.setModuleMix(module, 1.0f);
                            engine.setModuleDrive(module, 12.0f);
                            engine.setModuleModel(module, model);
                            // Another module idle, whose state never shows in the output.
                            engine.setModuleModel((module + 1) % DistortionEngine::numModules, 1);
                        },
                        input, block));
                }
}

TEST(DistortionEngine, NonFiniteValuesThatOnlyOneCheckSeesDoNotOutliveTheirBlock)
{
    // A sample far beyond full scale, all modules idle, taken beyond the float
    // range where only one of the two checks at the block's end can see it.
    // With +24 dB out on the last module it overflows after the last
    // crossover: an infinity of its sign, or, through the tone shelves, a NaN
    // in their state; only the block's output holds it. With +24 dB out on
    // the module before, the block's last sample overflows the last module's
    // crossover state while its band, and so the rest of its state and the
    // output, stay finite: only the crossover check sees it.
    struct Case
    {
        const char* what;
        int boostedModule;
        float tone;
        float value;
        int position; // in the second block
    };
    constexpr int block = 64;
    const Case cases[] = {
        {"output, +infinity", 5, 0.0f, 4.0e37f, 37},
        {"output, -infinity", 5, 0.0f, -4.0e37f, 37},
        {"output, NaN", 5, -100.0f, 2.5e37f, 37},
        {"crossover state, +infinity", 4, 0.0f, 2.75e37f, block - 1},
        {"crossover state, -infinity", 4, 0.0f, -2.75e37f, block - 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto input = makeTestSignal(1, block * 4, 48000.0, 0.5f);
        input.setSample(0, block + c.position, c.value);
        EXPECT_NO_FATAL_FAILURE(expectCleanFromTheBlockAfterTheSecond(
            [&](DistortionEngine& engine)
            {
                engine.setOversampling(0);
                engine.setTone(c.tone);
                engine.setModuleOutput(c.boostedModule, 24.0f);
                engine.prepare(48000.0, block, 1);
            },
            input, block));
    }
}

TEST(DistortionEngine, ChannelsBeyondThePreparedOnesAreLeftAlone)
{
    DistortionEngine engine;
    engine.prepare(48000.0, 256, 1);
    auto buffer = makeTestSignal(2, 256, 48000.0);
    const auto input = buffer;
    engine.process(buffer);
    for (int n = 0; n < 256; ++n)
        ASSERT_EQ(buffer.getSample(1, n), input.getSample(1, n));
}

TEST(DistortionEngine, ProcessAllocatesNothing)
{
    if (!grelvane::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is unavailable under sanitizers";

    DistortionEngine engine;
    engine.prepare(48000.0, 256, 2);
    auto buffer = makeTestSignal(2, 256 * 3 + 7, 48000.0); // longer than prepared

    const grelvane::test::ScopedAllocationCounter counter;
    for (int round = 0; round < 12; ++round)
    {
        engine.setOversampling(round % 3);
        engine.setLowCut(20.0f + 10.0f * round);
        engine.setHighCut(19000.0f - 100.0f * round);
        engine.setTone(-50.0f + 9.0f * round);
        engine.setFocus(8.0f * round);
        for (int m = 0; m < DistortionEngine::numModules; ++m)
        {
            engine.setModuleDrive(m, static_cast<float>(round));
            engine.setModuleMix(m, 0.08f * round);
            engine.setModuleOutput(m, -static_cast<float>(round));
            engine.setModuleBand(m, 100.0f + round, 9000.0f - round);
            engine.setModuleModel(m, round);
        }
        if (round % 4 == 3)
            engine.reset();
        if (round == 5)
            buffer.setSample(0, 100, std::numeric_limits<float>::quiet_NaN());
        engine.process(buffer);
    }
    EXPECT_EQ(counter.count(), 0u);
}
