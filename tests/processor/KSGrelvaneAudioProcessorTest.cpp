/*
 * Tests the audio processor: its identity and the bus layouts it accepts, parameter changes
 * reaching the engine only while it is prepared and with the right conversion, refusal of values
 * that are no finite number, latency reports delivered through the message thread, meters and
 * peak-hold decay, what the analyser receives, output that does not depend on block size, reset,
 * and processing without allocation. Each test builds its own processor and reads the engine
 * through its getters. Some tests swap the engine's onLatencyChanged for a wrapper, then put the
 * original back, to inject a change inside prepareToPlay or to reorder notices.
 */
#include "ProcessorTestSupport.h"

#include "processor/ParameterIDs.h"
#include "support/AllocationCounter.h"
#include "support/LogFilter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace grelvane;
using namespace grelvane::test;

namespace
{
// Counts only the notices that flag a latency change, and ignores parameter changes.
struct LatencyListener final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyChanges;
    }
    int latencyChanges = 0;
};

// One input bus and one output bus, the shape checkBusesLayoutSupported is asked about.
juce::AudioProcessor::BusesLayout makeLayout(const juce::AudioChannelSet& in,
                                             const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

// The engine holds drive and output levels as linear gain, so expectations convert plain dB values
// through this.
float gain(float dB)
{
    return juce::Decibels::decibelsToGain(dB);
}
} // namespace

TEST(Processor, DescribesItself)
{
    KSGrelvaneAudioProcessor p;
    EXPECT_EQ(p.getName(), "Grelvane");
    EXPECT_TRUE(p.hasEditor());
    EXPECT_FALSE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(0), "Default");
    EXPECT_EQ(p.getProgramName(1), "");
    // 42 parameters, two channels in and out, and a sample rate of 44100 before any prepare.
    EXPECT_EQ(p.getParameters().size(), 42);
    EXPECT_EQ(p.getTotalNumInputChannels(), 2);
    EXPECT_EQ(p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ(p.parameters.state.getType().toString(), "PARAMETERS");
    EXPECT_FALSE(p.prepared.load());
    EXPECT_EQ(p.currentSampleRate.load(), 44100.0);

    const std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditor());
    EXPECT_NE(editor, nullptr);
}

TEST(Processor, AcceptsMonoAndStereoOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        Set in, out;
        bool accepted;
    };
    // Only matching mono or stereo pairs are accepted; mixed, multichannel or disabled buses are
    // refused.
    const Case cases[] = {
        {"stereo", Set::stereo(), Set::stereo(), true},
        {"mono", Set::mono(), Set::mono(), true},
        {"mono in, stereo out", Set::mono(), Set::stereo(), false},
        {"stereo in, mono out", Set::stereo(), Set::mono(), false},
        {"5.1", Set::create5point1(), Set::create5point1(), false},
        {"quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false},
        {"disabled input", Set::disabled(), Set::stereo(), false},
        {"disabled output", Set::stereo(), Set::disabled(), false},
    };
    KSGrelvaneAudioProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ(p.checkBusesLayoutSupported(makeLayout(c.in, c.out)), c.accepted) << c.what;
}

TEST(Processor, ChangesReachTheEngineOnlyWhilePrepared)
{
    KSGrelvaneAudioProcessor p;
    setPlain(p, "m1drive", 12.0f);
    // Not yet prepared, so the engine keeps unity drive while the tree holds 12 dB.
    EXPECT_FLOAT_EQ(p.engine.getModuleDrive(0), 1.0f);

    p.prepareToPlay(48000.0, 256);
    EXPECT_TRUE(p.prepared.load());
    EXPECT_EQ(p.currentSampleRate.load(), 48000.0);
    EXPECT_FLOAT_EQ(p.engine.getModuleDrive(0), gain(12.0f));

    setPlain(p, "m1drive", 6.0f);
    EXPECT_FLOAT_EQ(p.engine.getModuleDrive(0), gain(6.0f));

    p.releaseResources();
    EXPECT_FALSE(p.prepared.load());
    // A change while released stays in the tree, and the engine keeps 6 dB until the next prepare
    // hands the 3 dB over.
    setPlain(p, "m1drive", 3.0f);
    EXPECT_FLOAT_EQ(p.engine.getModuleDrive(0), gain(6.0f));

    p.prepareToPlay(48000.0, 256);
    EXPECT_FLOAT_EQ(p.engine.getModuleDrive(0), gain(3.0f));
}

