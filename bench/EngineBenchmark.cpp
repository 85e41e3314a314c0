// Cost of the engine per 48 kHz stereo frame, against the floor it cannot beat
// measured in the same run: one oversampler round trip plus, at the module
// rate, six band pairs of fourth-order Linkwitz-Riley crossovers each followed
// by one anti-aliased shaping step, all from the framework's building blocks.
// The floor is measured twice: with the engine's own table step, and with a
// plain one (single-precision values read by straight lines, the quotient in
// single precision), the step the engine took before its anti-aliasing became
// exact.
//
// Per oversampling factor and block size (32, 128, 512) it runs these cases:
// all six modules engaged on a loud mixed test signal, on a quiet sine (50 Hz
// at -40 dBFS), on a DC offset with 16-bit dither and on full-scale white
// noise, and the default settings (every mix at 0) on the test signal and the
// quiet sine. The table at the end gives ns per frame and the ratios to the
// two floors of the same factor and block size, in CPU time (a busy machine
// preempts the thread); with --benchmark_repetitions it keeps the fastest
// repetition.
//
// It builds against the engine of older revisions as well, so that
// scripts/compare-engine.sh can run the very same cases on an older engine
// and the current one side by side.
//
// The worst case a host must budget for is slow, quiet material, whose steps
// are too short for the anti-aliasing difference quotient. So, at block 512 and
// every factor, a second table sets the quiet sine and a DC offset with noise
// at the level of 16-bit dither against the test signal: for all six modules
// engaged (with the models above and with the default models) and for each
// module engaged alone with each of its models.
// Also the cost of one model evaluation at the anti-aliasing midpoint on slow
// material, and of building one antiderivative table per model.

#include "engine/AntiderivativeTable.h"
#include "engine/DistortionEngine.h"
#include "engine/WaveshaperModels.h"
#include "tests/engine/EngineTestSignals.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int numChannels = 2;
constexpr int numModules = DistortionEngine::numModules;
constexpr int sourceLength = 48000; // one second: whole periods of every tone, so it loops seamlessly
constexpr std::array<int, 3> blockSizes{32, 128, 512};

// One model per module, across the catalogue.
constexpr std::array<int, numModules> benchmarkModels{1, 0, 4, 2, 1, 2};

enum class Settings
{
    engaged,
    defaults,
    engagedDefaultModels,
    alone // one module engaged, with the model given
};

enum class Signal
{
    test,
    quiet,
    dcNoise,
    noise
};

constexpr std::array<Signal, 3> allSignals{Signal::test, Signal::quiet, Signal::dcNoise};

int factorOfChoice(int choice)
{
    return choice == 0 ? 1 : (choice == 1 ? 2 : 4);
}

const juce::AudioBuffer<float>& sourceSignal(Signal signal)
{
    static const auto test = grelvane::test::makeTestSignal(numChannels, sourceLength, hostRate, 0.5f);
    static const auto quiet = []
    {
        juce::AudioBuffer<float> buffer(numChannels, sourceLength);
        for (int c = 0; c < numChannels; ++c)
            for (int n = 0; n < sourceLength; ++n)
                buffer.setSample(c, n,
                                 0.01f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi *
                                                                     50.0 * n / hostRate)));
        return buffer;
    }();
    // An offset of 0.25 with noise of one 16-bit step either way.
    static const auto dcNoise = []
    {
        juce::AudioBuffer<float> buffer(numChannels, sourceLength);
        juce::Random random(23);
        for (int c = 0; c < numChannels; ++c)
            for (int n = 0; n < sourceLength; ++n)
                buffer.setSample(c, n, 0.25f + (random.nextFloat() * 2.0f - 1.0f) / 32768.0f);
        return buffer;
    }();
    // White noise at full scale, its own on each channel.
    static const auto noise = []
    {
        juce::AudioBuffer<float> buffer(numChannels, sourceLength);
        juce::Random random(29);
        for (int c = 0; c < numChannels; ++c)
            for (int n = 0; n < sourceLength; ++n)
                buffer.setSample(c, n, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    }();
    switch (signal)
    {
        case Signal::quiet:
            return quiet;
        case Signal::dcNoise:
            return dcNoise;
        case Signal::noise:
            return noise;
        default:
            return test;
    }
}

