// Cost of the plug-in window on the generated picture set:
//  - one timer tick (spectrum transform, glow, clip light, frames, labels) with
//    the full repaint it asks for, painted into an image of the window's size,
//    at the largest window and at the size a new window opens with; the
//    counter "core_at_30Hz" is the share of one core at the 33 ms refresh;
//  - opening a window: construction to its first full paint, the pictures
//    already read (every window after a process's first), and once for the
//    first window of the process (openFirst), from the request for the editor
//    to its first paint, with the share of decoding the pictures in it (run
//    the process several times for a median);
//  - a size forced on an open window by a host or window manager that does
//    not ask the window's limits first (a maximised window on a large
//    screen): the resize and the first full paint after it, each also on its
//    own (resize_ms, paint_ms), and the resampled pixels the window keeps
//    after it (kept_MB: its background and the renderer's kept draws); once
//    more for the growth of the process's resident memory over the window
//    open at the size it opens with (forcedSizeMemory, rss_MB);
//  - the same through the built VST3 plug-in, as a host shows it
//    (forcedSizeWindow, only with the host tool built and an X display, e.g.
//    under scripts/with-display.sh): the whole of the plug-in's window, the
//    framework's window and the image it paints through included. The view,
//    open and painted at the size it opens with, is given the size (onSize)
//    in a window of our host that stays as it is and answers no to any
//    request, so that only the plug-in's side costs: hold_ms, the longest the
//    plug-in held the host's message thread at once (the onSize call or a
//    call through the host's run loop in the second after it; onsize_ms the
//    call alone), busy_ms all of its calls in that second (its ticks among
//    them), rss_MB the growth of the process's resident memory by the end of
//    it, window_w and window_h the size the plug-in's window took;
//  - the same through the built AAX plug-in (forcedSizeAaxWindow), whose
//    window our AAX host sizes itself (the host's own window stays as it
//    is). The plug-in runs its own message thread there: hold_ms is the
//    longest the host waited for it in the second after the resize, asking
//    the editor's size over and over (each answer waits for that thread),
//    busy_ms those waits together, settle_ms when the plug-in's window last
//    changed size; rss_MB and window_w, window_h as above.
//
//   grelvane_editor_bench [benchmark options] [resources folder]
//
// The folder defaults to the Resources folder of the built plug-in bundle.

#include "bench/PictureBenchmarks.h"
#include "editor/KSGrelvaneAudioProcessorEditor.h"
#include "processor/ParameterIDs.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own dispatch step (the builds forbid modal loops).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

#include <algorithm>
#include <fstream>
#include <malloc.h>
#include <string>

#ifdef GRELVANE_VST3_BUNDLE
#include "tools/host/HostedPlugin.h"
#include "tools/host/PluginView.h"
#include "tools/host/ScreenAccess.h"
#endif
#ifdef GRELVANE_AAX_BUNDLE
#include "tools/aaxhost/AaxSession.h"
#include "tools/host/ScreenAccess.h"
#endif

namespace
{
juce::File resources;

// A processor playing loud, busy audio with the controls spread over their
// ranges, so that the glow, the clip light, the spectrum and every curve show.
struct PlayingProcessor
{
    PlayingProcessor()
    {
        processor.images.loadFromFolder(resources);
        processor.prepareToPlay(48000.0, 512);

        int i = 0;
        for (auto* p : processor.getParameters())
            if (dynamic_cast<juce::RangedAudioParameter*>(p)->paramID != grelvane::currentPresetIndexID)
                p->setValueNotifyingHost(static_cast<float>((i++ * 37) % 100) / 100.0f);

        juce::Random random(1);
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int s = 0; s < block.getNumSamples(); ++s)
                block.setSample(ch, s, 0.9f * (2.0f * random.nextFloat() - 1.0f));
    }

    // The audio one tick's worth of the audio thread hands over (a full
    // analyser block among it).
    void play()
    {
        for (int n = 0; n < 4; ++n)
        {
            auto copy = block;
            processor.processBlock(copy, midi);
        }
    }

    KSGrelvaneAudioProcessor processor;
    juce::AudioBuffer<float> block{2, 512};
    juce::MidiBuffer midi;
};

