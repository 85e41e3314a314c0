#include "tools/host/PresetDialog.h"

#include "editor/DesignLayout.h"
#include "presets/PresetManager.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/ScreenAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <vector>

namespace grelvane::host
{
namespace
{
// The centre of a preset bar button in the window, from the plug-in's layout.
juce::Point<int> buttonCentre(design::TaskbarSlot slot, int width, int height)
{
    const float sx = static_cast<float>(width) / design::width;
    const float sy = static_cast<float>(height) / design::height;
    const auto& bar = design::taskbarRect;
    return {juce::roundToInt((bar.x + slot.x + slot.w / 2.0f) * sx),
            juce::roundToInt((bar.y + bar.h / 2.0f) * sy)};
}

// How long one attempt to open a dialog may take: generous, for the sanitizer
// builds on a busy machine; each wait ends as soon as its step is done.
constexpr int attemptTimeoutMs = 15000;

// The preset file the overwrite case saves over, in the folder the dialog
// opens in, and what it holds: no preset, so that nothing could load it.
juce::File existingPreset()
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
        .getChildFile(presetFolderName)
        .getChildFile("existing" + presetFileExtension);
}
const juce::String existingPresetText{"a preset the user keeps"};

// The title of the framework's question before it overwrites a file.
const juce::String overwriteQuestionTitle{"File already exists"};

// In the open Save Preset dialog, types the name of the existing preset and
// presses Save. The framework's dialog window places its file name box and
// its action button at fixed distances from its lower edge (its content
// inside a one-pixel border, the buttons' row 46 pixels high, the name box
// 22 pixels high, 5 above the buttons' row).
bool askToOverwrite(juce::String& error)
{
    int x = 0, y = 0, width = 0, height = 0;
    if (!screen::findShownWindow(titleOf(PresetDialog::save).toStdString(), x, y, width, height))
    {
        error = "the Save Preset dialog is not shown";
        return false;
    }
    if (!screen::click(0, x + width / 2, y + height - 63) ||
        !screen::typeText(existingPreset().getFileName().toStdString()))
    {
        error = "cannot type into the Save Preset dialog";
        return false;
    }

    // The dialog enables its button only once it has heard of the name, a
    // message after the typing: until then a click does nothing, and the
    // user clicks again. Once the question shows, it takes every click.
    const auto end = juce::Time::getMillisecondCounterHiRes() + attemptTimeoutMs;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        waitWhileDispatching([] { return false; }, 200);
        if (!isPresetDialogShown(PresetDialog::save))
        {
            error = "the Save Preset dialog closed without asking whether to overwrite";
            return false;
        }
        if (!screen::click(0, x + width - 25, y + height - 24))
        {
            error = "cannot click the Save Preset dialog";
            return false;
        }
        if (waitWhileDispatching([] { return screen::isWindowShown(overwriteQuestionTitle.toStdString()); },
                                 800))
            return true;
    }
    error = "the question whether to overwrite the preset did not show";
    return false;
}
} // namespace

std::optional<juce::Point<int>> optionsMenuItem(const juce::Image& shown, int section, float within)
{
    // The menu is the light panel of the plug-in's look, its separators thin
    // grey lines across it.
    const juce::Colour menuBackground{0xfff2f2f5};
    juce::Rectangle<int> menu;
    for (int y = 0; y < shown.getHeight(); y += 2)
        for (int x = 0; x < shown.getWidth(); x += 2)
            if (shown.getPixelAt(x, y) == menuBackground)
                menu = menu.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : menu.getUnion({x, y, 1, 1});
    if (menu.getWidth() < 20 || menu.getHeight() < 20)
        return {};

    std::vector<int> separators;
    for (int y = menu.getY(); y <= menu.getBottom(); ++y)
    {
        int grey = 0;
        for (int x = menu.getX(); x < menu.getRight(); ++x)
        {
            const auto c = shown.getPixelAt(x, y);
            grey += c.getRed() > 150 && c.getRed() < 210 && std::abs(c.getRed() - c.getBlue()) < 8 ? 1 : 0;
        }
        if (grey > menu.getWidth() / 2 && (separators.empty() || y > separators.back() + 1))
            separators.push_back(y);
    }
    if (separators.size() != 3 || section < 0 || section > 1)
        return {};
    const auto top = separators[static_cast<std::size_t>(section)];
    const auto bottom = separators[static_cast<std::size_t>(section) + 1];
    return juce::Point<int>{menu.getX() + menu.getWidth() / 3,
                            top + juce::roundToInt(static_cast<float>(bottom - top) * within)};
}

