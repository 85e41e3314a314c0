// Saving the plug-in's state after a restore from a state full of junk, as a
// host saves it with every project save and autosave: tens of thousands of
// attributes on one element, or 20 000 MIDI mappings of which the plug-in can
// read 2048. Both stay under the size limit of a state, so both are read. The
// restore itself and the save of a fresh instance are measured alongside.

#include "processor/KSGrelvaneAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
juce::MemoryBlock makeBlob(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

std::string junkAttributes(int count)
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS)";
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"1\"";
    return text + R"(><PARAM id="m1drive" value="12.0"/></PARAMETERS>)";
}

std::string junkMappings(int count)
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><MIDI_MAPPINGS>)";
    for (int i = 0; i < count; ++i)
        text += "<MAP cc=\"" + std::to_string(i % 128) + "\" ch=\"1\" param=\"tone\"/>";
    return text + "</MIDI_MAPPINGS></PARAMETERS>";
}

void restore(KSGrelvaneAudioProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

void saveAfterRestoring(benchmark::State& state, const std::string& text)
{
    KSGrelvaneAudioProcessor p;
    restore(p, makeBlob(text));

    juce::MemoryBlock saved;
    for (auto _ : state)
    {
        p.getStateInformation(saved);
        benchmark::DoNotOptimize(saved.getData());
    }
    state.counters["input bytes"] = static_cast<double>(text.size());
    state.counters["saved bytes"] = static_cast<double>(saved.getSize());
}

void restoring(benchmark::State& state, const std::string& text)
{
    KSGrelvaneAudioProcessor p;
    const auto blob = makeBlob(text);
    for (auto _ : state)
        restore(p, blob);
    state.counters["input bytes"] = static_cast<double>(text.size());
}

void BM_SaveFreshInstance(benchmark::State& state)
{
    KSGrelvaneAudioProcessor p;
    juce::MemoryBlock saved;
    for (auto _ : state)
    {
        p.getStateInformation(saved);
        benchmark::DoNotOptimize(saved.getData());
    }
    state.counters["saved bytes"] = static_cast<double>(saved.getSize());
}

void BM_SaveAfterJunkAttributes(benchmark::State& state)
{
    saveAfterRestoring(state, junkAttributes(static_cast<int>(state.range(0))));
}

void BM_SaveAfterJunkMappings(benchmark::State& state)
{
    saveAfterRestoring(state, junkMappings(static_cast<int>(state.range(0))));
}

void BM_RestoreJunkAttributes(benchmark::State& state)
{
    restoring(state, junkAttributes(static_cast<int>(state.range(0))));
}

void BM_RestoreJunkMappings(benchmark::State& state)
{
    restoring(state, junkMappings(static_cast<int>(state.range(0))));
}
} // namespace

BENCHMARK(BM_SaveFreshInstance)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveAfterJunkAttributes)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAfterJunkMappings)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreJunkAttributes)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreJunkMappings)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
