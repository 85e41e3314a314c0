#include "tests/midilearn/MidiLearnTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using grelvane::test::bind;
using grelvane::test::controllers;
using grelvane::test::learn;
using grelvane::test::TreeProcessor;

// The audio thread captures and queues controllers while the message thread
// drains the queue, learns, binds and clears (each rebuilding the table), and a
// host thread restores the mappings from the tree. Run under ThreadSanitizer.
TEST(MidiLearnConcurrency, CaptureTimerAndTableRebuildsRunAtOnce)
{
    TreeProcessor processor;
    MidiLearnManager manager{processor.parameters};
    const juce::String targets[] = {"m1drive", "m1mix", "m2drive", "m2mix", "lowCut", "tone"};
    bind(manager, 1, 1, targets[0]);
    bind(manager, 2, 2, targets[1]);

    // Every parameter must end up with a value a controller can send.
    std::atomic<bool> outOfRange{false};
    struct RangeCheck final : juce::AudioProcessorParameter::Listener
    {
        std::atomic<bool>& flag;
        explicit RangeCheck(std::atomic<bool>& f)
            : flag(f)
        {
        }
        void parameterValueChanged(int, float value) override
        {
            if (value < 0.0f || value > 1.0f)
                flag = true;
        }
        void parameterGestureChanged(int, bool) override {}
    } rangeCheck{outOfRange};
    for (const auto& id : targets)
        processor.param(id).addListener(&rangeCheck);

    juce::MidiBuffer block;
    for (int i = 0; i < 64; ++i)
        block.addEvent(juce::MidiMessage::controllerEvent(1 + i % 3, 1 + i % 4, (i * 5) % 128), i);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> restores{0};
    std::thread audio(
        [&]
        {
            while (!stop.load(std::memory_order_relaxed))
            {
                manager.processMidi(block);
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });
    std::thread host(
        [&]
        {
            while (!stop.load(std::memory_order_relaxed))
            {
                // A state save and restore as the processor does them.
                const juce::ScopedLock lock(manager.getStateLock());
                processor.parameters.replaceState(processor.parameters.copyState());
                manager.readFromState();
                restores.fetch_add(1, std::memory_order_relaxed);
            }
        });

    // On a busy machine the other threads may start late: keep going until
    // all three have overlapped for a while.
    for (int round = 0; round < 400 || blocks.load() < 100 || restores.load() < 10; ++round)
    {
        manager.timerCallback();
        learn(manager, 1 + round % 3, 1 + round % 4); // captured from the audio thread or from here
        manager.timerCallback();
        manager.assignLearnedTo(targets[round % 6]);
        if (round % 50 == 49)
            manager.clearAllMappings();
        manager.cancelLearning();
    }

    stop = true;
    audio.join();
    host.join();
    manager.timerCallback();

    for (const auto& id : targets)
        processor.param(id).removeListener(&rangeCheck);

    EXPECT_GT(blocks.load(), 0);
    EXPECT_FALSE(outOfRange.load());

    // Still routes after all that.
    bind(manager, 5, 33, "tone");
    manager.processMidi(controllers({{5, 33, 127}}));
    manager.timerCallback();
    EXPECT_EQ(processor.param("tone").getValue(), 1.0f);
}
