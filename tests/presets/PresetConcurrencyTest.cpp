#include "presets/PresetManager.h"

#include "support/TemporaryHome.h"
#include "tests/midilearn/MidiLearnTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using namespace grelvane::test;

// The manager makes its folder under the user's Documents.
const auto* const temporaryHome = TemporaryHome::install();
} // namespace

// A host saves and restores the state on a thread of its own while the user
// loads preset files and applies factory presets. Run under ThreadSanitizer.
TEST(PresetConcurrency, FileLoadsAndPresetsOverlapAHostThreadsSavesAndRestores)
{
    const auto folder = makeTemporaryFolder("grelvane-preset-threads-");
    ASSERT_TRUE(folder.isDirectory());

    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 256);
    PresetManager manager(p);

    bind(p.midiLearn, 1, 7, "m1drive");
    changeEveryParameter(p);
    const auto file = folder.getChildFile("Threads.grv");
    manager.saveToFile(file);
    ASSERT_TRUE(file.existsAsFile());

    bind(p.midiLearn, 3, 21, "tone");
    changeEveryParameter(p, 0.3f);
    juce::MemoryBlock hostState;
    p.getStateInformation(hostState);

    std::atomic<bool> stop{false};
    std::atomic<int> restores{0};
    std::thread host(
        [&]
        {
            while (!stop.load())
            {
                juce::MemoryBlock saved;
                p.getStateInformation(saved);
                p.setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
                restores.fetch_add(1);
            }
        });

    // At least 200 rounds, and on until the host thread has restored a few
    // times meanwhile (bounded), so a thread that starts late cannot leave the
    // overlap untested.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 200 || (restores.load() < 10 && std::chrono::steady_clock::now() < deadline);
         ++round)
    {
        manager.loadFromFile(file);
        manager.loadFactoryPreset(round % 250);
    }

    stop = true;
    host.join();
    folder.deleteRecursively();

    EXPECT_GT(restores.load(), 0);
    for (auto* parameter : p.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&>(*parameter);
        const float value = plainValue(p, ranged.paramID);
        const auto& range = ranged.getNormalisableRange();
        EXPECT_TRUE(std::isfinite(value) && value >= range.start && value <= range.end) << ranged.paramID;
    }
}
