#pragma once

// Runs of the engine that touch every setting while audio flows: mixes rising
// from 0 and falling back, models (Studio Tape and the diodes included)
// changed while a module is idle and while it is engaged, band, drive and
// output changes, shelves set and returned to neutral, and oversampling
// switches, every model at every factor. The audio alternates loud broadband
// passages, a quiet low sine (whose steps take the anti-aliasing midpoint
// branch) and silence.

#include "EngineTestSignals.h"
#include "engine/DistortionEngine.h"
#include "engine/WaveshaperModels.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace grelvane::test
{
struct EngineScenario
{
    struct Event
    {
        double seconds;
        std::function<void(DistortionEngine&)> apply;
    };

    std::string name;
    double rate;
    int channels;
    int preparedBlockSize;
    std::vector<int> blockSizes; // used in turn; one may exceed the prepared size
    double seconds;
    std::function<void(DistortionEngine&)> beforePrepare;
    std::vector<Event> events; // in time order, applied before the block they fall in
};

// Loud, quiet and silent passages of `passage` seconds in turn.
inline juce::AudioBuffer<float> makeScenarioSignal(int channels, int samples, double rate, double passage)
{
    auto buffer = makeTestSignal(channels, samples, rate);
    const auto passageLength = static_cast<int>(rate * passage);
    for (int n = 0; n < samples; ++n)
    {
        const int kind = (n / passageLength) % 3;
        const double t = n / rate;
        for (int c = 0; c < channels; ++c)
        {
            if (kind == 1)
                buffer.setSample(
                    c, n,
                    0.01f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 50.0 * t)));
            else if (kind == 2)
                buffer.setSample(c, n, 0.0f);
        }
    }
    return buffer;
}

inline juce::AudioBuffer<float> scenarioInput(const EngineScenario& scenario)
{
    return makeScenarioSignal(scenario.channels, static_cast<int>(scenario.rate * scenario.seconds),
                              scenario.rate, 0.15);
}

// The scenario's output for its own input, or for the one given.
inline juce::AudioBuffer<float> renderScenario(const EngineScenario& scenario,
                                               const std::function<void(DistortionEngine&)>& configure = {},
                                               juce::AudioBuffer<float> buffer = {})
{
    DistortionEngine engine;
    if (configure)
        configure(engine);
    if (scenario.beforePrepare)
        scenario.beforePrepare(engine);
    engine.prepare(scenario.rate, scenario.preparedBlockSize, scenario.channels);

    if (buffer.getNumSamples() == 0)
        buffer = scenarioInput(scenario);
    const int length = buffer.getNumSamples();
    std::size_t nextEvent = 0;
    std::size_t nextSize = 0;

    for (int start = 0; start < length;)
    {
        while (nextEvent < scenario.events.size() &&
               scenario.events[nextEvent].seconds * scenario.rate <= static_cast<double>(start))
            scenario.events[nextEvent++].apply(engine);

        const int size =
            std::min(scenario.blockSizes[nextSize++ % scenario.blockSizes.size()], length - start);
        juce::AudioBuffer<float> piece(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       size);
        engine.process(piece);
        start += size;
    }
    return buffer;
}

