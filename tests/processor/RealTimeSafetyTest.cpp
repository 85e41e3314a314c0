#include "ProcessorTestSupport.h"

#include "midilearn/MidiLearnTestSupport.h"
#include "presets/PresetManager.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

using namespace grelvane;
using namespace grelvane::test;

namespace
{
const auto* const temporaryHome = TemporaryHome::install();

constexpr int blockSize = 128;
constexpr int numBlocks = 4000;

// Controllers bound in the session, the oversampling choice among their targets.
const std::vector<MidiLearnManager::Mapping> boundControllers{{1, 1, "m1drive"}, {2, 1, "oversample"},
                                                              {3, 1, "m2var"},   {4, 2, "lowCut"},
                                                              {5, 16, "m6mix"},  {6, 1, "m3hi"}};

// What the host hands over with the blocks: every bound controller moving,
// among notes. Made before the run, as a host fills its buffers outside the
// plug-in's processing.
std::vector<juce::MidiBuffer> makeMidiBlocks()
{
    std::vector<juce::MidiBuffer> blocks(16);
    for (std::size_t b = 0; b < blocks.size(); ++b)
    {
        const int step = static_cast<int>(b);
        blocks[b].addEvent(juce::MidiMessage::noteOn(1, 40 + step, 0.8f), 0);
        for (std::size_t i = 0; i < boundControllers.size(); ++i)
        {
            const auto& m = boundControllers[i];
            const int value = (step * 37 + static_cast<int>(i) * 11) % 128;
            blocks[b].addEvent(juce::MidiMessage::controllerEvent(m.channel, m.cc, value),
                               static_cast<int>(i) * 16);
        }
        blocks[b].addEvent(juce::MidiMessage::noteOff(1, 40 + step), blockSize - 1);
    }
    return blocks;
}
} // namespace

// A busy session: the host automates every parameter from the audio thread
// and from another thread at once, flipping the oversampling factor among
// them; mapped controllers move their parameters through the MIDI learn
// timer; the message thread applies factory presets, loads a user preset and
// saves and restores the state, with the plug-in's window open. The audio
// thread allocates nothing in the plug-in all the while,
// neither in processBlock nor in the routing of the changes the host makes
// there, and the output stays finite.
TEST(RealTimeSafety, TheAudioThreadAllocatesNothingUnderFullLoad)
{
    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, blockSize);
    for (const auto& m : boundControllers)
        bind(p.midiLearn, m.channel, m.cc, m.paramID);
    p.midiLearn.cancelLearning();
    ASSERT_EQ(p.midiLearn.mappings, boundControllers);

    auto midiBlocks = makeMidiBlocks();
    PresetManager presets(p);
    const int numPresets = presets.getPresetNames().size();
    const auto userPreset = temporaryHome->getFolder().getChildFile("Session.grv");
    presets.saveToFile(userPreset);
    ASSERT_TRUE(userPreset.existsAsFile());

    // The window is open all the while, listening to its parameters; the
    // host's changes on the audio thread reach it there too.
    const std::unique_ptr<juce::AudioProcessorEditor> window(p.createEditor());
    window->addToDesktop(0);
    window->setVisible(true);

    std::vector<juce::AudioProcessorParameter*> params;
    for (auto* parameter : p.getParameters())
        params.push_back(parameter);
    auto& oversample = param(p, "oversample");

    std::atomic<bool> audioDone{false};
    std::size_t processAllocations = 0;
    std::size_t automationAllocations = 0;
    int nonFiniteBlocks = 0;

    std::thread audio(
        [&]
        {
            juce::Random random(1);
            const auto input = makeNoise(2, blockSize, 0.8f);
            juce::AudioBuffer<float> buffer(2, blockSize);

            for (int block = 0; block < numBlocks; ++block)
            {
                // Host automation arrives on the audio thread ahead of the block.
                auto* automated =
                    params[static_cast<std::size_t>(random.nextInt(static_cast<int>(params.size())))];
                const float value = random.nextFloat();
                {
                    const ScopedAllocationCounter counter;
                    automated->setValueNotifyingHost(value);
                    if (block % 50 == 0)
                        oversample.setValueNotifyingHost(static_cast<float>((block / 50) % 3) * 0.5f);
                    automationAllocations += counter.count();
                }

                buffer.makeCopyOf(input, true);
                auto& midi = midiBlocks[static_cast<std::size_t>(block) % midiBlocks.size()];
                {
                    const ScopedAllocationCounter counter;
                    p.processBlock(buffer, midi);
                    processAllocations += counter.count();
                }

                if (!allFinite(buffer))
                    ++nonFiniteBlocks;
            }
            audioDone = true;
        });

    std::thread automation(
        [&]
        {
            juce::Random random(2);
            while (!audioDone.load())
            {
                params[static_cast<std::size_t>(random.nextInt(static_cast<int>(params.size())))]
                    ->setValueNotifyingHost(random.nextFloat());
                if (random.nextInt(16) == 0)
                    oversample.setValueNotifyingHost(random.nextFloat());
                std::this_thread::yield();
            }
        });

    // The message thread: timers (MIDI learn, latency), presets, preset files, state.
    int presetIndex = 0;
    int round = 0;
    while (!audioDone.load())
    {
        runMessageLoopFor(4);
        presets.loadFactoryPreset(presetIndex);
        presetIndex = (presetIndex + 17) % numPresets;

        if (++round % 8 == 0)
        {
            juce::MemoryBlock state;
            p.getStateInformation(state);
            p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        }
        else if (round % 8 == 4)
        {
            presets.loadFromFile(userPreset);
        }
    }
    audio.join();
    automation.join();

    EXPECT_EQ(nonFiniteBlocks, 0);
    EXPECT_GT(round, 0);
    EXPECT_EQ(p.midiLearn.mappings, boundControllers);
    if (ScopedAllocationCounter::isAvailable())
    {
        EXPECT_EQ(processAllocations, 0u) << "in processBlock";
        EXPECT_EQ(automationAllocations, 0u) << "while routing the host's changes";
    }
    EXPECT_TRUE(runMessageLoopUntil([&] { return p.getLatencySamples() == p.engine.getLatencySamples(); }));
}

// The counter the checks above rely on: it sees the calling thread's
// allocations, through malloc and through new, and no other thread's.
TEST(RealTimeSafety, TheAllocationCounterSeesTheCallingThreadOnly)
{
    if (!ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "the sanitizer brings its own allocator";

    // Called through pointers, so that the compiler cannot leave the allocations out.
    void* (*volatile allocate)(std::size_t) = std::malloc;
    void* (*volatile allocateObject)(std::size_t) = ::operator new;

    std::atomic<bool> go{false};
    std::thread other(
        [&]
        {
            while (!go.load())
                std::this_thread::yield();
            std::free(allocate(64));
        });

    const ScopedAllocationCounter counter;
    go.store(true);
    other.join();
    EXPECT_EQ(counter.count(), 0u) << "another thread's";

    std::free(allocate(64));
    ::operator delete(allocateObject(64));
    EXPECT_EQ(counter.count(), 2u);
}