bool havePictures(benchmark::State& state, const KSGrelvaneAudioProcessor& p)
{
    if (p.images.baseImage.isValid())
        return true;
    state.SkipWithError("no pictures in the resources folder");
    return false;
}

void tick(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));

    PlayingProcessor playing;
    if (!havePictures(state, playing.processor))
        return;

    std::unique_ptr<KSGrelvaneAudioProcessorEditor> editor(
        dynamic_cast<KSGrelvaneAudioProcessorEditor*>(playing.processor.createEditor()));
    editor->stopTimer(); // ticked here
    editor->setSize(width, height);
    juce::Image window(juce::Image::RGB, width, height, false);

    double ticking = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        playing.play();
        state.ResumeTiming();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        editor->timerCallback();
        {
            juce::Graphics g(window);
            editor->paintEntireComponent(g, true);
        }
        ticking += juce::Time::getMillisecondCounterHiRes() - start;
        benchmark::ClobberMemory();
    }

    const double msPerTick = ticking / static_cast<double>(state.iterations());
    state.counters["ms_per_tick"] = msPerTick;
    state.counters["core_at_30Hz"] = msPerTick / KSGrelvaneAudioProcessorEditor::timerPeriodMs;
}

void open(benchmark::State& state)
{
    PlayingProcessor playing;
    if (!havePictures(state, playing.processor))
        return;
    playing.play();

    juce::Image window(juce::Image::RGB, KSGrelvaneAudioProcessorEditor::defaultWidth,
                       KSGrelvaneAudioProcessorEditor::defaultHeight, false);
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(playing.processor.createEditor());
        {
            juce::Graphics g(window);
            editor->paintEntireComponent(g, true);
        }
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

// Resident set size of this process in bytes, from /proc.
double residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0.0;
}

double bytesOf(const juce::Image& image)
{
    if (!image.isValid())
        return 0.0;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    return static_cast<double>(pixels.lineStride) * pixels.height;
}

// An open window of the playing processor, painted once at the size it
// opens with, its timer stopped (nothing but the measured calls change it).
std::unique_ptr<KSGrelvaneAudioProcessorEditor> openPainted(PlayingProcessor& playing, juce::Image& window)
{
    std::unique_ptr<KSGrelvaneAudioProcessorEditor> editor(
        dynamic_cast<KSGrelvaneAudioProcessorEditor*>(playing.processor.createEditor()));
    editor->stopTimer();
    juce::Graphics g(window);
    editor->paintEntireComponent(g, true);
    return editor;
}

// A window image of the host's, written all over so that it is resident
// before anything is measured.
juce::Image hostWindow(int width, int height)
{
    juce::Image window(juce::Image::RGB, width, height, false);
    window.clear(window.getBounds(), juce::Colours::grey);
    return window;
}

double keptBytes(const KSGrelvaneAudioProcessorEditor& editor)
{
    return bytesOf(editor.getScaledBackground()) + keptBytes(editor.getRenderer());
}

// A processor playing, with the images of the host's window at the size the
// editor opens with and at the size the host then forces on it.
struct ForcedSize
{
    explicit ForcedSize(benchmark::State& state)
        : width(static_cast<int>(state.range(0)))
        , height(static_cast<int>(state.range(1)))
        , ready(havePictures(state, playing.processor))
    {
        if (ready)
            playing.play();
    }

    // The size forced on the editor, as a host's window would force it.
    void resize(KSGrelvaneAudioProcessorEditor& editor) const { editor.setSize(width, height); }

    void paint(KSGrelvaneAudioProcessorEditor& editor)
    {
        juce::Graphics g(window);
        editor.paintEntireComponent(g, true);
    }

    const int width, height;
    PlayingProcessor playing;
    const bool ready;
    juce::Image opened = hostWindow(KSGrelvaneAudioProcessorEditor::defaultWidth,
                                    KSGrelvaneAudioProcessorEditor::defaultHeight);
    juce::Image window = hostWindow(width, height);
};

