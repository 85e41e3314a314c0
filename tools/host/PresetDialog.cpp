#include "tools/host/PresetDialog.h"

#include "editor/DesignLayout.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/ScreenAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

juce::Colour pixelAt(const screen::Pixels& screenPixels, int x, int y)
{
    return juce::Colour(screenPixels.argb[static_cast<std::size_t>(y * screenPixels.width + x)]);
}

// Where the open options menu shows "Load Preset": the menu is the light
// panel of the plug-in's look, its separators thin grey lines across it, and
// the item is the second of the two above the first of them.
std::optional<juce::Point<int>> loadPresetItem(const screen::Pixels& shown)
{
    const juce::Colour menuBackground{0xfff2f2f5};
    juce::Rectangle<int> menu;
    for (int y = 0; y < shown.height; y += 2)
        for (int x = 0; x < shown.width; x += 2)
            if (pixelAt(shown, x, y) == menuBackground)
                menu = menu.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : menu.getUnion({x, y, 1, 1});
    if (menu.getWidth() < 20 || menu.getHeight() < 20)
        return {};

    std::vector<int> separators;
    for (int y = menu.getY(); y < menu.getBottom(); ++y)
    {
        int grey = 0;
        for (int x = menu.getX(); x < menu.getRight(); ++x)
        {
            const auto c = pixelAt(shown, x, y);
            grey += c.getRed() > 150 && c.getRed() < 210 && std::abs(c.getRed() - c.getBlue()) < 8 ? 1 : 0;
        }
        if (grey > menu.getWidth() / 2 && (separators.empty() || y > separators.back() + 1))
            separators.push_back(y);
    }
    if (separators.size() != 3)
        return {};
    return juce::Point<int>{menu.getX() + menu.getWidth() / 3,
                            separators[0] + (separators[1] - separators[0]) * 3 / 4};
}
} // namespace

std::optional<PresetDialog> presetDialogFromName(const juce::String& name)
{
    if (name == "save")
        return PresetDialog::save;
    if (name == "load")
        return PresetDialog::load;
    return {};
}

juce::String titleOf(PresetDialog dialog)
{
    return dialog == PresetDialog::save ? "Save Preset" : "Load Preset";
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
                        screen::Pixels shown;
                        item = screen::captureScreen(shown) ? loadPresetItem(shown) : std::nullopt;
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