// Runs one block per iteration, taking the blocks one after another from the
// looping source, so that every block size sees the same continuous audio.
template <typename Process>
void runBlocks(benchmark::State& state, int blockSize, Signal signal, Process&& process)
{
    const auto& source = sourceSignal(signal);
    juce::AudioBuffer<float> work(numChannels, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        const int first = std::min(blockSize, sourceLength - position);
        for (int c = 0; c < numChannels; ++c)
        {
            work.copyFrom(c, 0, source, c, position, first);
            if (first < blockSize)
                work.copyFrom(c, first, source, c, 0, blockSize - first);
        }
        position = (position + blockSize) % sourceLength;

        process(work);
        benchmark::DoNotOptimize(work.getReadPointer(0));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed(state.iterations() * blockSize);
}

void engineProcess(benchmark::State& state)
{
    const int choice = static_cast<int>(state.range(0));
    const int blockSize = static_cast<int>(state.range(1));
    const auto settings = static_cast<Settings>(state.range(2));
    const auto signal = static_cast<Signal>(state.range(3));

    DistortionEngine engine;
    engine.setOversampling(choice);
    engine.prepare(hostRate, blockSize, numChannels);
    const auto engage = [&](int module, int model)
    {
        engine.setModuleMix(module, 1.0f);
        engine.setModuleDrive(module, 12.0f);
        engine.setModuleModel(module, model);
    };
    switch (settings)
    {
        case Settings::engaged:
            for (int m = 0; m < numModules; ++m)
                engage(m, benchmarkModels[static_cast<std::size_t>(m)]);
            break;
        case Settings::engagedDefaultModels:
            for (int m = 0; m < numModules; ++m)
                engage(m, 0);
            break;
        case Settings::alone:
            engage(static_cast<int>(state.range(4)), static_cast<int>(state.range(5)));
            break;
        case Settings::defaults:
            break;
    }

    // Past the ramps, as a running instance would be.
    juce::AudioBuffer<float> settle(numChannels, blockSize);
    for (int i = 0; i < static_cast<int>(hostRate * 0.05) / blockSize + 1; ++i)
    {
        settle.clear();
        engine.process(settle);
    }

    runBlocks(state, blockSize, signal, [&](juce::AudioBuffer<float>& buffer) { engine.process(buffer); });
}

// The engine's own anti-aliased step on a model's table.
class TableStep
{
public:
    using Table = grelvane::AntiderivativeTable;
    using Integral = decltype(std::declval<const Table&>().lookup(0.0f)); // float in older engines

    explicit TableStep(const Table& tableToUse) noexcept
        : table(&tableToUse)
    {
    }

    float operator()(float driven, std::size_t channel) noexcept
    {
        const Integral integral = table->lookup(driven);
        const float shaped = table->shapeStep(previous[channel], previousIntegral[channel], driven, integral);
        previous[channel] = driven;
        previousIntegral[channel] = integral;
        return shaped;
    }

private:
    const Table* table;
    std::array<float, numChannels> previous{};
    std::array<Integral, numChannels> previousIntegral{};
};

// The step before the anti-aliasing became exact: the running integral of the
// model in single precision at the table's nodes, read by straight lines, and
// the quotient in single precision; steps too short take the model's midpoint
// form as the engine's do.
class PlainStep
{
public:
    using Table = grelvane::AntiderivativeTable;
    static constexpr int numEntries = 8193;

    explicit PlainStep(const Table& tableToUse)
        : midpoint(&tableToUse.getMidpointShaper())
    {
        const double step = 24.0 / (numEntries - 1);
        double sum = 0.0;
        for (std::size_t i = 1; i < values.size(); ++i)
        {
            const double mid = (static_cast<double>(i) - 0.5) * step - 12.0;
            sum += tableToUse.evaluate(static_cast<float>(mid)) * step;
            values[i] = static_cast<float>(sum);
        }
        lowSlope = tableToUse.evaluate(-12.0f);
        highSlope = tableToUse.evaluate(12.0f);
    }

    float operator()(float driven, std::size_t channel) noexcept
    {
        const float integral = lookup(driven);
        const float delta = driven - previous[channel];
        const float shaped = std::abs(delta) > 0.0001f
                                 ? (integral - previousIntegral[channel]) / delta
                                 : midpoint->evaluate((previous[channel] + driven) * 0.5f);
        previous[channel] = driven;
        previousIntegral[channel] = integral;
        return shaped;
    }

private:
    float lookup(float v) const noexcept
    {
        if (!(v > -12.0f))
            return (v + 12.0f) * lowSlope;
        if (v >= 12.0f)
            return (v - 12.0f) * highSlope + values.back();
        const float q = (v + 12.0f) * (1024.0f / 3.0f);
        const int j = std::min(static_cast<int>(q), numEntries - 2);
        const float w = q - static_cast<float>(j);
        return (1.0f - w) * values[static_cast<std::size_t>(j)] + w * values[static_cast<std::size_t>(j) + 1];
    }

    const grelvane::MidpointShaper* midpoint;
    std::array<float, numEntries> values{};
    float lowSlope = 0.0f;
    float highSlope = 0.0f;
    std::array<float, numChannels> previous{};
    std::array<float, numChannels> previousIntegral{};
};

// The floor: nothing but the oversampler round trip and, per module, the band
// pair and one anti-aliased step, written as plainly as it can be.
template <typename Step>
class Floor
{
public:
    Floor(int factorToUse, int blockSize)
        : factor(factorToUse)
    {
        if (factor > 1)
        {
            oversampler = std::make_unique<juce::dsp::Oversampling<float>>(
                numChannels, factor == 2 ? 1 : 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                true, false);
            oversampler->initProcessing(static_cast<std::size_t>(blockSize));
        }

        const juce::dsp::ProcessSpec spec{hostRate * factor, static_cast<juce::uint32>(blockSize * factor),
                                          numChannels};
        for (int m = 0; m < numModules; ++m)
        {
            auto& stage = stages[static_cast<std::size_t>(m)];
            stage.step = std::make_unique<Step>(
                grelvane::getAntiderivativeTable(m, benchmarkModels[static_cast<std::size_t>(m)]));
            stage.low.prepare(spec);
            stage.high.prepare(spec);
            stage.low.setCutoffFrequency(20.0f);
            stage.high.setCutoffFrequency(20000.0f);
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
        std::unique_ptr<Step> step;
    };

    void processStages(juce::dsp::AudioBlock<float>& block) noexcept
    {
        const float drive = 3.981072f;
        for (auto& stage : stages)
        {
            auto& step = *stage.step;
            for (std::size_t n = 0; n < block.getNumSamples(); ++n)
                for (std::size_t c = 0; c < numChannels; ++c)
                {
                    float& sample = block.getChannelPointer(c)[n];
                    float unused = 0.0f;
                    float aboveLow = 0.0f;
                    float band = 0.0f;
                    stage.low.processSample(static_cast<int>(c), sample, unused, aboveLow);
                    stage.high.processSample(static_cast<int>(c), aboveLow, band, unused);
                    sample = step(band * drive, c);
                }
        }
    }

    int factor;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    std::array<Stage, numModules> stages;
};

template <typename Step>
void floorProcess(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(1));
    Floor<Step> floor(factorOfChoice(static_cast<int>(state.range(0))), blockSize);
    runBlocks(state, blockSize, Signal::test,
              [&](juce::AudioBuffer<float>& buffer) { floor.process(buffer); });
}

// One shaping step on slow material, where every step takes the midpoint
// branch: a ramp of 0.00005 per sample across the model's range.
void midpointStep(benchmark::State& state)
{
    const int algorithm = static_cast<int>(state.range(0));
    const int model = static_cast<int>(state.range(1));
    const auto& table = grelvane::getAntiderivativeTable(algorithm, model);
    float previous = -2.0f;
    TableStep::Integral previousIntegral = table.lookup(previous);

    for (auto _ : state)
    {
        const float current = previous >= 2.0f ? -2.0f : previous + 0.00005f;
        const TableStep::Integral integral = table.lookup(current);
        benchmark::DoNotOptimize(table.shapeStep(previous, previousIntegral, current, integral));
        previous = current;
        previousIntegral = integral;
    }
    state.SetLabel(std::string(grelvane::getAlgorithmName(algorithm)) + " / " +
                   grelvane::getModelName(algorithm, model));
}

void tableBuild(benchmark::State& state)
{
    const int algorithm = static_cast<int>(state.range(0));
    const int model = static_cast<int>(state.range(1));
    auto table = std::make_unique<grelvane::AntiderivativeTable>();
    for (auto _ : state)
    {
        table->build(algorithm, model);
        benchmark::DoNotOptimize(table->lookup(grelvane::AntiderivativeTable::range));
    }
    state.SetLabel(std::string(grelvane::getAlgorithmName(algorithm)) + " / " +
                   grelvane::getModelName(algorithm, model));
}

const char* signalSuffix(Signal signal)
{
    switch (signal)
    {
        case Signal::quiet:
            return "-quiet";
        case Signal::dcNoise:
            return "-dc";
        case Signal::noise:
            return "-noise";
        default:
            return "";
    }
}

std::string caseName(Settings settings, Signal signal)
{
    const char* what = settings == Settings::engaged    ? "engaged"
                       : settings == Settings::defaults ? "defaults"
                                                        : "engaged-default-models";
    return what + std::string(signalSuffix(signal));
}

// The name of one module engaged alone with one of its models, without blanks.
std::string aloneName(int algorithm, int model)
{
    auto name = std::string("alone-") + grelvane::getAlgorithmName(algorithm) + "-" +
                grelvane::getModelName(algorithm, model);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

// The rows of the table for slow, quiet material: a label and the case name
// without its signal suffix.
std::vector<std::pair<std::string, std::string>> worstCaseRows()
{
    std::vector<std::pair<std::string, std::string>> rows{
        {"all six", "engaged"}, {"all six, default models", "engaged-default-models"}};
    for (int algorithm = 0; algorithm < grelvane::numAlgorithms; ++algorithm)
        for (int model = 0; model < grelvane::getNumModels(algorithm); ++model)
            rows.emplace_back(std::string(grelvane::getAlgorithmName(algorithm)) + " / " +
                                  grelvane::getModelName(algorithm, model),
                              aloneName(algorithm, model));
    return rows;
}

constexpr int worstCaseBlockSize = 512;

std::string blockName(const std::string& what, int factor, int blockSize)
{
    return what + "/" + std::to_string(factor) + "x/b" + std::to_string(blockSize);
}

void registerBenchmarks()
{
    for (int choice = 0; choice < 3; ++choice)
    {
        const int factor = factorOfChoice(choice);
        for (const int blockSize : blockSizes)
        {
            benchmark::RegisterBenchmark(blockName("floor", factor, blockSize).c_str(),
                                         floorProcess<TableStep>)
                ->Args({choice, blockSize});
            benchmark::RegisterBenchmark(blockName("floor-before", factor, blockSize).c_str(),
                                         floorProcess<PlainStep>)
                ->Args({choice, blockSize});
            const auto add = [&](Settings settings, Signal signal)
            {
                benchmark::RegisterBenchmark(
                    blockName(std::string("engine/") + caseName(settings, signal), factor, blockSize).c_str(),
                    engineProcess)
                    ->Args({choice, blockSize, static_cast<int>(settings), static_cast<int>(signal), 0, 0});
            };
            for (const auto signal : {Signal::test, Signal::quiet, Signal::dcNoise, Signal::noise})
                add(Settings::engaged, signal);
            for (const auto signal : {Signal::test, Signal::quiet})
                add(Settings::defaults, signal);
        }

        // Slow, quiet material at one block size; the runs above already
        // cover all six engaged with the benchmark's models. Shorter runs
        // keep the whole set affordable.
        const auto add = [&](const std::string& name, Settings settings, Signal signal, int module, int model)
        {
            benchmark::RegisterBenchmark(blockName("engine/" + name, factor, worstCaseBlockSize).c_str(),
                                         engineProcess)
                ->Args({choice, worstCaseBlockSize, static_cast<int>(settings), static_cast<int>(signal),
                        module, model})
                ->MinTime(0.1);
        };
        for (const auto signal : allSignals)
            add(caseName(Settings::engagedDefaultModels, signal), Settings::engagedDefaultModels, signal, 0,
                0);
        for (int algorithm = 0; algorithm < grelvane::numAlgorithms; ++algorithm)
            for (int model = 0; model < grelvane::getNumModels(algorithm); ++model)
                for (const auto signal : allSignals)
                    add(aloneName(algorithm, model) + signalSuffix(signal), Settings::alone, signal,
                        algorithm, model);
    }

    for (int algorithm = 0; algorithm < grelvane::numAlgorithms; ++algorithm)
        for (int model = 0; model < grelvane::getNumModels(algorithm); ++model)
            benchmark::RegisterBenchmark("midpoint_step", midpointStep)->Args({algorithm, model});

    for (int algorithm = 0; algorithm < grelvane::numAlgorithms; ++algorithm)
        for (int model = 0; model < grelvane::getNumModels(algorithm); ++model)
            benchmark::RegisterBenchmark("table_build", tableBuild)
                ->Args({algorithm, model})
                ->Unit(benchmark::kMicrosecond);
}

// Passes every result on to the console and keeps the fastest time per frame
// of every engine and floor run for the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter()
        : benchmark::ConsoleReporter(OO_None)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            const auto name = run.run_name.function_name;
            const bool perBlock = name.rfind("engine/", 0) == 0 || name.rfind("floor", 0) == 0;
            if (!perBlock || run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const auto blockSize = std::stod(name.substr(name.rfind("/b") + 2));
            const double ns = run.GetAdjustedCPUTime() * nanosecondsPer(run.time_unit) / blockSize;
            const auto found = nsPerFrame.find(name);
            nsPerFrame[name] = found == nsPerFrame.end() ? ns : std::min(found->second, ns);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printTable() const
    {
        std::printf(
            "\nns per 48 kHz stereo frame (x: ratios to the floor of the same factor and block size,\n"
            "then to the floor with the plain table step of before)\n");
        std::printf("%-24s", "case");
        for (const int blockSize : blockSizes)
            std::printf("  %25s", ("block " + std::to_string(blockSize)).c_str());
        std::printf("\n");

        for (const int factor : {1, 2, 4})
        {
            for (const char* what :
                 {"floor", "floor-before", "engine/engaged", "engine/engaged-quiet", "engine/engaged-dc",
                  "engine/engaged-noise", "engine/defaults", "engine/defaults-quiet"})
            {
                const std::string label = std::to_string(factor) + "x " +
                                          (std::string(what).substr(std::string(what).find('/') + 1));
                std::printf("%-24s", label.c_str());
                for (const int blockSize : blockSizes)
                {
                    const double ns = get(blockName(what, factor, blockSize));
                    const double floor = get(blockName("floor", factor, blockSize));
                    const double floorBefore = get(blockName("floor-before", factor, blockSize));
                    if (ns > 0.0 && floor > 0.0 && floorBefore > 0.0)
                        std::printf("  %9.1f (%5.2fx %5.2fx)", ns, ns / floor, ns / floorBefore);
                    else if (ns > 0.0)
                        std::printf("  %9.1f %15s", ns, "");
                    else
                        std::printf("  %25s", "-");
                }
                std::printf("\n");
            }
        }

        std::printf("\ngoals (block 512 unless named): engine / floor <= 1.0; defaults / engaged <= 0.25;\n"
                    "engaged quiet / engaged <= 1.2; block 32 / block 512 <= 1.1\n");
        for (const int factor : {1, 2, 4})
        {
            const auto at = [&](const char* what, int blockSize = 512)
            { return get(blockName(std::string("engine/") + what, factor, blockSize)); };
            const double engaged = at("engaged");
            const double floor = get(blockName("floor", factor, 512));
            if (engaged <= 0.0)
                continue;
            std::printf("  %dx: engine/floor %.2f  defaults/engaged %.2f  defaults-quiet/engaged %.2f  "
                        "quiet/engaged %.2f  b32/b512 %.2f  b128/b512 %.2f\n",
                        factor, floor > 0.0 ? engaged / floor : 0.0, at("defaults") / engaged,
                        at("defaults-quiet") / engaged, at("engaged-quiet") / engaged,
                        at("engaged", 32) / engaged, at("engaged", 128) / engaged);
        }

        printWorstCaseTable();
    }

private:
    // Per factor: ns per frame on the test signal, and the quiet sine and the
    // DC offset with noise as ratios to it.
    void printWorstCaseTable() const
    {
        std::printf("\nslow, quiet material against the test signal, block %d: ns per frame on the test "
                    "signal,\nand the ratio to it of the quiet sine (50 Hz, -40 dBFS) and of a DC offset "
                    "with 16-bit dither noise\n",
                    worstCaseBlockSize);
        std::printf("%-30s", "case");
        for (const int factor : {1, 2, 4})
            std::printf("  %6dx test  quiet     dc", factor);
        std::printf("\n");

        struct Worst
        {
            double ratio = 0.0;
            std::string row;
        };
        std::map<int, Worst> worst;
        for (const auto& [label, name] : worstCaseRows())
        {
            std::printf("%-30s", label.c_str());
            for (const int factor : {1, 2, 4})
            {
                const auto at = [&](Signal signal) {
                    return get(
                        blockName("engine/" + name + signalSuffix(signal), factor, worstCaseBlockSize));
                };
                const double test = at(Signal::test);
                if (test <= 0.0)
                {
                    std::printf("  %11s  %5s  %5s", "-", "-", "-");
                    continue;
                }
                std::printf("  %11.1f", test);
                for (const auto signal : {Signal::quiet, Signal::dcNoise})
                {
                    const double ratio = at(signal) / test;
                    if (at(signal) <= 0.0)
                    {
                        std::printf("  %5s", "-");
                        continue;
                    }
                    std::printf("  %5.2f", ratio);
                    if (ratio > worst[factor].ratio)
                        worst[factor] = {ratio, label + (signal == Signal::quiet ? ", quiet" : ", dc")};
                }
            }
            std::printf("\n");
        }

        std::printf("\ngoal: quiet and DC-like input / test signal <= 1.1 for every case and factor\n");
        for (const auto& [factor, w] : worst)
            std::printf("  %dx: worst %.2f (%s)\n", factor, w.ratio, w.row.c_str());
    }

    static double nanosecondsPer(benchmark::TimeUnit unit)
    {
        switch (unit)
        {
            case benchmark::kSecond:
                return 1.0e9;
            case benchmark::kMillisecond:
                return 1.0e6;
            case benchmark::kMicrosecond:
                return 1.0e3;
            default:
                return 1.0;
        }
    }

    double get(const std::string& name) const
    {
        const auto found = nsPerFrame.find(name);
        return found == nsPerFrame.end() ? 0.0 : found->second;
    }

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
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