TEST(Processor, PreparingHandsEveryValueToTheEngine)
{
    KSGrelvaneAudioProcessor p;
    changeEveryParameter(p);
    // Values set before any prepare must all be handed over by the prepare itself.
    p.prepareToPlay(48000.0, 256);
    expectEngineHoldsEveryRoutedValue(p, "prepared");
}

TEST(Processor, AChangeArrivingWhilePreparingReachesTheEngine)
{
    // The change lands while prepareToPlay hands the values over, after
    // "lowCut" was read: here from the latency notice of the oversampling
    // change that the hand-over makes, as another thread could at that moment.
    KSGrelvaneAudioProcessor p;
    // Prepared once and released, then oversample changed while released, so the next prepare
    // changes the factor and raises a latency notice partway through the hand-over.
    p.prepareToPlay(48000.0, 256);
    p.releaseResources();
    setPlain(p, "oversample", 0.0f);

    // The original callback is kept, so the wrapper can chain to it and the processor's own
    // handling can be restored afterwards.
    const auto notify = p.engine.onLatencyChanged;
    p.engine.onLatencyChanged = [&]
    {
        notify();
        setPlain(p, "lowCut", 500.0f);
    };
    p.prepareToPlay(48000.0, 256);
    p.engine.onLatencyChanged = notify;

    EXPECT_FLOAT_EQ(plainValue(p, "lowCut"), 500.0f);
    EXPECT_FLOAT_EQ(p.engine.getLowCut(), 500.0f);
}

TEST(Processor, RoutesEveryKindOfParameterWithItsConversion)
{
    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 256);
    auto& e = p.engine;

    struct Case
    {
        const char* id;
        float plain;
        std::function<float()> engineValue;
        float expected;
    };
    // The conversions: oversample choices 0 and 2 give factors 1 and 4, mix percent divides by
    // 100, drive and output go from dB to gain, var becomes the model index, and filters and tone
    // pass unchanged.
    const Case cases[] = {
        {"lowCut", 500.0f, [&] { return e.getLowCut(); }, 500.0f},
        {"highCut", 8000.0f, [&] { return e.getHighCut(); }, 8000.0f},
        {"tone", -40.0f, [&] { return e.getTone(); }, -40.0f},
        {"focus", 70.0f, [&] { return e.getFocus(); }, 70.0f},
        {"oversample", 0.0f, [&] { return static_cast<float>(e.getOversamplingFactor()); }, 1.0f},
        {"oversample", 2.0f, [&] { return static_cast<float>(e.getOversamplingFactor()); }, 4.0f},
        {"m1drive", 24.0f, [&] { return e.getModuleDrive(0); }, gain(24.0f)},
        {"m4mix", 50.0f, [&] { return e.getModuleMix(3); }, 0.5f},
        {"m4mix", 100.0f, [&] { return e.getModuleMix(3); }, 1.0f},
        {"m6out", -6.0f, [&] { return e.getModuleOutput(5); }, gain(-6.0f)},
        {"m3var", 4.0f, [&] { return static_cast<float>(e.getModuleModel(2)); }, 4.0f},
        {"m5var", 2.0f, [&] { return static_cast<float>(e.getModuleModel(4)); }, 2.0f},
    };
    for (const auto& c : cases)
    {
        setPlain(p, c.id, c.plain);
        // A relative tolerance of 1e-5 of the expected value covers the float conversions.
        EXPECT_NEAR(c.engineValue(), c.expected, std::abs(c.expected) * 1e-5f) << c.id << " " << c.plain;
    }
}

TEST(Processor, EitherBandEdgeSendsBothEdgesFromTheTree)
{
    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 256);

    // Setting either edge of a band sends both edges as the tree holds them, so the other edge is
    // still at its default of 20000 Hz.
    setPlain(p, "m2lo", 200.0f);
    EXPECT_FLOAT_EQ(p.engine.getModuleBand(1).first, 200.0f);
    EXPECT_FLOAT_EQ(p.engine.getModuleBand(1).second, 20000.0f);

    setPlain(p, "m2hi", 5000.0f);
    EXPECT_FLOAT_EQ(p.engine.getModuleBand(1).first, 200.0f);
    EXPECT_FLOAT_EQ(p.engine.getModuleBand(1).second, 5000.0f);

    // Other modules are untouched.
    EXPECT_FLOAT_EQ(p.engine.getModuleBand(0).first, 20.0f);
}