void forcedSize(benchmark::State& state)
{
    ForcedSize forced(state);
    if (!forced.ready)
        return;

    double kept = 0.0, resizing = 0.0, painting = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto editor = openPainted(forced.playing, forced.opened);
        state.ResumeTiming();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        forced.resize(*editor);
        const auto resized = juce::Time::getMillisecondCounterHiRes();
        forced.paint(*editor);
        const auto painted = juce::Time::getMillisecondCounterHiRes();

        state.PauseTiming();
        resizing += resized - start;
        painting += painted - resized;
        kept = keptBytes(*editor);
        editor.reset();
        state.ResumeTiming();
    }

    const auto iterations = static_cast<double>(state.iterations());
    state.counters["resize_ms"] = resizing / iterations;
    state.counters["paint_ms"] = painting / iterations;
    state.counters["kept_MB"] = kept / (1024.0 * 1024.0);
}

// The growth of the resident memory that the same forced size brings, once,
// with what earlier windows freed given back first. Run last: that leaves the
// heap colder than the timed cases should find it.
void forcedSizeMemory(benchmark::State& state)
{
    ForcedSize forced(state);
    if (!forced.ready)
        return;

    for (auto _ : state)
    {
        auto editor = openPainted(forced.playing, forced.opened);
        malloc_trim(0);
        const double before = residentBytes();

        forced.resize(*editor);
        forced.paint(*editor);

        state.counters["rss_MB"] = (residentBytes() - before) / (1024.0 * 1024.0);
        state.counters["kept_MB"] = keptBytes(*editor) / (1024.0 * 1024.0);
    }
}

#if defined(GRELVANE_VST3_BUNDLE) || defined(GRELVANE_AAX_BUNDLE)
// Runs the host's message loop, the plug-in's calls through the run loop among it.
void runHostFor(double milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

// What a forced size cost the whole window, summed over the iterations: the
// longest hold of a message thread, the time spent in the plug-in's calls, the
// growth of resident memory; and the size the plug-in's window kept.
struct WindowFigures
{
    double hold = 0.0;
    double busy = 0.0;
    double grown = 0.0;
    juce::Rectangle<int> taken;

    void report(benchmark::State& state) const
    {
        const auto iterations = static_cast<double>(state.iterations());
        state.counters["hold_ms"] = hold / iterations;
        state.counters["busy_ms"] = busy / iterations;
        state.counters["rss_MB"] = grown / iterations / (1024.0 * 1024.0);
        state.counters["window_w"] = taken.getWidth();
        state.counters["window_h"] = taken.getHeight();
    }
};
#endif

#ifdef GRELVANE_VST3_BUNDLE

void forcedSizeWindow(benchmark::State& state)
{
    using namespace grelvane::host;
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));

    if (!screen::isAvailable())
    {
        state.SkipWithError("no X display (run under scripts/with-display.sh)");
        return;
    }
    screen::tolerateErrors();
    juce::String error;
    const auto plugin = HostedPlugin::load(juce::File(GRELVANE_VST3_BUNDLE), error);
    if (plugin == nullptr)
    {
        state.SkipWithError("the built plug-in did not load");
        return;
    }

    const auto runLoop = makeHostRunLoop();
    WindowFigures figures;
    double onSize = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto view = PluginView::open(*plugin, error, runLoop);
        if (view == nullptr)
        {
            state.SkipWithError("the plug-in's view did not open");
            return;
        }
        view->answerSizeRequests(PluginView::SizeRequests::ignored);
        runHostFor(1000.0); // painted and settled
        malloc_trim(0);
        const double before = residentBytes();
        runLoop->resetCallTimes();
        state.ResumeTiming();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        view->giveViewSize(width, height);
        const auto call = juce::Time::getMillisecondCounterHiRes() - start;
        runHostFor(1000.0);

        state.PauseTiming();
        onSize += call;
        figures.hold += std::max(call, runLoop->getLongestCallMs());
        figures.busy += runLoop->getBusyMs();
        figures.grown += residentBytes() - before;
        figures.taken = view->getViewWindowSize();
        view.reset();
        state.ResumeTiming();
    }

    figures.report(state);
    state.counters["onsize_ms"] = onSize / static_cast<double>(state.iterations());
}
#endif

