// Our AAX host as a command-line tool: loads a .aaxplugin bundle as a host
// does (entry points, registration, an instance initialised at the chosen rate
// and layout), lists its parameters, sets them, runs a WAV file or a generated
// signal through it into a WAV file, compares the result with another render,
// saves and restores its chunks, and shows its editor in a window.

#include "tools/aaxhost/AaxSession.h"
#include "tools/host/CommandLine.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/PresetDialog.h"
#include "tools/host/Rendering.h"
#include "tools/host/ScreenAccess.h"

#include <iostream>

namespace
{
using namespace grelvane;
using namespace grelvane::aaxhost;
using host::fail;

// The help text shown by the argument parser; it also documents exit code 4, which run returns.
constexpr const char* usage = R"(usage: grelvane_aax_host <plugin.aaxplugin> [options]

  --list                 print every parameter as the host sees it
  --set NAME=VALUE       set a parameter, found by name or id, from the plug-in's
                         own text ("Tube In=12", "Oversample=4x"); repeatable
  --load-state FILE      restore the plug-in's chunks from FILE
  --input FILE.wav       process this file
  --signal KIND          or process a generated signal: sine, sweep or noise
  --frequency HZ         the sine's frequency (220)
  --level DB             the signal's level in dBFS (-6)
  --seconds S            the signal's length (3)
  --rate HZ              sample rate (the input's, else 48000)
  --block N              block size (512)
  --channels 1|2         channel layout, in and out alike (the input's, else 2)
  --output FILE.wav      write the processed audio (32-bit float)
  --compare FILE.wav     say whether the processed audio equals this file's
  --save-state FILE      save the plug-in's chunks to FILE at the end
  --screenshot FILE.png  show the editor in a window and save what the screen
                         shows of it (needs an X display)
  --close-with-dialog save|load|overwrite
                         at the end, show the editor in a window (needs an X
                         display), open its Save Preset or Load Preset dialog
                         there (overwrite: Save Preset, told to save over a
                         preset file that exists, asking whether to overwrite
                         it), close the window with the dialog still open and
                         remove the plug-in, as a user who closes the session does

Prints the latency, the output's peak and the number of parameters. Exits with
4 when a window of the plug-in (a dialog or its question) stayed open after the
plug-in's window closed, or the preset file asked about was overwritten.
)";

// Adds the options only this host has to the shared host options.
struct Options : host::CommonOptions
{
    juce::File reference, screenshot;
    // Empty unless --close-with-dialog names save, load or overwrite.
    std::optional<host::PresetDialog> closeWithDialog;
};

// Reads the bundle path first, then the options, handing each to the shared reader before trying
// this tool's own.
Options parse(const juce::StringArray& args)
{
    host::Arguments arguments(args, usage);
    Options options;
    options.bundle = arguments.bundle();
    while (arguments.next())
    {
        // Options the shared reader knows are consumed there and skipped here.
        if (arguments.readCommon(options))
            continue;

        const auto& arg = arguments.option();
        if (arg == "--compare")
            options.reference = arguments.file();
        else if (arg == "--screenshot")
            options.screenshot = arguments.file();
        else if (arg == "--close-with-dialog")
        {
            // presetDialogFromName gives an empty optional for an unknown name, which is what the
            // check below detects.
            options.closeWithDialog = host::presetDialogFromName(arguments.value());
            if (!options.closeWithDialog)
                fail("--close-with-dialog takes save, load or overwrite");
        }
        else
            arguments.unknown();
    }
    // Cross-option rules are checked only after all options are read: one audio source at most,
    // and --output or --compare only with one.
    if (options.input != juce::File() && options.signal)
        fail("--input and --signal exclude each other");
    if ((options.output != juce::File() || options.reference != juce::File()) && !options.hasAudio())
        fail("--output and --compare need --input or --signal");
    return options;
}

// Prints one tab-separated line per parameter; type 0 is shown as discrete, any other type as
// continuous.
void printParameters(const AaxInstance& instance)
{
    for (const auto& p : instance.describeParameters())
        std::cout << p.id << '\t' << p.name << " (" << p.shortName << ")\tdefault " << p.defaultText << " ("
                  << p.defaultValue << ")\tsteps " << p.steps << (p.type == 0 ? "\tdiscrete" : "\tcontinuous")
                  << (p.automatable ? "\tautomatable" : "\tnot automatable") << '\n';
}

// Opens the dialog in the editor's window and closes the window; true when
// nothing of the dialog was left.
bool closeWindowWithDialogOpen(AaxInstance& instance, host::PresetDialog dialog)
{
    juce::String message;
    auto window = HostWindow::open(instance, message);
    if (window == nullptr)
        fail(message);
    // The editor's size is asked for again here because its rounded width and height drive both
    // the "shown" check and where the dialog is opened.
    AAX_ViewSize size{};
    if (!window->editor().querySize(size))
        fail("the editor has no size");
    const int width = juce::roundToInt(size.horizontal), height = juce::roundToInt(size.vertical);
    // Waits, while dispatching messages, until a capture of the window looks like the editor at
    // that size, or the shared timeout ends.
    if (!host::waitWhileDispatching([&] { return host::showsTheEditor(window->capture(), width, height); },
                                    host::editorShowTimeoutMs))
        fail("the editor did not show");

    // Clicks go to the host's window in that window's own coordinates.
    const auto click = [&window](juce::Point<int> p)
    { return host::screen::click(window->nativeWindow(), p.x, p.y); };
    if (!host::openPresetDialog(click, width, height, dialog, message))
        fail(message);
    std::cout << "opened the " << host::titleOf(dialog) << " dialog"
              << (dialog == host::PresetDialog::overwrite ? " and its question whether to overwrite" : "")
              << '\n';

    // The window is closed with the dialog still open; only then is the screen checked for
    // anything of the dialog left behind.
    window.reset();
    return host::reportNothingLeft(dialog, "closed the window");
}

int run(const Options& options)
{
    std::string error;
    // Loads the bundle by its full path; a null module comes with the reason in error.
    auto module = AaxModule::load(options.bundle.getFullPathName().toStdString(), error);
    if (module == nullptr)
        fail(error);
    const auto& effect = module->effect();
    // Falls back to "?" when the effect has no names.
    std::cout << (effect.names.empty() ? std::string("?") : effect.names.front()) << " by "
              << module->collection().manufacturer << " (AAX, package version 0x" << std::hex
              << module->collection().packageVersion << std::dec << ", " << module->components().size()
              << " components)\n";

    // The audio may have no samples when neither --input nor --signal was given; rendering is then
    // skipped below.
    auto [audio, rate, channels] = host::readAudio(options);
    juce::String message;

    int parameters = 0;
    // Starts true so that a run without --close-with-dialog exits with 0.
    bool dialogClosed = true;
    {
        // The instance lives only in this block, so it is gone before the count of the plug-in's
        // live objects is checked below.
        auto instance = AaxInstance::create(*module, rate, channels, error);
        if (instance == nullptr)
            fail(error);

        if (options.loadState != juce::File())
        {
            std::vector<Chunk> chunks;
            if (!readChunks(options.loadState, chunks, message))
                fail(message);
            // State is restored before the --set values, so settings given on the command line win
            // over the restored ones.
            if (const auto result = instance->restoreChunks(chunks); result != AAX_SUCCESS)
                fail("the plug-in refused the chunks of " + options.loadState.getFullPathName() + " (" +
                     juce::String(result) + ")");
            std::cout << "restored state from " << options.loadState.getFullPathName() << '\n';
        }

        for (const auto& [name, text] : options.settings)
        {
            // An empty id means no parameter matched the name or id.
            const std::string id = instance->findParameter(name.toStdString());
            if (id.empty())
                fail("no parameter " + name);
            if (!instance->setParameterText(id, text.toStdString()))
                fail("the plug-in cannot read " + text + " for " + name);
            // Prints the value read back from the plug-in in its own text, not the text that was
            // given.
            std::cout << name << " = " << instance->textOf(id, instance->getValue(id)) << '\n';
        }
        if (options.list)
            printParameters(*instance);
        // The count is taken now because the instance is destroyed before it is printed.
        parameters = static_cast<int>(instance->describeParameters().size());

        if (audio.getNumSamples() > 0)
        {
            // Rendering overwrites the input buffer, so from here on audio holds the processed
            // output used by --output and --compare.
            render(*instance, audio, options.block);
            std::cout << "rendered " << audio.getNumSamples() << " samples at " << rate << " Hz, block "
                      << options.block << ", " << channels << " channel" << (channels == 1 ? "" : "s")
                      << ", peak " << juce::Decibels::gainToDecibels(host::peakOf(audio), -200.0f) << " dBFS"
                      << (host::isFinite(audio) ? "" : " (NOT FINITE)") << '\n';
        }
        std::cout << "latency " << instance->latency() << " samples\n";

        if (options.output != juce::File())
        {
            if (!host::writeWav(options.output, audio, rate, message))
                fail(message);
            std::cout << "wrote " << options.output.getFullPathName() << '\n';
        }
        if (options.reference != juce::File())
        {
            juce::AudioBuffer<float> reference;
            double referenceRate = 0.0;
            if (!host::readWav(options.reference, reference, referenceRate, message))
                fail(message);
            const Difference difference = compare(audio, reference);
            // A match needs the same shape, no differing sample and the same rate; identical
            // samples at 44100 against a 48000 reference land in the "another length, channel
            // count or rate" branch.
            if (difference.identical() && referenceRate == rate)
                std::cout << "output matches " << options.reference.getFileName() << " sample for sample\n";
            else if (!difference.sameShape || referenceRate != rate)
                std::cout << "output differs from " << options.reference.getFileName()
                          << ": another length, channel count or rate\n";
            else
                std::cout << "output differs from " << options.reference.getFileName() << ": first at sample "
                          << difference.firstAt << ", largest difference " << difference.largest << '\n';
        }
        // Chunks are saved after rendering and settings, so they hold the state the instance ended
        // with.
        if (options.saveState != juce::File())
        {
            if (!writeChunks(options.saveState, instance->saveChunks(), message))
                fail(message);
            std::cout << "saved state to " << options.saveState.getFullPathName() << '\n';
        }
        if (options.screenshot != juce::File())
        {
            auto window = HostWindow::open(*instance, message);
            // Up to 10 seconds for the plug-in's window to draw something other than the host's
            // black.
            if (window == nullptr || !window->waitUntilShown(10000))
                fail(window == nullptr ? message : juce::String("the editor did not show"));
            if (!host::writePng(window->capture(), options.screenshot, message))
                fail(message);
            std::cout << "wrote " << options.screenshot.getFullPathName() << '\n';
        }
        // Runs last, after any screenshot window has already been closed.
        if (options.closeWithDialog)
            dialogClosed = closeWindowWithDialogOpen(*instance, *options.closeWithDialog);
    }
    std::cout << parameters << " parameters\n";
    // Every object of the plug-in must be gone once its instance is.
    if (module->liveObjects() != 0)
        fail("objects of the plug-in still alive after the instance went");
    if (options.closeWithDialog)
    {
        // Only in the dialog case is the module unloaded early, so leftovers can be checked again
        // after the plug-in is removed; either check failing makes the exit code 4.
        module.reset();
        dialogClosed =
            host::reportNothingLeft(*options.closeWithDialog, "removed the plug-in") && dialogClosed;
    }
    return dialogClosed ? 0 : 4;
}
} // namespace

int main(int argc, char* argv[])
{
    // Sets up the framework's GUI and message handling for the whole run, which the editor windows
    // rely on.
    const juce::ScopedJuceInitialiser_GUI framework;
    return host::runCommandLine("grelvane_aax_host", argc, argv,
                                [](const juce::StringArray& args) { return run(parse(args)); });
}