namespace
{
// Reads the blob's bytes from offset 8 up to but not including the last byte as text, so the
// searches below run over the serialised values.
std::string stateText(KSGrelvaneAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation(blob);
    return std::string(static_cast<const char*>(blob.getData()) + 8, blob.getSize() - 9);
}
} // namespace

TEST(Processor, AValueThatIsNoFiniteNumberLeavesEveryParameterAsItWas)
{
    // The host sends values that are no finite number on purpose: the
    // framework's reports of them are counted, every other one still fails
    // the test.
    ScopedLogFilter expected(isRangeAssertion);
    // Prepared and with every value changed, so that before holds non-default values an accepted
    // bad value would disturb.
    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 256);
    changeEveryParameter(p);
    const auto before = allPlainValues(p);

    // Every parameter of every kind (frequencies, linear, choices, the
    // integer preset index), as a host sends it: normalised. An infinity is
    // refused as a NaN is, not taken as the end of the range.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(bad);
        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost(bad);

        EXPECT_EQ(allPlainValues(p), before);
        for (auto* parameter : p.getParameters())
            EXPECT_TRUE(std::isfinite(parameter->getValue()));
        // The engine still holds what the tree holds after a bad value.
        expectEngineHoldsEveryRoutedValue(p, "after a value that is no finite number");

        const auto text = stateText(p);
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;

        // The audio path stays finite and is not muted by the refused values.
        auto buffer = makeNoise(2, 256, 0.5f);
        juce::MidiBuffer midi;
        p.processBlock(buffer, midi);
        EXPECT_TRUE(allFinite(buffer));
        EXPECT_GT(buffer.getMagnitude(0, 256), 0.0f);
    }
    // Proves the bad values actually reached the framework, which reported them.
    EXPECT_GT(expected.heldBack(), 0);

    // The next finite value is taken as usual.
    setPlain(p, "m1lo", 300.0f);
    EXPECT_FLOAT_EQ(p.engine.getModuleBand(0).first, 300.0f);
}

TEST(Processor, TellsTheHostAboutLatencyChangesFromTheMessageThread)
{
    KSGrelvaneAudioProcessor p;
    LatencyListener listener;
    p.addListener(&listener);

    // The first notice comes from prepare with its default oversampling, which gives a latency
    // above zero matching the engine.
    p.prepareToPlay(48000.0, 256);
    const int latency2x = p.getLatencySamples();
    EXPECT_GT(latency2x, 0);
    EXPECT_EQ(latency2x, p.engine.getLatencySamples());

    setPlain(p, "oversample", 0.0f);
    // The processor's latency changes only once the message loop runs, so the test spins it until
    // the new value appears. Three notices in all: prepare, 1x, and 4x.
    EXPECT_TRUE(runMessageLoopUntil([&] { return p.getLatencySamples() == 0; }));

    setPlain(p, "oversample", 2.0f);
    EXPECT_TRUE(runMessageLoopUntil([&] { return p.getLatencySamples() > latency2x; }));
    EXPECT_EQ(listener.latencyChanges, 3);

    p.removeListener(&listener);
}

TEST(Processor, TheHostHearsTheLatencyOfTheLastOversamplingChange)
{
    // Two threads change "oversample" at once: the first one's notice can land
    // after the second's. Stood for here by a change that sends no notice
    // following one that did.
    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 256);
    const auto notify = p.engine.onLatencyChanged;

    // With the callback removed, setOversampling(2) sends no notice; the notice is then sent by
    // hand, and setOversampling(0) follows silently.
    p.engine.onLatencyChanged = nullptr;
    p.engine.setOversampling(2);
    notify();
    p.engine.setOversampling(0);
    p.engine.onLatencyChanged = notify;

    // The host must end at 0, the latency after the last change, even though the only notice was
    // sent after the earlier one.
    EXPECT_TRUE(runMessageLoopUntil([&] { return p.getLatencySamples() == 0; }));
}

TEST(Processor, AnOversamplingChangeWhileNotPreparedIsReportedAtTheNextPrepare)
{
    KSGrelvaneAudioProcessor p;
    setPlain(p, "oversample", 0.0f);
    p.prepareToPlay(44100.0, 128);
    EXPECT_EQ(p.getLatencySamples(), 0);

    // The change waits for the next prepare: the engine keeps its factor, so
    // nothing is left for the host to hear of meanwhile.
    p.releaseResources();
    setPlain(p, "oversample", 1.0f);
    EXPECT_EQ(p.engine.getOversamplingFactor(), 1);
    EXPECT_EQ(p.getLatencySamples(), 0);

    p.prepareToPlay(44100.0, 128);
    EXPECT_GT(p.getLatencySamples(), 0);
}