inline std::vector<EngineScenario> engineScenarios()
{
    using E = DistortionEngine;
    const auto engage = [](int module, float mix, float driveDb, int model)
    {
        return [=](E& e)
        {
            e.setModuleMix(module, mix);
            e.setModuleDrive(module, driveDb);
            e.setModuleModel(module, model);
        };
    };
    const auto mix = [](int module, float amount) { return [=](E& e) { e.setModuleMix(module, amount); }; };
    const auto model = [](int module, int index) { return [=](E& e) { e.setModuleModel(module, index); }; };

    std::vector<EngineScenario> scenarios;

    // Idle at first, then engaged module by module, changed while engaged and
    // while idle, and idle again.
    scenarios.push_back(
        {"automation, 48 kHz stereo 4x",
         48000.0,
         2,
         256,
         {256, 256, 200, 256, 31},
         1.6,
         [](E& e) { e.setOversampling(2); },
         {
             {0.10, engage(0, 1.0f, 12.0f, 1)},
             {0.14, engage(1, 0.6f, 6.0f, 0)},
             {0.18, engage(2, 1.0f, 12.0f, 4)},
             {0.22, engage(3, 0.5f, 18.0f, 2)},
             {0.26, engage(4, 1.0f, 12.0f, 1)},
             {0.30, engage(5, 1.0f, 12.0f, 2)},
             {0.40, mix(2, 0.0f)},
             {0.45, [](E& e) { e.setModuleBand(3, 300.0f, 6000.0f); }},
             {0.50, model(4, 2)},
             {0.55, [](E& e) { e.setModuleOutput(2, -6.0f); }}, // idle module with a gain
             {0.60, mix(1, 0.0f)},
             {0.62, model(1, 1)}, // Studio Tape chosen while idle: its equaliser runs all the same
             {0.70, mix(1, 1.0f)},
             {0.72, [](E& e) { e.setModuleDrive(1, 20.0f); }},
             {0.80, mix(2, 0.8f)},
             {0.85,
              [](E& e)
              {
                  e.setTone(40.0f);
                  e.setFocus(60.0f);
              }},
             {0.95,
              [](E& e)
              {
                  e.setTone(0.0f);
                  e.setFocus(0.0f);
              }},
             {1.00,
              [](E& e)
              {
                  for (int m = 0; m < E::numModules; ++m)
                      e.setModuleMix(m, 0.0f);
              }},
             {1.05, [](E& e) { e.setModuleDrive(4, 3.0f); }}, // a drive ramp while idle
             {1.20, [](E& e) { e.setModuleOutput(2, 0.0f); }},
             {1.30, mix(4, 1.0f)},
             {1.35,
              [](E& e)
              {
                  e.setLowCut(120.0f);
                  e.setHighCut(9000.0f);
              }},
             {1.45, mix(4, 0.0f)},
         }});

    // Oversampling switched while running, each factor's oversampler coming
    // into use for the first time; blocks of odd sizes and longer than announced.
    scenarios.push_back({"factor changes, 44.1 kHz mono",
                         44100.0,
                         1,
                         300,
                         {300, 77, 300, 512, 1},
                         1.2,
                         [](E& e) { e.setOversampling(0); },
                         {
                             {0.05, engage(3, 1.0f, 6.0f, 0)},
                             {0.05, engage(5, 0.7f, 9.0f, 1)},
                             {0.30, [](E& e) { e.setOversampling(1); }},
                             {0.40, mix(0, 0.5f)},
                             {0.55, mix(3, 0.0f)},
                             {0.60, [](E& e) { e.setOversampling(2); }},
                             {0.62, engage(4, 1.0f, 3.0f, 0)},
                             {0.75, model(5, 2)},
                             {0.90, mix(0, 0.0f)},
                             {1.00, mix(5, 0.0f)},
                         }});

    // Quiet material at low drive: almost every step of every model takes the
    // midpoint branch. Every model of every module comes in turn.
    const auto everyModelOnQuietMaterial = [&](std::string name, double rate, int channels, int choice)
    {
        EngineScenario quiet{std::move(name),
                             rate,
                             channels,
                             512,
                             {512, 384},
                             1.8,
                             [choice](E& e)
                             {
                                 e.setOversampling(choice);
                                 for (int m = 0; m < E::numModules; ++m)
                                 {
                                     e.setModuleMix(m, 1.0f);
                                     e.setModuleBand(m, 20.0f + 10.0f * m, 20000.0f - 1000.0f * m);
                                 }
                             },
                             {}};
        for (int step = 0; step < 6; ++step)
            for (int m = 0; m < E::numModules; ++m)
            {
                const int count = grelvane::getNumModels(m);
                quiet.events.push_back({0.05 + step * 0.28, model(m, step % count)});
                quiet.events.push_back({0.05 + step * 0.28, [m, step](E& e) {
                                            e.setModuleDrive(m, static_cast<float>((step * 5 + m * 3) % 24));
                                        }});
            }
        return quiet;
    };
    scenarios.push_back(
        everyModelOnQuietMaterial("every model on quiet material, 96 kHz stereo 2x", 96000.0, 2, 1));

    // The defaults, then idle modules given gains and drive ramps, one of them
    // engaged for a while.
    scenarios.push_back({"defaults, 48 kHz stereo 2x",
                         48000.0,
                         2,
                         480,
                         {480},
                         1.2,
                         {},
                         {
                             {0.30, [](E& e) { e.setModuleOutput(3, -3.0f); }},
                             {0.45, [](E& e) { e.setModuleDrive(4, 12.0f); }},
                             {0.50, [](E& e) { e.setModuleOutput(5, 4.0f); }},
                             {0.60, [](E& e) { e.setModuleOutput(3, 0.0f); }},
                             {0.70, mix(4, 1.0f)},
                             {0.90, mix(4, 0.0f)},
                         }});

    // The same at the other two factors.
    scenarios.push_back(
        everyModelOnQuietMaterial("every model on quiet material, 44.1 kHz mono 1x", 44100.0, 1, 0));
    scenarios.push_back(
        everyModelOnQuietMaterial("every model on quiet material, 48 kHz stereo 4x", 48000.0, 2, 2));

    // Studio Tape idle behind another idle module whose crossovers run alike:
    // its equaliser keeps running all the same, so its mix can rise later.
    scenarios.push_back({"Studio Tape idle behind an idle module, 44.1 kHz stereo",
                         44100.0,
                         2,
                         256,
                         {256},
                         0.5,
                         [](E& e)
                         {
                             e.setOversampling(0);
                             e.setModuleModel(1, 1);
                         },
                         {
                             {0.20, mix(1, 1.0f)},
                         }});

    return scenarios;
}

// A digest of the output per stretch of `chunk` frames, every channel; an
// exact zero counts the same whatever its sign.
inline std::vector<std::uint64_t> digestOf(const juce::AudioBuffer<float>& buffer, int chunk = 8192)
{
    std::vector<std::uint64_t> digests;
    for (int start = 0; start < buffer.getNumSamples(); start += chunk)
    {
        std::uint64_t hash = 14695981039346656037ull;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int n = start; n < std::min(start + chunk, buffer.getNumSamples()); ++n)
            {
                const float sample = buffer.getSample(c, n);
                std::uint32_t bits = 0;
                if (sample != 0.0f)
                    std::memcpy(&bits, &sample, sizeof bits);
                for (int byte = 0; byte < 4; ++byte)
                {
                    hash ^= (bits >> (8 * byte)) & 0xffu;
                    hash *= 1099511628211ull;
                }
            }
        digests.push_back(hash);
    }
    return digests;
}
} // namespace grelvane::test
