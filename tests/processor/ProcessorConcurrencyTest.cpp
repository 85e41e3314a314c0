#include "ProcessorTestSupport.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace grelvane::test;

// The audio thread processes and receives host automation, another thread
// automates too, and the message thread does what the editor and the host do
// there: reads meters and the sample rate, takes analyser blocks, tells the
// host about latency changes, saves and restores the state.
TEST(ProcessorConcurrency, ParameterChangesMetersAnalyserAndLatencyCrossThreadsSafely)
{
    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 256);

    std::vector<juce::RangedAudioParameter*> params;
    for (auto* parameter : p.getParameters())
        params.push_back(dynamic_cast<juce::RangedAudioParameter*>(parameter));
    auto& oversample = param(p, "oversample");

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};

    std::thread audio(
        [&]
        {
            juce::Random random(1);
            auto noise = makeNoise(2, 256, 0.9f);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                auto buffer = noise;
                p.processBlock(buffer, midi);
                params[static_cast<std::size_t>(random.nextInt(42))]->setValueNotifyingHost(
                    random.nextFloat());
                if (random.nextInt(8) == 0)
                    oversample.setValueNotifyingHost(random.nextFloat());
                blocks.fetch_add(1);
            }
        });

    std::thread automation(
        [&]
        {
            juce::Random random(2);
            while (!stop.load())
            {
                params[static_cast<std::size_t>(random.nextInt(42))]->setValueNotifyingHost(
                    random.nextFloat());
                std::this_thread::yield();
            }
        });

    int blocksTaken = 0;
    float sum = 0.0f;
    // At least 1.5 s, and on a busy machine (or under a race detector) until
    // the audio thread has run enough blocks for the analyser to hand some over.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = [&] { return juce::Time::getMillisecondCounterHiRes() - start; };
    while (elapsed() < 1500.0 || ((blocks.load() <= 100 || blocksTaken == 0) && elapsed() < 60000.0))
    {
        runMessageLoopFor(5);

        sum += p.meters.peakHold.load() + (p.meters.clipFlag.load() ? 1.0f : 0.0f);
        sum += static_cast<float>(p.currentSampleRate.load()) * 0.0f;

        if (p.analyser.nextFFTBlockReady.load(std::memory_order_acquire))
        {
            for (const float v : p.analyser.fftData)
                sum += v * 0.0f;
            p.analyser.nextFFTBlockReady.store(false, std::memory_order_release);
            ++blocksTaken;
        }

        juce::MemoryBlock state;
        p.getStateInformation(state);
        p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    }

    stop = true;
    audio.join();
    automation.join();

    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_GT(blocks.load(), 100);
    EXPECT_GT(blocksTaken, 0);

    // Whatever the last change, the host ends up told the engine's latency.
    EXPECT_TRUE(runMessageLoopUntil([&] { return p.getLatencySamples() == p.engine.getLatencySamples(); }));
}

// A host prepares the processor on a thread of its own and reads the latency
// there, as hosts do after every prepare, and switches the oversampling
// factor meanwhile; the processor passes those switches on from the message
// thread. Both threads set the latency the host reads.
TEST(ProcessorConcurrency, PreparingOnTheHostsThreadWhileTheMessageThreadPassesALatencyChangeOn)
{
    KSGrelvaneAudioProcessor p;
    auto& oversample = param(p, "oversample");

    // Counts the host's notices of a latency change, by the thread that gave them.
    struct Notices final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                (juce::MessageManager::getInstance()->isThisTheMessageThread() ? onMessageThread : elsewhere)
                    .fetch_add(1);
        }
        std::atomic<int> onMessageThread{0}, elsewhere{0};
    } notices;
    p.addListener(&notices);

    std::atomic<bool> stop{false};
    std::atomic<int> hostRead{0};
    std::thread host(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                p.prepareToPlay(i % 2 == 0 ? 48000.0 : 96000.0, 256);
                hostRead.store(p.getLatencySamples());
                oversample.setValueNotifyingHost(oversample.convertTo0to1(static_cast<float>(i % 3)));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

    // At least half a second, and until both threads have told the host.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = [&] { return juce::Time::getMillisecondCounterHiRes() - start; };
    while (elapsed() < 500.0 ||
           ((notices.onMessageThread.load() < 5 || notices.elsewhere.load() < 5) && elapsed() < 20000.0))
        runMessageLoopFor(5);

    stop = true;
    host.join();
    EXPECT_GE(notices.onMessageThread.load(), 5);
    EXPECT_GE(notices.elsewhere.load(), 5);
    EXPECT_GE(hostRead.load(), 0);

    // Whichever thread told the host last, it ends up told the engine's latency.
    EXPECT_TRUE(runMessageLoopUntil([&] { return p.getLatencySamples() == p.engine.getLatencySamples(); }));
    p.removeListener(&notices);
}