#ifdef GRELVANE_AAX_BUNDLE
void forcedSizeAaxWindow(benchmark::State& state)
{
    using namespace grelvane::aaxhost;
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));

    if (!grelvane::host::screen::isAvailable())
    {
        state.SkipWithError("no X display (run under scripts/with-display.sh)");
        return;
    }
    std::string error;
    const auto module = AaxModule::load(GRELVANE_AAX_BUNDLE, error);
    const auto instance = module != nullptr ? AaxInstance::create(*module, 48000.0, 2, error) : nullptr;
    if (instance == nullptr)
    {
        state.SkipWithError("the built plug-in did not load");
        return;
    }

    WindowFigures figures;
    double settle = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::String message;
        auto window = HostWindow::open(*instance, message);
        if (window == nullptr || !window->waitUntilShown(20000))
        {
            state.SkipWithError("the plug-in's window did not open");
            return;
        }
        runHostFor(1000.0); // painted and settled
        malloc_trim(0);
        const double before = residentBytes();
        state.ResumeTiming();

        juce::Rectangle<int> last = window->pluginWindowSize();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        grelvane::host::screen::resizeChild(window->nativeWindow(), width, height);
        double longest = 0.0, waited = 0.0, changed = 0.0;
        for (auto now = start; now < start + 1000.0; now = juce::Time::getMillisecondCounterHiRes())
        {
            AAX_ViewSize size{};
            window->editor().querySize(size);
            const auto answered = juce::Time::getMillisecondCounterHiRes();
            longest = std::max(longest, answered - now);
            waited += answered - now;
            if (const auto shown = window->pluginWindowSize(); shown != last)
            {
                last = shown;
                changed = answered - start;
            }
            runHostFor(1.0);
        }

        state.PauseTiming();
        figures.hold += longest;
        figures.busy += waited;
        figures.grown += residentBytes() - before;
        figures.taken = last;
        settle += changed;
        window.reset();
        state.ResumeTiming();
    }

    figures.report(state);
    state.counters["settle_ms"] = settle / static_cast<double>(state.iterations());
}
#endif

// The first window of the process, as a host opens it: from the request for
// the editor (the processor made, no picture decoded yet) to the window's
// first full paint. It includes the decoding of the pictures (decode_ms, and
// decode_share of the whole, on decode_threads threads) and the framework's
// own first-use costs. Only the first run in a process is that window (later
// ones would find the heap and the framework warmed), so it runs once whatever
// the repetitions asked for: run the process again for another sample.
void openFirst(benchmark::State& state)
{
    for (auto _ : state)
    {
        KSGrelvaneAudioProcessor processor;
        juce::Image window(juce::Image::RGB, KSGrelvaneAudioProcessorEditor::defaultWidth,
                           KSGrelvaneAudioProcessorEditor::defaultHeight, false);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        // What the editor's first getImageSet does, from the folder given here
        // rather than the one beside this binary.
        processor.images.loadFromFolder(resources);
        const auto decoded = juce::Time::getMillisecondCounterHiRes();
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        {
            juce::Graphics g(window);
            editor->paintEntireComponent(g, true);
        }
        const auto painted = juce::Time::getMillisecondCounterHiRes();

        if (!havePictures(state, processor))
            break;
        state.counters["ms"] = painted - start;
        state.counters["decode_ms"] = decoded - start;
        state.counters["decode_share"] = (decoded - start) / (painted - start);
        state.counters["decode_threads"] = grelvane::pictureDecodeThreads();
    }
}
} // namespace

// In this order: the first window of the process opens before any other has read the pictures.
BENCHMARK(openFirst)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(open)->Unit(benchmark::kMillisecond);
BENCHMARK(tick)->Args({1920, 1080})->Args({1120, 630})->Unit(benchmark::kMillisecond);
BENCHMARK(forcedSize)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Args({7680, 4320})
    ->Args({1174, 1310})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(forcedSizeMemory)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Args({7680, 4320})
    ->Args({1174, 1310})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

#ifdef GRELVANE_AAX_BUNDLE
BENCHMARK(forcedSizeAaxWindow)
    ->Args({1920, 1080})
    ->Args({7680, 4320})
    ->Args({1174, 1310})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
#endif
#ifdef GRELVANE_VST3_BUNDLE
BENCHMARK(forcedSizeWindow)
    ->Args({1920, 1080})
    ->Args({7680, 4320})
    ->Args({1174, 1310})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char** argv)
{
    return runPictureBenchmarks(argc, argv, resources);
}