std::optional<PresetDialog> presetDialogFromName(const juce::String& name)
{
    if (name == "save")
        return PresetDialog::save;
    if (name == "load")
        return PresetDialog::load;
    if (name == "overwrite")
        return PresetDialog::overwrite;
    return {};
}

juce::String titleOf(PresetDialog dialog)
{
    return dialog == PresetDialog::load ? "Load Preset" : "Save Preset";
}

bool waitWhileDispatching(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        dispatchPendingMessages();
        juce::Thread::sleep(10);
    }
    return true;
}

bool isPresetDialogShown(PresetDialog dialog)
{
    return screen::isWindowShown(titleOf(dialog).toStdString());
}

bool reportNothingLeft(PresetDialog dialog, const juce::String& after)
{
    std::vector<std::string> shown;
    const bool closed = waitWhileDispatching(
        [&]
        {
            shown = screen::shownWindowsOfThisProcess();
            return shown.empty();
        },
        10000);

    std::cout << after << ": ";
    if (closed)
        std::cout << "no window of the plug-in is left\n";
    for (const auto& title : shown)
        std::cout << "a window is STILL OPEN: \"" << title << "\"\n";

    if (dialog != PresetDialog::overwrite)
        return closed;
    const bool kept = existingPreset().loadFileAsString() == existingPresetText;
    if (!kept)
        std::cout << "the preset file was OVERWRITTEN\n";
    return closed && kept;
}

bool showsTheEditor(const juce::Image& shown, int width, int height)
{
    if (!shown.isValid() || shown.getWidth() != width || shown.getHeight() != height)
        return false;
    int lit = 0, all = 0;
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4, ++all)
            lit += shown.getPixelAt(x, y).getPerceivedBrightness() > 0.08f ? 1 : 0;
    return lit * 2 > all;
}

bool openPresetDialog(const std::function<bool(juce::Point<int>)>& clickWindow, int width, int height,
                      PresetDialog dialog, juce::String& error)
{
    if (dialog == PresetDialog::overwrite)
    {
        const auto preset = existingPreset();
        if (!preset.getParentDirectory().createDirectory() || !preset.replaceWithText(existingPresetText))
        {
            error = "cannot write " + preset.getFullPathName();
            return false;
        }
        return openPresetDialog(clickWindow, width, height, PresetDialog::save, error) &&
               askToOverwrite(error);
    }

    const auto button = dialog == PresetDialog::save ? design::taskbarSaveSlot : design::taskbarMenuSlot;

    // On a busy machine the framework's menu now and then loses a click made
    // this way (it closes at once when its process does not seem to hold the
    // focus yet): the user tries again, and so do we.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (isPresetDialogShown(dialog))
            return true;
        if (!clickWindow(buttonCentre(button, width, height)))
        {
            error = "cannot click the window";
            return false;
        }

        if (dialog == PresetDialog::load)
        {
            std::optional<juce::Point<int>> item;
            if (!waitWhileDispatching(
                    [&]
                    {
                        // "Load Preset" is the second of the two items between
                        // the first two separators.
                        item = optionsMenuItem(captureScreen(), 0, 0.75f);
                        return item.has_value();
                    },
                    attemptTimeoutMs))
                continue;

            // The framework's menus take no click in their first quarter second.
            const auto shownAt = juce::Time::getMillisecondCounterHiRes();
            waitWhileDispatching(
                [shownAt] { return juce::Time::getMillisecondCounterHiRes() > shownAt + 300.0; }, 1000);
            screen::click(0, item->x, item->y);
        }

        if (waitWhileDispatching([dialog] { return isPresetDialogShown(dialog); }, attemptTimeoutMs))
            return true;
    }

    error = "the " + titleOf(dialog) + " dialog did not show";
    return false;
}
} // namespace grelvane::host
