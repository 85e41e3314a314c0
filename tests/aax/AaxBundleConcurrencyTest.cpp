// GrelvaneAAX with every thread a host and the plug-in use busy at once: the
// host's audio thread processing (with MIDI), the host's own thread
// automating, saving, restoring and opening the editor, and the plug-in's
// message thread answering MIDI learn and latency changes with calls to the
// host. ThreadSanitizer is the judge.
#include "AaxBundleSupport.h"

#include <array>
#include <atomic>

using namespace grelvane::aaxhost;
using namespace grelvane::aaxhost::test;

TEST(AaxBundleConcurrency, AudioHostAndPluginThreadsAtOnce)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module, 48000.0, 2);
    ASSERT_NE(instance, nullptr);
    const auto start = instance->saveChunks();
    ASSERT_EQ(start.size(), 2u);
    ASSERT_EQ(instance->restoreChunks({withMidiMappings(
                  start[1], R"(<MIDI_MAPPINGS><MAP cc="7" ch="1" param="m1drive"/></MIDI_MAPPINGS>)")}),
              AAX_SUCCESS);
    const std::string oversample = instance->findParameter("Oversample");

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            std::vector<float> left(256), right(256);
            float* channels[] = {left.data(), right.data()};
            juce::Random random(3);
            while (!stop.load())
            {
                for (size_t i = 0; i < left.size(); ++i)
                    left[i] = right[i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
                const auto value = static_cast<uint8_t>(blocks.load() % 128);
                instance->process(channels, 256, {{0, 3, {0xB0, 7, value}}});
                for (const float sample : left)
                    ASSERT_TRUE(std::isfinite(sample));
                ++blocks;
            }
        });

    // Until every side has had its turn while the others ran: blocks, the
    // plug-in's own requests from MIDI learn, latency reports for both choices.
    bool sawLearnRequest = false, sawLatencyOff = false, sawLatencyOn = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round)
    {
        instance->setParameter("tone", (round % 10) / 10.0);
        instance->setParameterText(oversample, round % 2 == 0 ? "Off" : "2x");
        for (const std::string& call : instance->host().takeLog())
        {
            sawLearnRequest = sawLearnRequest || call.rfind("AutomationDelegate#1.3(\"m1drive\"", 0) == 0;
            sawLatencyOff = sawLatencyOff || call == "Controller#1.8(0)";
            sawLatencyOn =
                sawLatencyOn || (call.rfind("Controller#1.8(", 0) == 0 && call != "Controller#1.8(0)");
        }
        const auto saved = instance->saveChunks();
        instance->compareChunk(saved.front());
        if (round % 8 == 0)
            instance->openEditor(nullptr).reset();
        if (round % 16 == 0)
            instance->restoreChunks({saved.back()});
        if (round >= 20 && blocks.load() > 200 && sawLearnRequest && sawLatencyOff && sawLatencyOn)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    audio.join();

    EXPECT_GT(blocks.load(), 200);
    EXPECT_TRUE(sawLearnRequest) << "no request from the plug-in's MIDI learn reached the host";
    EXPECT_TRUE(sawLatencyOff);
    EXPECT_TRUE(sawLatencyOn);
}

