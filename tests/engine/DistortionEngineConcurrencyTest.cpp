/*
 * Runs a stress test in which one thread processes audio through a shared DistortionEngine while
 * two others change every setting with random values, some outside the accepted ranges, and call
 * reset now and then. Shared atomics coordinate the threads. The main thread waits until at least
 * minimumBlocks blocks and minimumRounds setter rounds are done, then raises stop. At the end the
 * test checks that the output stayed finite, that the latency callback fired, and that latency is
 * zero exactly when the factor is 1.
 */
#include "EngineTestSignals.h"
#include "engine/DistortionEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// One thread runs the audio while others change every setting as fast as they
// can, oversampling factor and models included, and ask for resets. The output must stay finite
// and, under ThreadSanitizer, no access may race.
TEST(DistortionEngineConcurrency, SettersHammeredWhileProcessing)
{
    constexpr int blockSize = 256;
    constexpr int minimumBlocks = 600;
    constexpr int minimumRounds = 200;

    DistortionEngine engine;
    std::atomic<int> latencyCalls{0};
    // The callback reads the latency itself, so that query runs while a factor change is being
    // reported.
    engine.onLatencyChanged = [&]
    {
        (void)engine.getLatencySamples();
        latencyCalls.fetch_add(1);
    };

    for (int m = 0; m < DistortionEngine::numModules; ++m)
        engine.setModuleMix(m, 1.0f);
    engine.prepare(48000.0, blockSize, 2);

    std::atomic<bool> stop{false};
    std::atomic<int> blocksDone{0};
    std::atomic<int> roundsDone{0};
    std::atomic<bool> finite{true};

    std::thread audio(
        [&]
        {
            const auto source = grelvane::test::makeTestSignal(2, blockSize * 4, 48000.0);
            juce::AudioBuffer<float> buffer(2, blockSize * 2);
            // Keeps going after stop until at least minimumBlocks blocks are done.
            for (int block = 0; !stop.load() || block < minimumBlocks; ++block)
            {
                // Now and then a block longer than announced.
                const int length = block % 7 == 0 ? blockSize * 2 : blockSize - block % 5;
                // Lengths vary from 252 to 512 (block 7 gives 512, block 3 gives 253). The buffer
                // was built with 512 samples and setSize avoids reallocating, so its storage is
                // kept.
                buffer.setSize(2, length, false, false, true);
                // The offset plus the length stays at most 1023, inside the 1024-sample source.
                // For example, block 7 has offset 259 and length 512.
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom(c, 0, source, c, (block * 37) % (blockSize * 2), length);
                engine.process(buffer);
                if (!grelvane::test::allFinite(buffer))
                    finite.store(false);
                blocksDone.fetch_add(1);
                // Settings change from the audio thread too.
                engine.setModuleDrive(block % 6, static_cast<float>(block % 24));
            }
        });

    const auto hammer = [&](int seed)
    {
        juce::Random random(seed);
        for (int round = 0; !stop.load(); ++round)
        {
            // The value ranges from -1 to 2, so an out-of-range choice is included.
            engine.setOversampling(random.nextInt(4) - 1);
            engine.setLowCut(random.nextFloat() * 2500.0f);
            engine.setHighCut(500.0f + random.nextFloat() * 25000.0f);
            engine.setTone(random.nextFloat() * 300.0f - 150.0f);
            engine.setFocus(random.nextFloat() * 120.0f - 10.0f);
            for (int m = 0; m < DistortionEngine::numModules; ++m)
            {
                engine.setModuleDrive(m, random.nextFloat() * 36.0f - 12.0f);
                engine.setModuleMix(m, random.nextFloat());
                engine.setModuleOutput(m, random.nextFloat() * 24.0f - 18.0f);
                const float low = random.nextFloat() * 20000.0f;
                engine.setModuleBand(m, low, low + random.nextFloat() * 20000.0f);
                // The value ranges from -1 to 6, which includes values outside the accepted range.
                engine.setModuleModel(m, random.nextInt(8) - 1);
            }
            (void)engine.getLatencySamples();
            if (round % 16 == 0)
                engine.reset();
            // Only seed 1 counts rounds, so minimumRounds measures the progress of a single
            // thread.
            if (seed == 1)
                roundsDone.fetch_add(1);
        }
    };

    std::vector<std::thread> setters;
    for (int seed = 1; seed <= 2; ++seed)
        setters.emplace_back(hammer, seed);

    while (blocksDone.load() < minimumBlocks || roundsDone.load() < minimumRounds)
        std::this_thread::yield();
    stop.store(true);

    for (auto& t : setters)
        t.join();
    audio.join();

    EXPECT_TRUE(finite.load());
    EXPECT_GT(latencyCalls.load(), 0);
    EXPECT_EQ(engine.getLatencySamples() == 0, engine.getOversamplingFactor() == 1);
}