TEST(Processor, MetersFollowTheOutput)
{
    // Measures the peak of a freshly prepared processor for a given input level.
    const auto outputPeak = [](float level)
    {
        KSGrelvaneAudioProcessor p;
        p.prepareToPlay(48000.0, 512);
        auto buffer = makeNoise(2, 512, level);
        juce::MidiBuffer midi;
        p.processBlock(buffer, midi);
        return std::max(buffer.getMagnitude(0, 0, 512), buffer.getMagnitude(1, 0, 512));
    };
    // Every mix is 0, so the path is linear: this level gives an output peak
    // between the clip threshold and full scale.
    const float nearFullScale = 0.9995f / outputPeak(1.0f);

    // Levels from silence up to well over full scale, including one just below full scale at the
    // output.
    for (const float level : {0.0f, 0.25f, 0.99f, nearFullScale, 1.5f, 4.0f})
    {
        KSGrelvaneAudioProcessor p;
        p.prepareToPlay(48000.0, 512);
        // Starting at 0.5 the hold would decay to 0.425, which is the floor the expected hold
        // uses.
        p.meters.peakHold.store(0.5f);

        auto buffer = makeNoise(2, 512, level);
        const auto input = buffer;
        juce::MidiBuffer midi;
        p.processBlock(buffer, midi);

        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto c = static_cast<std::size_t>(ch);
            EXPECT_FLOAT_EQ(p.meters.inputRms[c].load(), input.getRMSLevel(ch, 0, 512)) << level;
            EXPECT_FLOAT_EQ(p.meters.outputRms[c].load(), buffer.getRMSLevel(ch, 0, 512)) << level;
            peak = std::max(peak, buffer.getMagnitude(ch, 0, 512));
        }
        // The clip flag is raised at an output peak of 0.999 or more, measured over both channels.
        EXPECT_EQ(p.meters.clipFlag.load(), peak >= 0.999f) << level;
        // The hold is the larger of the block peak and 0.85 times the earlier hold, limited to
        // 0..1: a peak of 0.3 gives 0.425 and a peak of 1.2 gives 1.
        EXPECT_FLOAT_EQ(p.meters.peakHold.load(), juce::jlimit(0.0f, 1.0f, std::max(peak, 0.85f * 0.5f)))
            << level;
        if (level == 0.0f)
        {
            EXPECT_EQ(peak, 0.0f);
        }
        if (level == nearFullScale)
        {
            EXPECT_GE(peak, 0.999f);
            EXPECT_LT(peak, 1.0f);
            EXPECT_TRUE(p.meters.clipFlag.load());
        }
        if (level >= 1.5f)
        {
            EXPECT_TRUE(p.meters.clipFlag.load());
        }
    }
}

TEST(Processor, PeakHoldDecaysOverSilentBlocks)
{
    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 64);
    p.meters.peakHold.store(1.0f);
    p.meters.clipFlag.store(true);

    juce::MidiBuffer midi;
    // Each silent block multiplies the hold by 0.85: 1, then 0.85, 0.7225 and 0.614125.
    for (const float expected : {0.85f, 0.7225f, 0.614125f})
    {
        juce::AudioBuffer<float> silence(2, 64);
        silence.clear();
        p.processBlock(silence, midi);
        EXPECT_FLOAT_EQ(p.meters.peakHold.load(), expected);
        EXPECT_FALSE(p.meters.clipFlag.load());
        EXPECT_EQ(p.meters.outputRms[0].load(), 0.0f);
    }
}

TEST(Processor, AnEmptyBlockMetersAsSilence)
{
    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 64);
    p.meters.inputRms[0].store(0.5f);
    p.meters.outputRms[1].store(0.5f);
    p.meters.peakHold.store(1.0f);

    // Two channels with no samples: the RMS values drop to 0, the hold decays once, and the
    // analyser receives nothing.
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    p.processBlock(empty, midi);

    EXPECT_EQ(p.meters.inputRms[0].load(), 0.0f);
    EXPECT_EQ(p.meters.outputRms[1].load(), 0.0f);
    EXPECT_FLOAT_EQ(p.meters.peakHold.load(), 0.85f);
    EXPECT_EQ(p.analyser.fifoIndex, 0);
}

