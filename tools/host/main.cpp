// A small headless VST3 host: loads a bundle, lists its parameters, sets them,
// runs a WAV file or a generated signal through it into a WAV file, reports
// latency and peak, and saves and restores the plug-in's state.

#include "tools/host/AllocationCount.h"
#include "tools/host/CommandLine.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/HostileSession.h"
#include "tools/host/PresetDialog.h"
#include "tools/host/Rendering.h"

#include <iostream>

namespace
{
using namespace grelvane::host;

// The exit statuses listed at its end are the ones that run and runFromAudioThread return.
constexpr const char* usage = R"(usage: grelvane_host <plugin.vst3> [options]

  --list                 print every parameter as the host sees it
  --set NAME=VALUE       set a parameter, found by name or id, from the plug-in's
                         own text ("Tube In=12", "Oversample=4x"); repeatable
  --load-state FILE      restore the plug-in's state from FILE
  --input FILE.wav       process this file
  --signal KIND          or process a generated signal: sine, sweep or noise
  --frequency HZ         the sine's frequency (220)
  --level DB             the signal's level in dBFS (-6)
  --seconds S            the signal's length (3)
  --rate HZ              sample rate (the input's, else 48000)
  --block N              block size announced and used (512)
  --channels 1|2         channel layout, in and out alike (the input's, else 2)
  --output FILE.wav      write the processed audio (32-bit float)
  --save-state FILE      save the plug-in's state to FILE at the end
  --screenshot FILE      after processing, open the plug-in's editor in a window
                         (needs an X display), play the signal through it in real
                         time and save the window as a PNG file; repeatable
  --screenshot-at WxH FILE
                         the same after asking the editor for that size
  --editor-seconds S     how long the signal plays with the editor open before
                         the first screenshot (2)
  --close-with-dialog save|load|overwrite
                         at the end, open the plug-in's editor in a window (needs
                         an X display), open its Save Preset or Load Preset
                         dialog there (overwrite: Save Preset, told to save over
                         a preset file that exists, asking whether to overwrite
                         it), close the window with the dialog still open and
                         remove the plug-in, as a user who closes the session
                         does

The plug-in is driven the way a careless host drives it, from an audio thread
of the host's, when any of these is given:
  --hostile              process calls of varying size (none up to four times
                         --block, which stays the size announced), parameter
                         changes and MIDI controllers and notes inside every
                         call, the oversampling factor switched among them, and
                         parameter changes from the message thread meanwhile
  --nan-at N             one NaN sample in the input of process call N
  --restart-every N      processing switched off and on (a reset) before every
                         N-th process call
  --count-allocations    count the heap allocations made inside the plug-in's
                         calls on the audio thread

Prints the latency, the output's peak and the number of parameters, and for a
session driven from the audio thread what it did. Exits with 2 when the output
holds a NaN or an infinity (but in the call with the NaN input), with 3 when
allocations were counted after the plug-in's first call on the audio thread and
with 4 when a window of the plug-in (a dialog or its question) stayed open after
the plug-in's window closed, or the preset file asked about was overwritten.
)";

// Adds this tool's options to CommonOptions, which holds the bundle, input, signal, output, block,
// state files and settings used below.
struct Options : CommonOptions
{
    std::vector<Screenshot> screenshots;
    double editorSeconds = 2.0;
    std::optional<PresetDialog> closeWithDialog;
    bool hostile = false;
    // -1 means no NaN is put in; parse accepts only values from 0 up.
    int nanAt = -1;
    // 0 means never; parse accepts only values from 1 up.
    int restartEvery = 0;
    bool countAllocations = false;

