#pragma once

#include "bench/PictureFolder.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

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
