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

#include "bench/PictureBenchmarks.h"
#include "editor/FilmstripRenderer.h"
#include "editor/ImageSet.h"
#include "tests/editor/RendererScene.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
juce::File resources;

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

    // The glow half lit, the light on: every picture is drawn.
    grelvane::test::RendererScene{0.6f, true}.setFrames(renderer);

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
    return runPictureBenchmarks(argc, argv, resources);
}
