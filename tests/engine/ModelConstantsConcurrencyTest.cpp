#include "engine/WaveshaperModels.h"

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>
#include <vector>

using namespace grelvane;

namespace
{
// Every model at a few inputs, in catalogue order.
std::vector<float> evaluateAll()
{
    std::vector<float> out;
    for (int algorithm = 0; algorithm < numAlgorithms; ++algorithm)
        for (int model = 0; model < getNumModels(algorithm); ++model)
            for (float x : {-1.2f, -0.3f, 0.05f, 0.7f})
                out.push_back(evaluateModel(algorithm, model, x));
    return out;
}
} // namespace

// This executable's only test, so that the models' constants are first
// computed here, by several threads at once.
TEST(WaveshaperModelConstants, FirstUseFromSeveralThreadsAtOnce)
{
    constexpr int threadCount = 4;
    std::latch start{threadCount};
    std::array<std::vector<float>, threadCount> results;
    std::vector<std::thread> threads;

    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(
            [&start, &results, t]
            {
                start.arrive_and_wait();
                results[static_cast<size_t>(t)] = evaluateAll();
            });
    for (auto& thread : threads)
        thread.join();

    const auto expected = evaluateAll();
    for (const auto& result : results)
        EXPECT_EQ(result, expected);
}
