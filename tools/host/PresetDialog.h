#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

// The preset bar's file dialogs, opened through the plug-in's window as a user
// opens them and found on the screen by their titles: how our hosts check
// what becomes of a dialog left open when the window closes. Message thread
// of the host; needs an X display.
namespace grelvane::host
{
enum class PresetDialog
{
    save,
    load,
    // The Save Preset dialog told to save over a preset file that exists: the
    // framework's question whether to overwrite it open in front of it.
    overwrite
};

// "save", "load" or "overwrite".
std::optional<PresetDialog> presetDialogFromName(const juce::String& name);
juce::String titleOf(PresetDialog dialog);

// Clicks through the plug-in's window, which shows the editor at width x
// height, to open the dialog: the preset bar's save button, or "Load Preset"
// of its options menu. For overwrite it first puts a preset file in the folder
// the dialog opens in, then types that file's name into the dialog and
// presses Save. clickWindow clicks a point of the window as the user's mouse
// does. True once the dialog (and the question) shows on the screen; false,
// with the reason in error, after a bounded wait.
bool openPresetDialog(const std::function<bool(juce::Point<int>)>& clickWindow, int width, int height,
                      PresetDialog dialog, juce::String& error);

// Where the plug-in's open options menu shows an item on the screen: the
// point within of the way down the section between its separators number
// section and section + 1 (0 or 1). None while no such menu shows.
std::optional<juce::Point<int>> optionsMenuItem(const juce::Image& shown, int section, float within);

// Whether the dialog shows on the screen now.
bool isPresetDialogShown(PresetDialog dialog);

// After the window closed with the dialog open, or after the plug-in was
// removed then (what names the moment in the report): waits a bounded time
// until no window of this process shows any more, and says so on the standard
// output, naming each window still shown. For overwrite the preset file must
// also be as it was. True when nothing was left.
bool reportNothingLeft(PresetDialog dialog, const juce::String& after);

// Whether what the screen shows of the plug-in's window is the editor at its
// size, drawn: its faceplate lights most of it. Clicks wait for this.
bool showsTheEditor(const juce::Image& shown, int width, int height);

// How long the editor may take to show: generous, for the sanitizer builds on
// a busy machine; the wait ends as soon as it shows.
constexpr int editorShowTimeoutMs = 60000;

// Runs the host's message loop until done() holds or the time is up; returns done().
bool waitWhileDispatching(const std::function<bool()>& done, int timeoutMs);
} // namespace grelvane::host
