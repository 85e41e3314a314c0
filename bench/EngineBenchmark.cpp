// Cost of the engine per 48 kHz stereo frame at block 512 and each
// oversampling factor, against the floor it cannot beat: one oversampler round
// trip plus, at the module rate, six band pairs of fourth-order Linkwitz-Riley
// crossovers each followed by one anti-aliased shaping step. Also the cost of
// building one antiderivative table per model.

#include "engine/AntiderivativeTable.h"
#include "engine/DistortionEngine.h"
#include "engine/WaveshaperModels.h"
#include "tests/engine/EngineTestSignals.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int numModules = DistortionEngine::numModules;

// One model per module, across the catalogue.
constexpr std::array<int, numModules> benchmarkModels{1, 0, 4, 2, 1, 2};

int factorOfChoice(int choice)
{
    return choice == 0 ? 1 : (choice == 1 ? 2 : 4);
}

// Runs one block per iteration on a fresh copy of the same input.
template <typename Process>
void runBlocks(benchmark::State& state, Process&& process)
{
    const auto input = grelvane::test::makeTestSignal(numChannels, blockSize, hostRate, 0.5f);
    juce::AudioBuffer<float> work(numChannels, blockSize);

    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
            work.copyFrom(c, 0, input, c, 0, blockSize);
        process(work);
        benchmark::DoNotOptimize(work.getReadPointer(0));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed(state.iterations() * blockSize);
}

void engineProcess(benchmark::State& state)
{
    const int choice = static_cast<int>(state.range(0));
    DistortionEngine engine;
    engine.setOversampling(choice);
    engine.prepare(hostRate, blockSize, numChannels);
    for (int m = 0; m < numModules; ++m)
    {
        engine.setModuleMix(m, 1.0f);
        engine.setModuleDrive(m, 12.0f);
        engine.setModuleModel(m, benchmarkModels[static_cast<std::size_t>(m)]);
    }

    runBlocks(state, [&](juce::AudioBuffer<float>& buffer) { engine.process(buffer); });
}

// The floor: nothing but the oversampler round trip and, per module, the band
// pair and one anti-aliased step, written as plainly as it can be.
class Floor
{
public:
    explicit Floor(int factorToUse)
        : factor(factorToUse)
    {
        if (factor > 1)
        {
            oversampler = std::make_unique<juce::dsp::Oversampling<float>>(
                numChannels, factor == 2 ? 1 : 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                true, false);
            oversampler->initProcessing(blockSize);
        }

        const juce::dsp::ProcessSpec spec{hostRate * factor, static_cast<juce::uint32>(blockSize * factor),
                                          numChannels};
        for (int m = 0; m < numModules; ++m)
        {
            auto& stage = stages[static_cast<std::size_t>(m)];
            stage.low.prepare(spec);
            stage.high.prepare(spec);
            stage.low.setCutoffFrequency(20.0f);
            stage.high.setCutoffFrequency(20000.0f);
            stage.table = &grelvane::getAntiderivativeTable(m, benchmarkModels[static_cast<std::size_t>(m)]);
        }
    }

    void process(juce::AudioBuffer<float>& buffer) noexcept
    {
        juce::dsp::AudioBlock<float> block(buffer);
        if (oversampler == nullptr)
        {
            processStages(block);
            return;
        }
        auto up = oversampler->processSamplesUp(block);
        processStages(up);
        oversampler->processSamplesDown(block);
    }

private:
    struct Stage
    {
        juce::dsp::LinkwitzRileyFilter<float> low;
        juce::dsp::LinkwitzRileyFilter<float> high;
        const grelvane::AntiderivativeTable* table = nullptr;
        std::array<float, numChannels> previous{};
        std::array<float, numChannels> previousIntegral{};
    };

    void processStages(juce::dsp::AudioBlock<float>& block) noexcept
    {
        const float drive = 3.981072f;
        for (auto& stage : stages)
            for (std::size_t n = 0; n < block.getNumSamples(); ++n)
                for (std::size_t c = 0; c < numChannels; ++c)
                {
                    float& sample = block.getChannelPointer(c)[n];
                    float unused = 0.0f;
                    float aboveLow = 0.0f;
                    float band = 0.0f;
                    stage.low.processSample(static_cast<int>(c), sample, unused, aboveLow);
                    stage.high.processSample(static_cast<int>(c), aboveLow, band, unused);
                    const float driven = band * drive;
                    const float integral = stage.table->lookup(driven);
                    sample = stage.table->shapeStep(stage.previous[c], stage.previousIntegral[c], driven,
                                                    integral);
                    stage.previous[c] = driven;
                    stage.previousIntegral[c] = integral;
                }
    }

    int factor;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    std::array<Stage, numModules> stages;
};

void floorProcess(benchmark::State& state)
{
    Floor floor(factorOfChoice(static_cast<int>(state.range(0))));
    runBlocks(state, [&](juce::AudioBuffer<float>& buffer) { floor.process(buffer); });
}

void tableBuild(benchmark::State& state)
{
    const int algorithm = static_cast<int>(state.range(0));
    const int model = static_cast<int>(state.range(1));
    auto table = std::make_unique<grelvane::AntiderivativeTable>();
    for (auto _ : state)
    {
        table->build(algorithm, model);
        benchmark::DoNotOptimize(table->getEntry(grelvane::AntiderivativeTable::numEntries - 1));
    }
    state.SetLabel(std::string(grelvane::getAlgorithmName(algorithm)) + " / " +
                   grelvane::getModelName(algorithm, model));
}

void registerBenchmarks()
{
    for (int choice = 0; choice < 3; ++choice)
    {
        const auto suffix = std::to_string(factorOfChoice(choice)) + "x";
        benchmark::RegisterBenchmark(("engine/" + suffix).c_str(), engineProcess)->Arg(choice);
        benchmark::RegisterBenchmark(("floor/" + suffix).c_str(), floorProcess)->Arg(choice);
    }

    for (int algorithm = 0; algorithm < grelvane::numAlgorithms; ++algorithm)
        for (int model = 0; model < grelvane::getNumModels(algorithm); ++model)
            benchmark::RegisterBenchmark("table_build", tableBuild)
                ->Args({algorithm, model})
                ->Unit(benchmark::kMicrosecond);
}

// Passes every result on to the console and keeps the time per frame of the
// engine and floor runs for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            const auto name = run.benchmark_name();
            const bool perBlock = name.rfind("engine/", 0) == 0 || name.rfind("floor/", 0) == 0;
            if (perBlock && run.run_type == Run::RT_Iteration && run.time_unit == benchmark::kNanosecond)
                nsPerFrame[name.substr(0, name.find('/', name.find('/') + 1))] =
                    run.GetAdjustedRealTime() / blockSize;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        std::printf("\nengine / floor, ns per 48 kHz stereo frame at block %d:\n", blockSize);
        for (const char* factor : {"1x", "2x", "4x"})
        {
            const auto engine = nsPerFrame.find(std::string("engine/") + factor);
            const auto floor = nsPerFrame.find(std::string("floor/") + factor);
            if (engine == nsPerFrame.end() || floor == nsPerFrame.end())
                continue;
            std::printf("  %s: engine %8.2f ns  floor %8.2f ns  ratio %.2f\n", factor, engine->second,
                        floor->second, engine->second / floor->second);
        }
    }

private:
    std::map<std::string, double> nsPerFrame;
};
} // namespace

int main(int argc, char** argv)
{
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