    // Any one of these four options makes run use runHostileSession instead of render.
    bool drivesFromAudioThread() const
    {
        return hostile || nanAt >= 0 || restartEvery > 0 || countAllocations;
    }
};

// Options are read in any order; the checks that combine them come after the loop, once all are
// known.
Options parse(const juce::StringArray& args)
{
    Arguments arguments(args, usage);
    Options options;
    options.bundle = arguments.bundle();

    while (arguments.next())
    {
        // Options that CommonOptions knows are taken first; only the rest reach the branches
        // below.
        if (arguments.readCommon(options))
            continue;

        const auto& arg = arguments.option();
        if (arg == "--screenshot")
            options.screenshots.push_back({arguments.file(), {}});
        else if (arg == "--screenshot-at")
        {
            // The value is split at the first x: "800x600" gives 800 and 600, while "800" gives
            // width "800" and an empty height, which is refused. At most five digits each keeps
            // getIntValue within an int, and zero is refused.
            const auto size = arguments.value();
            const auto width = size.upToFirstOccurrenceOf("x", false, false);
            const auto height = size.fromFirstOccurrenceOf("x", false, false);
            if (!width.containsOnly("0123456789") || !height.containsOnly("0123456789") || width.isEmpty() ||
                height.isEmpty() || width.getIntValue() < 1 || height.getIntValue() < 1 ||
                width.length() > 5 || height.length() > 5)
                fail("--screenshot-at takes WIDTHxHEIGHT, not " + size);
            // The file is read after the size, so the order is --screenshot-at WxH FILE.
            options.screenshots.push_back(
                {arguments.file(), juce::Point<int>(width.getIntValue(), height.getIntValue())});
        }
        else if (arg == "--editor-seconds")
            options.editorSeconds = arguments.number(0.0, 3600.0);
        else if (arg == "--close-with-dialog")
        {
            // presetDialogFromName gives nothing for an unknown name, which is refused here.
            options.closeWithDialog = presetDialogFromName(arguments.value());
            if (!options.closeWithDialog)
                fail("--close-with-dialog takes save, load or overwrite");
        }
        else if (arg == "--hostile")
            options.hostile = true;
        else if (arg == "--nan-at")
            options.nanAt = static_cast<int>(arguments.number(0.0, 1.0e9));
        else if (arg == "--restart-every")
            options.restartEvery = static_cast<int>(arguments.number(1.0, 1.0e9));
        else if (arg == "--count-allocations")
            options.countAllocations = true;
        else
            arguments.unknown();
    }

    // Only one source of audio may be given.
    if (options.input != juce::File() && options.signal)
        fail("--input and --signal exclude each other");
    if (options.output != juce::File() && !options.hasAudio())
        fail("--output needs --input or --signal");
    // The audio-thread options have nothing to drive without audio to process.
    if (options.drivesFromAudioThread() && !options.hasAudio())
        fail("--hostile, --nan-at, --restart-every and --count-allocations need --input or --signal");
    return options;
}

// Prints one tab-separated line per parameter. A missing unit prints as -, and steps appear only
// for discrete parameters.
void printParameters(const HostedPlugin& plugin)
{
    for (const auto& p : plugin.describeParameters())
    {
        std::cout << p.id << '\t' << p.name << "\trange " << p.minimumText << " .. " << p.maximumText
                  << "\tdefault " << p.defaultText << " (" << p.defaultValue << ")"
                  << "\tunit " << (p.unit.isEmpty() ? juce::String("-") : p.unit)
                  << (p.discrete ? "\tsteps " + juce::String(p.numSteps) : juce::String())
                  << (p.automatable ? "\tautomatable" : "\tnot automatable") << '\n';
    }
}

// Passes the framework's messages on, except the note that the plug-in called
// from its own message thread, which is expected here. Installed for its lifetime.
class Log final : public juce::Logger
{
public:
    // Registers itself as the framework's logger. The destructor resets it, so the framework never
    // keeps a pointer to a destroyed Log.
    Log() { juce::Logger::setCurrentLogger(this); }
    ~Log() override { juce::Logger::setCurrentLogger(nullptr); }

private:
    // Messages go to standard error, apart from the report on standard output.
    void logMessage(const juce::String& message) override
    {
        if (!isCallFromPluginMessageThread(message))
            std::cerr << message << '\n';
    }
};

// Drives the prepared plug-in from an audio thread of our own; returns the exit status.
int runFromAudioThread(HostedPlugin& plugin, juce::AudioBuffer<float>& audio, const Options& options,
                       double rate, int channels)
{
    // Turns the command-line options into a session. Everything beyond a fixed block size is
    // switched on only by --hostile.
    HostileOptions session;
    session.sampleRate = rate;
    session.numChannels = channels;
    session.announcedBlockSize = options.block;
    // Without --hostile every call has exactly the announced size. With it, the session's own
    // choice of sizes is kept.
    if (!options.hostile)
        session.blockSizes = {options.block};
    session.automate = options.hostile;
    session.midi = options.hostile;
    session.changesFromMessageThread = options.hostile;
    session.badSampleAtCall = options.nanAt;
    session.processingOffOnEvery = options.restartEvery;

    AllocationCount allocations;
    // When allocations cannot be counted, a null pointer is passed and the report below says so.
    const bool counting = options.countAllocations && AllocationCount::isAvailable();
    const auto report = runHostileSession(plugin, audio, session, counting ? &allocations : nullptr);

    std::cout << "process calls: " << report.processCalls << " (" << report.callsLongerThanAnnounced
              << " longer than the " << options.block << " samples announced, the longest "
              << report.longestCall << ")\n";
    if (report.processingRestarts > 0)
        std::cout << "processing switched off and on: " << report.processingRestarts << " times\n";
    if (options.hostile)
        std::cout << "parameter changes inside process calls: " << report.parameterPoints
                  << ", MIDI events: " << report.midiEvents
                  << ", parameter changes from the message thread: " << report.messageThreadChanges << '\n';
    if (report.processRefused)
        std::cout << "the plug-in refused a process call\n";

    std::cout << "calls with output that is not finite: " << report.callsWithNonFiniteOutput;
    if (options.nanAt >= 0)
        std::cout << " (after the call with the NaN input: " << report.nonFiniteCallsAfterBadSample << ")";
    std::cout << '\n';

    int status = 0;
    // The call given the NaN input may itself return non-finite output, but only if that call was
    // made. --nan-at 5 over 100 calls allows one such call; --nan-at 200 over 100 calls allows
    // none.
    const int nanCall = options.nanAt >= 0 && options.nanAt < report.processCalls ? 1 : 0;
    // Status 2 follows from a refused call, any non-finite call after the bad sample, or more
    // non-finite calls than allowed.
    if (report.processRefused || report.nonFiniteCallsAfterBadSample > 0 ||
        report.callsWithNonFiniteOutput > nanCall)
        status = 2;

    if (options.countAllocations && !counting)
    {
        std::cout << "allocations inside the plug-in on the audio thread: not counted (the build's sanitizer "
                     "brings its own allocator)\n";
    }
    else if (options.countAllocations)
    {
        std::cout
            << "allocations inside the plug-in on the audio thread: " << report.allocationsLater.value_or(0)
            << " (and " << report.allocationsInFirstCall.value_or(0)
            << " in its first call, where the C library sets up the plug-in's thread-local storage for the "
               "thread)\n";
        // Allocations in the first call are reported but never fail the run, and status 2 takes
        // precedence over 3.
        if (report.allocationsLater.value_or(0) > 0 && status == 0)
            status = 3;
    }
    return status;
}

// Opens the dialog in the plug-in's window and closes the window; true when
// nothing of the dialog was left.
bool closeWindowWithDialogOpen(HostedPlugin& plugin, PresetDialog dialog)
{
    juce::String error;
    auto window = EditorWindow::open(plugin, error);
    if (window == nullptr)
        fail(error);
    // Read once, before the dialog opens, and used both to recognise the editor in the capture and
    // to place the dialog's clicks.
    const int width = window->getWidth(), height = window->getHeight();
    // Messages are dispatched while waiting so the editor can appear; after editorShowTimeoutMs
    // without a match the run fails.
    if (!waitWhileDispatching([&] { return showsTheEditor(window->capture(), width, height); },
                              editorShowTimeoutMs))
        fail("the editor did not show");
    if (!openPresetDialog([&](juce::Point<int> p) { return window->click(p); }, width, height, dialog, error))
        fail(error);
    std::cout << "opened the " << titleOf(dialog) << " dialog"
              << (dialog == PresetDialog::overwrite ? " and its question whether to overwrite" : "") << '\n';

    // Destroys the window while the dialog is still open, which is the case this function sets up.
    window.reset();
    return reportNothingLeft(dialog, "closed the window");
}

int run(const Options& options)
{
    juce::String error;
    // A bundle that cannot be loaded ends the run with the loader's reason.
    auto plugin = HostedPlugin::load(options.bundle, error);
    if (plugin == nullptr)
        fail(error);

    const auto& description = plugin->getDescription();
    std::cout << description.name << ' ' << description.version << " by " << description.manufacturerName
              << " (" << description.pluginFormatName << ", " << description.category << ")\n";

    // The state is restored before the --set values are applied, so those override what the file
    // held.
    if (options.loadState != juce::File())
    {
        juce::MemoryBlock state;
        if (!options.loadState.loadFileAsData(state))
            fail("cannot read " + options.loadState.getFullPathName());
        plugin->restoreState(state);
        std::cout << "restored state from " << options.loadState.getFullPathName() << '\n';
    }

    for (const auto& [name, text] : options.settings)
    {
        // Checked first, so an unknown name fails with its own message instead of reaching
        // setParameterText.
        if (plugin->findParameter(name) == nullptr)
            fail("no parameter " + name);
        // Applied in the order given, printing what setParameterText returns for each.
        std::cout << name << " = " << plugin->setParameterText(name, text) << '\n';
    }

    // readAudio gives the audio with its rate and channel count; both paths below process it in
    // place.
    auto [audio, rate, channels] = readAudio(options);

    // The channel layout is settled before prepare, which then gets the rate and the announced
    // block size.
    if (!plugin->setChannels(channels))
        fail("the plug-in refuses " + juce::String(channels) + " channels");
    plugin->prepare(rate, options.block);

    // What plays while the editor is open: the signal itself, not its result.
    const auto input = options.screenshots.empty() ? juce::AudioBuffer<float>() : audio;

    int status = 0;
    // With no audio neither path runs and status stays 0.
    if (audio.getNumSamples() > 0 && options.drivesFromAudioThread())
    {
        status = runFromAudioThread(*plugin, audio, options, rate, channels);
    }
    else if (audio.getNumSamples() > 0)
    {
        render(*plugin, audio, options.block);
        std::cout << "processed " << juce::String(audio.getNumSamples() / rate, 2) << " s at " << rate
                  << " Hz, " << channels << (channels == 1 ? " channel" : " channels") << ", blocks of "
                  << options.block << '\n';
        // A non-finite sample anywhere in the rendered output gives status 2.
        status = isFinite(audio) ? 0 : 2;
    }

    if (audio.getNumSamples() > 0)
    {
        // gainToDecibels floors at -200, so silent output prints -200.0 dBFS instead of minus
        // infinity.
        const auto peak = peakOf(audio);
        std::cout << "peak: " << juce::String(peak, 4) << " ("
                  << juce::String(juce::Decibels::gainToDecibels(peak, -200.0f), 1) << " dBFS)"
                  << (isFinite(audio) ? "" : ", NOT FINITE") << '\n';

        if (options.output != juce::File())
        {
            // Written whichever path processed the audio, non-finite samples included.
            if (!writeWav(options.output, audio, rate, error))
                fail(error);
            std::cout << "wrote " << options.output.getFullPathName() << '\n';
        }
    }

    if (!options.screenshots.empty())
    {
        juce::StringArray written;
        // Plays input, the unprocessed copy, through the plug-in again while its editor is open,
        // after all offline processing is done.
        if (!takeScreenshots(*plugin, input, rate, options.block, options.screenshots, options.editorSeconds,
                             written, error))
            fail(error);
        for (const auto& line : written)
            std::cout << "wrote " << line << '\n';
    }

    // Read after prepare and processing have run.
    std::cout << "latency: " << plugin->getProcessorLatency() << " samples\n";

    if (options.list)
        printParameters(*plugin);
    std::cout << "parameters: " << plugin->getInstance().getParameters().size() << '\n';

    if (options.saveState != juce::File())
    {
        // Saved after everything above, so it holds any loaded state, the --set values and
        // whatever processing changed.
        const auto state = plugin->saveState();
        if (!options.saveState.replaceWithData(state.getData(), state.getSize()))
            fail("cannot write " + options.saveState.getFullPathName());
        std::cout << "saved state to " << options.saveState.getFullPathName() << '\n';
    }

    if (options.closeWithDialog)
    {
        // The window is closed first and the plug-in removed after it, with leftovers checked
        // after each step.
        bool clean = closeWindowWithDialogOpen(*plugin, *options.closeWithDialog);
        plugin.reset();
        // reportNothingLeft stands first in the &&, so it runs and reports even when the window
        // check has already failed.
        clean = reportNothingLeft(*options.closeWithDialog, "removed the plug-in") && clean;
        // Status 4 is set only when no earlier status was.
        if (!clean && status == 0)
            status = 4;
    }

    return status;
}
} // namespace

int main(int argc, char** argv)
{
    return runCommandLine("grelvane_host", argc, argv,
                          [](const juce::StringArray& args)
                          {
                              const auto options = parse(args);
                              // Set up only after parsing succeeds, so a bad command line never
                              // starts the framework.
                              const juce::ScopedJuceInitialiser_GUI framework;
                              // Declared after framework, so the logger is reset before the
                              // framework shuts down.
                              const Log log;
                              return run(options);
                          });
}
