// Cost of one paint of the filmstrip renderer (shadows, glow, band thumbs,
// knobs and clip light) into an image of the window's size, at the largest
// window, the size a new editor opens with and the smallest, on the generated
// picture set:
//   paint/still   the controls stand still (the renderer copies the pixels it keeps)
//   paint/moving  every knob and thumb shows a new frame on each paint (each
//                 new frame is resampled once, then copied)
// The counter kept_MB is the memory of the pixels the renderer keeps, per open editor.
//
//   grelvane_renderer_bench [benchmark options] [resources folder]
//
// The folder defaults to the Resources folder of the built plug-in bundle.

#include "editor/FilmstripRenderer.h"
#include "editor/ImageSet.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
juce::File resources;

// The pixels a renderer keeps (ARGB, 4 bytes each).
double keptBytes(const FilmstripRenderer& r)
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

void paint(benchmark::State& state, bool moving)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));

    ImageSet set;
    set.loadFromFolder(resources);
    if (!set.baseImage.isValid())
    {
        state.SkipWithError("no pictures in the resources folder");
        return;
    }

    FilmstripRenderer renderer;
    renderer.imageSet = &set;
    renderer.setScale(static_cast<float>(width) / 1920.0f, static_cast<float>(height) / 1080.0f);

    // Controls spread over their ranges, the glow half lit, the light on: every picture is drawn.
    for (std::size_t k = 0; k < renderer.knobFrames.size(); ++k)
        renderer.knobFrames[k] = static_cast<int>((k * 37) % 128);
    for (std::size_t j = 0; j < renderer.specialKnobFrames.size(); ++j)
        renderer.specialKnobFrames[j] = static_cast<int>(20 + 30 * j);
    for (std::size_t m = 0; m < renderer.sliderLowFrames.size(); ++m)
    {
        renderer.sliderLowFrames[m] = static_cast<int>(10 + 5 * m);
        renderer.sliderHighFrames[m] = static_cast<int>(90 + 5 * m);
    }
    renderer.glow = 0.6f;
    renderer.ledOn = true;

    juce::Image window(juce::Image::ARGB, width, height, true);
    for (auto _ : state)
    {
        if (moving)
        {
            const auto turn = [](auto& frames)
            {
                for (auto& f : frames)
                    f = (f + 1) % 128;
            };
            turn(renderer.knobFrames);
            turn(renderer.specialKnobFrames);
            turn(renderer.sliderLowFrames);
            turn(renderer.sliderHighFrames);
        }
        juce::Graphics g(window);
        renderer.paint(g);
        benchmark::ClobberMemory();
    }

    state.counters["kept_MB"] = keptBytes(renderer) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK_CAPTURE(paint, still, false)
    ->Args({1920, 1080})
    ->Args({1120, 630})
    ->Args({768, 432})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paint, moving, true)
    ->Args({1920, 1080})
    ->Args({1120, 630})
    ->Args({768, 432})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    resources = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                         : juce::File(GRELVANE_BUNDLE_RESOURCES);
    std::printf("pictures from %s\n", resources.getFullPathName().toRawUTF8());

    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
