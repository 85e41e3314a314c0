#pragma once

#include "editor/FileDialog.h"
#include "editor/ui/OverlayLookAndFeel.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// The preset bar: options menu, save, the preset box and previous / next. Its
// buttons and the box body are invisible over the window's picture; only the
// preset name is drawn. Every action goes through the bar's own preset
// manager, except the two MIDI items of the options menu, which call back.
//
// Message thread only. Menu choices and dialog results are handled one message
// later; a handler that arrives after the bar is gone does nothing. The bar
// owns the file dialogs it opens: closing the window closes them unanswered.
class TaskbarComponent : public juce::Component
{
public:
    TaskbarComponent(KSGrelvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& valueTreeState);
    ~TaskbarComponent() override;

    void resized() override;

    // The window width over its design width; the popup menus grow with it.
    void setScale(float scale);

    void showCurrentPresetName();

    void resetToDefaults();
    void selectPrevious();
    void selectNext();
    void presetBoxChanged();
    void showLoadDialog();
    void showSaveDialog();
    void showOptionsMenu();
    void handleMenuResult(int result);

    // A file the load step takes: ".grv" (any letter case), not empty, and no
    // larger than the preset manager reads.
    static bool isPresetFile(const juce::File& file);

    // The maker's pages behind the options menu's "Manual" and "Help".
    static constexpr const char* manualAddress = "https://www.kestrune.com/grelvane/manual/";
    static constexpr const char* contactAddress = "https://www.kestrune.com/contact/";

    // The system's file dialogs and browser are reached through these, so
    // tests can put stand-ins in their place.
    void setFileDialogFactory(grelvane::FileDialogFactory factory);
    void setWebPageOpener(std::function<void(const juce::URL&)> opener);

    juce::TextButton& getMenuButton() noexcept { return menuButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getPrevButton() noexcept { return prevButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    juce::ComboBox& getPresetBox() noexcept { return presetBox; }
    PresetManager& getPresetManager() noexcept { return *presetManager; }

    std::function<void()> onMidiLearn;
    std::function<void()> onClearMidiMappings;

private:
    using FileStep = void (TaskbarComponent::*)(const juce::File&);

    void addButton(juce::Button& button, std::function<void()> onClick);
    void launchFileDialog(const grelvane::FileDialogOptions& options, FileStep step);
    std::shared_ptr<grelvane::FileDialog> takeOpenDialog(const grelvane::FileDialog* dialog);
    void finishLoad(const juce::File& file);
    void finishSave(const juce::File& file);

    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<PresetManager> presetManager;
    grelvane::ui::OverlayLookAndFeel lookAndFeel;
    juce::TextButton menuButton;
    juce::TextButton saveButton;
    juce::TextButton prevButton;
    juce::TextButton nextButton;
    juce::ComboBox presetBox;

    grelvane::FileDialogFactory fileDialogFactory{grelvane::makeSystemFileDialog};
    std::function<void(const juce::URL&)> openWebPage{[](const juce::URL& url)
                                                      { url.launchInDefaultBrowser(); }};
    // Options menus shown and not yet closed (a new one may open before the
    // last one's closing has been delivered).
    int openOptionsMenus = 0;
    // File dialogs shown and not yet completed.
    std::vector<std::shared_ptr<grelvane::FileDialog>> openDialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TaskbarComponent)
};