TEST(Processor, TheAnalyserReceivesTheOutputMixedToMono)
{
    for (const int channels : {1, 2})
    {
        KSGrelvaneAudioProcessor p;
        setLayout(p, channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        p.prepareToPlay(48000.0, 4096);

        // One sample more than an FFT block, so one block is ready and one sample is left in the
        // FIFO.
        auto buffer = makeNoise(channels, SpectrumAnalyser::fftSize + 1, 0.5f);
        juce::MidiBuffer midi;
        p.processBlock(buffer, midi);

        ASSERT_TRUE(p.analyser.nextFFTBlockReady.load()) << channels;
        // For mono this is channel 0 again, so the expected average is the sample itself.
        const float* second = buffer.getReadPointer(channels - 1);
        for (int i = 0; i < SpectrumAnalyser::fftSize; ++i)
        {
            // Computed with the same arithmetic as the processor's mix, which is why an exact
            // comparison is used.
            const auto expected = (second[i] + buffer.getSample(0, i)) * 0.5f;
            ASSERT_EQ(p.analyser.fftData[static_cast<std::size_t>(i)], expected) << channels << " " << i;
        }
        EXPECT_EQ(p.analyser.fifoIndex, 1);
    }
}

TEST(Processor, BlocksLargerThanAnnouncedGiveTheSameOutput)
{
    // Some hosts exceed the block size they announce.
    const auto input = makeNoise(2, 8192, 0.8f);

    // Renders the same input with a given announced size, processing it in blocks of blockSize.
    const auto render = [&](int announced, int blockSize)
    {
        KSGrelvaneAudioProcessor p;
        setPlain(p, "oversample", 2.0f);
        setPlain(p, "m1drive", 18.0f);
        setPlain(p, "m1mix", 100.0f);
        p.prepareToPlay(44100.0, announced);

        auto output = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            // A buffer referring to output's channel memory from start onward, so each block is
            // processed in place.
            juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, start,
                                           std::min(blockSize, output.getNumSamples() - start));
            p.processBlock(block, midi);
        }
        return output;
    };

    // 4096-sample blocks against an announced 64 must match a render done at exactly 64.
    const auto small = render(64, 64);
    const auto large = render(64, 4096);
    ASSERT_TRUE(allFinite(large));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < small.getNumSamples(); ++i)
            ASSERT_NEAR(large.getSample(ch, i), small.getSample(ch, i), 1e-5f) << ch << " " << i;
}

TEST(Processor, ResetLeavesNoTailOfEarlierAudio)
{
    // After loud audio, silence still rings through the filters; after a
    // reset it comes out as silence at once.
    for (const bool reset : {false, true})
    {
        KSGrelvaneAudioProcessor p;
        setPlain(p, "oversample", 2.0f);
        setPlain(p, "m2mix", 100.0f);
        setPlain(p, "tone", 50.0f);
        p.prepareToPlay(48000.0, 256);

        juce::MidiBuffer midi;
        auto loud = makeNoise(2, 256, 0.8f);
        // Eight loud blocks fill the filter and oversampling state, which the later silent block
        // then shows.
        for (int block = 0; block < 8; ++block)
            p.processBlock(loud, midi);
        if (reset)
            p.reset();

        juce::AudioBuffer<float> silence(2, 256);
        silence.clear();
        p.processBlock(silence, midi);
        if (reset)
            EXPECT_EQ(silence.getMagnitude(0, 256), 0.0f);
        else
            EXPECT_GT(silence.getMagnitude(0, 256), 1.0e-3f);
    }
}

TEST(Processor, RoutingAndProcessingAllocateNothing)
{
    // Skipped where the build cannot count allocations, rather than reported as passing.
    if (!ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "no allocation counting in this build";

    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 512);
    auto buffer = makeNoise(2, 512, 0.5f);
    juce::MidiBuffer midi;

    std::vector<juce::String> ids;
    // The identifiers are gathered before counting starts, since building the vector allocates.
    for (auto* parameter : p.getParameters())
        ids.push_back(dynamic_cast<juce::RangedAudioParameter&>(*parameter).paramID);

    ScopedAllocationCounter counter;
    for (int round = 0; round < 3; ++round)
    {
        // Every parameter gets 2 in the middle round and 0 in the others, so values really change
        // and then change back while counting is on.
        for (const auto& id : ids)
            p.parameterChanged(id, round == 1 ? 2.0f : 0.0f);
        p.processBlock(buffer, midi);
    }
    EXPECT_EQ(counter.count(), 0u);
}
