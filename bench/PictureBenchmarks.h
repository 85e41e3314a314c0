#pragma once

#include "bench/PictureFolder.h"
#include "editor/FilmstripRenderer.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The pixels a renderer keeps (ARGB, 4 bytes each).
inline double keptBytes(const FilmstripRenderer& r)
{
    double bytes = 0.0;
    const auto add = [&](const FilmstripRenderer::KeptDraw& d)
    { bytes += 4.0 * d.pixels.getWidth() * d.pixels.getHeight(); };

    add(r.keptShadow);
    add(r.keptGlow);
    for (const auto& d : r.keptKnobShadows)
        add(d);
    for (const auto& d : r.keptSliderShadows)
        add(d);
    for (const auto& d : r.keptSliders)
        add(d);
    for (const auto& d : r.keptKnobs)
        add(d);
    for (const auto& d : r.keptSpecialKnobs)
        add(d);
    return bytes;
}

// The main of a benchmark on the editor's pictures: reads the benchmark
// options and then the pictures' folder into pictures, and runs the
// benchmarks with the framework set up.
inline int runPictureBenchmarks(int argc, char** argv, juce::File& pictures)
{
    benchmark::Initialize(&argc, argv);
    pictures = pictureFolder(argc, argv);

    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