// The host takes the instance down and brings it up again (Uninitialize, then
// Initialize) on one thread while its other threads save both chunks, set,
// confirm and read values, and process audio. Each call does its work or,
// finding the instance down, answers an error; none reads what the teardown
// freed, and the audio is the processor's or silence.
TEST(AaxBundleConcurrency, TeardownWhileOtherHostThreadsSaveSetAndProcess)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module, 48000.0, 2);
    ASSERT_NE(instance, nullptr);
    AAX_IACFEffectParameters_V4& effect = instance->effect();
    const uint32_t controls = AAX_FourCharacterCode("elck");
    const uint32_t state = AAX_FourCharacterCode("juce");
    uint32_t controlsSize = 0;
    ASSERT_EQ(effect.GetChunkSize(controls, &controlsSize), AAX_SUCCESS);

    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    // Done, or refused because the instance (or its parameter) is gone.
    const auto done = [&](AAX_ResultCode result)
    {
        if (result != AAX_SUCCESS && result != AAX_ERROR_NOT_INITIALIZED &&
            result != AAX_ERROR_INVALID_PARAMETER_ID)
            ++unexpected;
        return result == AAX_SUCCESS;
    };
    // Rounds each worker has finished, so that every one works both while the
    // instance is down and while it is up.
    constexpr int numWorkers = 3;
    std::array<std::atomic<int>, numWorkers> rounds{};
    std::vector<std::thread> workers;
    workers.emplace_back(
        [&]
        {
            std::vector<uint8_t> record;
            while (!stop.load())
            {
                for (const uint32_t type : {controls, state})
                {
                    uint32_t size = 0;
                    if (!done(effect.GetChunkSize(type, &size)))
                        continue;
                    if (type == controls && size != controlsSize)
                        ++unexpected;
                    record.assign(sizeof(AAX_ChunkRecord) + size, 0);
                    auto* chunk = reinterpret_cast<AAX_ChunkRecord*>(record.data());
                    chunk->type = type;
                    chunk->size = static_cast<int32_t>(size);
                    done(effect.GetChunk(type, chunk));
                }
                ++rounds[0];
                std::this_thread::yield();
            }
        });
    workers.emplace_back(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                const double value = (i % 10) / 10.0;
                done(effect.SetParameterNormalizedValue("tone", value));
                done(effect.UpdateParameterNormalizedValue("m1drive", value, 0));
                done(effect.TouchParameter("m2mix"));
                done(effect.ReleaseParameter("m2mix"));
                double read = -1.0;
                if (done(effect.GetParameterNormalizedValue("m1mix", &read)) && !(read >= 0.0 && read <= 1.0))
                    ++unexpected;
                ++rounds[1];
                std::this_thread::yield();
            }
        });
    workers.emplace_back(
        [&]
        {
            std::vector<float> left(256), right(256);
            float* channels[] = {left.data(), right.data()};
            juce::Random random(5);
            while (!stop.load())
            {
                for (size_t i = 0; i < left.size(); ++i)
                    left[i] = right[i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
                instance->process(channels, 256);
                for (const float sample : left)
                    if (!std::isfinite(sample))
                        ++unexpected;
                ++rounds[2];
            }
        });

    const auto letEveryWorkerRun = [&]
    {
        std::array<int, numWorkers> from{};
        for (int w = 0; w < numWorkers; ++w)
            from[static_cast<size_t>(w)] = rounds[static_cast<size_t>(w)].load();
        return eventually(
            [&]
            {
                for (int w = 0; w < numWorkers; ++w)
                    if (rounds[static_cast<size_t>(w)].load() < from[static_cast<size_t>(w)] + 2)
                        return false;
                return true;
            });
    };
    // Every other time the instance comes up again at once, while a block
    // that began before the teardown may still run.
    for (int cycle = 0; cycle < 100; ++cycle)
    {
        EXPECT_EQ(uninitializeWithinBound(*instance), AAX_SUCCESS);
        if (cycle % 2 == 0)
        {
            EXPECT_TRUE(letEveryWorkerRun());
        }
        EXPECT_EQ(instance->initializeEffect(), AAX_SUCCESS);
        instance->host().takeLog();
        instance->host().automationDelegate().takeRequests();
        EXPECT_TRUE(letEveryWorkerRun());
    }
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(uninitializeWithinBound(*instance), AAX_SUCCESS);
}

// The host takes the instance down and brings it up again from inside a value
// set or a restore on one thread (from the automation delegate's value request)
// while another thread saves the controls chunk. The nested calls are refused
// (the call under way still uses the parameters), so every save finds the
// instance as it was and gives the same chunk.
TEST(AaxBundleConcurrency, TeardownFromInsideAHostCallIsRefusedWhileAnotherThreadSaves)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module, 48000.0, 2);
    ASSERT_NE(instance, nullptr);
    AAX_IACFEffectParameters_V4& effect = instance->effect();
    const uint32_t controls = AAX_FourCharacterCode("elck");
    const Chunk saved = instance->saveChunks().at(0);
    ASSERT_EQ(saved.type, controls);

    std::atomic<int> nested{0};
    std::atomic<int> unexpected{0};
    aaxtest::FakeAutomationDelegate& delegate = instance->host().automationDelegate();
    delegate.onSetValueRequest = [&](const std::string&, double)
    {
        ++nested;
        if (effect.Uninitialize() != AAX_ERROR_UNIMPLEMENTED)
            ++unexpected;
        if (effect.Initialize(instance->host().unknown()) != AAX_ERROR_UNIMPLEMENTED)
            ++unexpected;
    };

    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread saver(
        [&]
        {
            std::vector<uint8_t> record;
            while (!stop.load())
            {
                uint32_t size = 0;
                record.assign(saved.record.size(), 0);
                auto* chunk = reinterpret_cast<AAX_ChunkRecord*>(record.data());
                chunk->type = controls;
                if (effect.GetChunkSize(controls, &size) != AAX_SUCCESS ||
                    sizeof(AAX_ChunkRecord) + size != record.size() ||
                    effect.GetChunk(controls, chunk) != AAX_SUCCESS || record != saved.record)
                    ++unexpected;
                ++saves;
                std::this_thread::yield();
            }
        });
    // The requests are never confirmed: the host's values, and so the
    // controls chunk, stay. Until the saves have overlapped many of the nested
    // calls, within a bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 20 || (saves.load() < 100 && std::chrono::steady_clock::now() < deadline);
         ++round)
    {
        if (round % 2 == 0 ? effect.SetParameterNormalizedValue("tone", (round % 10) / 10.0) != AAX_SUCCESS
                           : effect.SetChunk(controls, saved.header()) != AAX_SUCCESS)
            ++unexpected;
        instance->host().takeLog();
        delegate.takeRequests();
    }
    stop = true;
    saver.join();
    delegate.onSetValueRequest = nullptr;

    EXPECT_GT(nested.load(), 200);
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(instance->saveChunks().at(0).record, saved.record);
}
