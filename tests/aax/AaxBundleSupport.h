#pragma once

#include "tools/aaxhost/AaxSession.h"
#include "tools/host/Rendering.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Helpers of the tests that drive the built GrelvaneAAX bundle through our AAX host.
namespace grelvane::aaxhost::test
{
inline const std::string bundle = GRELVANE_AAX_BUNDLE;

inline std::unique_ptr<AaxModule> loadModule(const std::function<void(aaxtest::FakeHost&)>& prepareHost = {})
{
    std::string error;
    auto module = AaxModule::load(bundle, error, prepareHost);
    EXPECT_NE(module, nullptr) << error;
    return module;
}

inline std::unique_ptr<AaxInstance> makeInstance(AaxModule& module, double rate = 48000.0, int channels = 2)
{
    std::string error;
    auto instance = AaxInstance::create(module, rate, channels, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
}

// Waits, bounded, for something the plug-in does on its own message thread.
inline bool eventually(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Ends the test program with a failure unless its scope is left within the
// limit: a call that never returns (a wait that nothing ends) fails in seconds
// instead of hanging until ctest's limit.
class Deadline
{
public:
    Deadline(std::chrono::milliseconds limit, std::string what)
        : watcher(
              [this, limit, what = std::move(what)]
              {
                  std::unique_lock lock(mutex);
                  if (left.wait_for(lock, limit, [this] { return done; }))
                      return;
                  ADD_FAILURE() << what << " did not return within " << limit.count() << " ms";
                  std::fflush(stdout);
                  std::fflush(stderr);
                  std::_Exit(1);
              })
    {
    }
    ~Deadline()
    {
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        left.notify_all();
        watcher.join();
    }

    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex mutex;
    std::condition_variable left;
    bool done = false;
    std::thread watcher;
};

// The instance's Uninitialize, which waits for the blocks under way, within a
// bound: a block left counted as under way fails the test in seconds.
inline AAX_ResultCode uninitializeWithinBound(AaxInstance& instance)
{
    const Deadline deadline(std::chrono::seconds(10), "Uninitialize, waiting for the blocks under way,");
    return instance.uninitializeEffect();
}

inline juce::AudioBuffer<float> sweep(double rate, double seconds, int channels)
{
    return grelvane::host::generateSignal(grelvane::host::Signal::sweep, rate, seconds, channels, 0.5f,
                                          220.0);
}

// The state blob of a 'juce' chunk with the MIDI mappings given (the
// element's XML text) in place of any it had.
inline Chunk withMidiMappings(const Chunk& state, const char* mappings)
{
    const auto* header = state.header();
    auto xml = juce::AudioProcessor::getXmlFromBinary(AAX_ChunkData(header), header->size);
    xml->deleteAllChildElementsWithTagName("MIDI_MAPPINGS");
    xml->addChildElement(juce::parseXML(mappings).release());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(*xml, blob);

    Chunk changed;
    changed.type = state.type;
    changed.record.resize(sizeof(AAX_ChunkRecord) + blob.getSize());
    std::copy(state.record.begin(), state.record.begin() + sizeof(AAX_ChunkRecord), changed.record.begin());
    const auto* bytes = static_cast<const uint8_t*>(blob.getData());
    std::copy(bytes, bytes + blob.getSize(),
              changed.record.end() - static_cast<std::ptrdiff_t>(blob.getSize()));
    reinterpret_cast<AAX_ChunkRecord*>(changed.record.data())->size = static_cast<int32_t>(blob.getSize());
    return changed;
}
} // namespace grelvane::aaxhost::test
