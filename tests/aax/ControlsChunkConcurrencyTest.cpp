// The host saves, restores and compares the controls chunk on several of its
// threads at once (a session save on one, an undo or a compare light on
// another). ThreadSanitizer is the judge; every call must also give what it
// gives when it runs alone.
#include "EffectTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using aaxtest::FakeHost;

TEST(ControlsChunkConcurrency, SavesRestoresAndComparesFromSeveralHostThreadsAtOnce)
{
    // As many parameters as the plug-in publishes, each at a value of its own.
    std::vector<std::string> identifiers;
    for (int i = 0; i < 42; ++i)
        identifiers.push_back("param" + std::to_string(i));
    identifiers.emplace_back("MasterBypassID");
    FakeHost host;
    Held<TestEffect> effect(identifiers);
    ASSERT_EQ(effect->Initialize(host.unknown()), AAX_SUCCESS);
    for (int i = 0; i < 42; ++i)
        effect->UpdateParameterNormalizedValue(identifiers[static_cast<size_t>(i)].c_str(), i / 64.0, 0);

    // What each call gives alone.
    const uint32_t elck = AAX_FourCharacterCode("elck");
    ChunkBuffer saved = fetchControlsChunk(*effect);
    const std::vector<unsigned char> savedBytes = saved.data();
    // The same but for the sign of the last value (a big-endian double).
    ChunkBuffer changed = ChunkBuffer::withData(savedBytes);
    AAX_ChunkData(changed.record())[savedBytes.size() - 8] ^= 0x80;
    bool equal = false;
    ASSERT_EQ(effect->CompareActiveChunk(saved.record(), &equal), AAX_SUCCESS);
    ASSERT_TRUE(equal);
    ASSERT_EQ(effect->CompareActiveChunk(changed.record(), &equal), AAX_SUCCESS);
    ASSERT_FALSE(equal);

    constexpr int rounds = 300;
    std::atomic<int> wrong{0};
    const auto save = [&]
    {
        for (int round = 0; round < rounds; ++round)
        {
            uint32_t size = 0;
            if (effect->GetChunkSize(elck, &size) != AAX_SUCCESS || size != savedBytes.size())
            {
                ++wrong;
                continue;
            }
            ChunkBuffer chunk(size);
            if (effect->GetChunk(elck, chunk.record()) != AAX_SUCCESS || chunk.data() != savedBytes)
                ++wrong;
        }
    };
    // Restoring the values the effect holds asks the host for them again and
    // changes nothing until the host confirms.
    const auto restore = [&]
    {
        for (int round = 0; round < rounds; ++round)
            if (effect->SetChunk(elck, saved.record()) != AAX_SUCCESS)
                ++wrong;
    };
    const auto compare = [&]
    {
        for (int round = 0; round < rounds; ++round)
        {
            bool same = false, different = true;
            if (effect->CompareActiveChunk(saved.record(), &same) != AAX_SUCCESS || !same ||
                effect->CompareActiveChunk(changed.record(), &different) != AAX_SUCCESS || different)
                ++wrong;
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(save);
    threads.emplace_back(save);
    threads.emplace_back(restore);
    threads.emplace_back(compare);
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(fetchControlsChunk(*effect).data(), savedBytes);
    effect->Uninitialize();
}

// The host takes the effect down and brings it up again (Uninitialize, then
// Initialize) on one thread while its other threads save, restore and compare
// the controls chunk and set, confirm and read values. Each call does its work
// or answers an error; none reaches a parameter or host wrapper the teardown
// deleted.
TEST(ControlsChunkConcurrency, TeardownWhileOtherHostThreadsUseTheChunkAndTheValues)
{
    FakeHost host;
    Held<TestEffect> effect;
    ASSERT_EQ(effect->Initialize(host.unknown()), AAX_SUCCESS);
    const uint32_t elck = AAX_FourCharacterCode("elck");
    ChunkBuffer saved = fetchControlsChunk(*effect);
    const std::vector<unsigned char> savedBytes = saved.data();

    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    const auto done = [&](AAX_ResultCode result)
    {
        if (result != AAX_SUCCESS && result != AAX_ERROR_NOT_INITIALIZED &&
            result != AAX_ERROR_INVALID_PARAMETER_ID)
            ++unexpected;
        return result == AAX_SUCCESS;
    };
    std::vector<std::thread> threads;
    threads.emplace_back(
        [&]
        {
            while (!stop.load())
            {
                uint32_t size = 0;
                if (!done(effect->GetChunkSize(elck, &size)))
                    continue;
                ChunkBuffer chunk(size);
                if (size != savedBytes.size() ||
                    (done(effect->GetChunk(elck, chunk.record())) && chunk.data() != savedBytes))
                    ++unexpected;
                std::this_thread::yield();
            }
        });
    threads.emplace_back(
        [&]
        {
            while (!stop.load())
            {
                bool equal = false;
                done(effect->SetChunk(elck, saved.record()));
                if (done(effect->CompareActiveChunk(saved.record(), &equal)) && !equal)
                    ++unexpected;
                std::this_thread::yield();
            }
        });
    threads.emplace_back(
        [&]
        {
            while (!stop.load())
            {
                // The values the chunk holds, so that saves and compares keep
                // giving what they gave alone.
                done(effect->SetParameterNormalizedValue("gain", 0.5));
                done(effect->UpdateParameterNormalizedValue("tone", 0.5, 0));
                double value = 0.0;
                if (done(effect->GetParameterNormalizedValue("gain", &value)) && value != 0.5)
                    ++unexpected;
                done(effect->GenerateCoefficients());
                std::this_thread::yield();
            }
        });

    for (int cycle = 0; cycle < 200; ++cycle)
    {
        EXPECT_EQ(effect->Uninitialize(), AAX_SUCCESS);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        EXPECT_EQ(effect->Initialize(host.unknown()), AAX_SUCCESS);
        host.takeLog();
        host.automationDelegate().takeRequests();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(unexpected.load(), 0);
    effect->Uninitialize();
}

// The host takes the effect down and brings it up again from inside a value set
// or a restore on one thread (from the automation delegate's value request)
// while another thread saves the controls chunk. The nested calls are refused
// (the call under way still uses the parameters), so every save finds the
// effect as it was and gives the same chunk.
TEST(ControlsChunkConcurrency, TeardownFromInsideAHostCallIsRefusedWhileAnotherThreadSaves)
{
    FakeHost host;
    Held<TestEffect> effect;
    ASSERT_EQ(effect->Initialize(host.unknown()), AAX_SUCCESS);
    const uint32_t elck = AAX_FourCharacterCode("elck");
    ChunkBuffer saved = fetchControlsChunk(*effect);
    const std::vector<unsigned char> savedBytes = saved.data();

    std::atomic<int> nested{0};
    std::atomic<int> unexpected{0};
    host.automationDelegate().onSetValueRequest = [&](const std::string&, double)
    {
        ++nested;
        if (effect->Uninitialize() != AAX_ERROR_UNIMPLEMENTED)
            ++unexpected;
        if (effect->Initialize(host.unknown()) != AAX_ERROR_UNIMPLEMENTED)
            ++unexpected;
    };

    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread saver(
        [&]
        {
            while (!stop.load())
            {
                uint32_t size = 0;
                ChunkBuffer chunk(static_cast<uint32_t>(savedBytes.size()));
                if (effect->GetChunkSize(elck, &size) != AAX_SUCCESS || size != savedBytes.size() ||
                    effect->GetChunk(elck, chunk.record()) != AAX_SUCCESS || chunk.data() != savedBytes)
                    ++unexpected;
                ++saves;
                std::this_thread::yield();
            }
        });
    // The requests are never confirmed: the values, and so the chunk, stay.
    // Until the saves have overlapped many of the nested calls, within a bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int round = 0; round < 300 || (saves.load() < 100 && std::chrono::steady_clock::now() < deadline);
         ++round)
    {
        if (round % 2 == 0 ? effect->SetParameterNormalizedValue("gain", (round % 10) / 10.0) != AAX_SUCCESS
                           : effect->SetChunk(elck, saved.record()) != AAX_SUCCESS)
            ++unexpected;
        host.takeLog();
        host.automationDelegate().takeRequests();
    }
    stop = true;
    saver.join();
    host.automationDelegate().onSetValueRequest = nullptr;

    EXPECT_GT(nested.load(), 300);
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(fetchControlsChunk(*effect).data(), savedBytes);
    effect->Uninitialize();
}
