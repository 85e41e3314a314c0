#include "editor/TaskbarComponent.h"

#include "editor/DesignLayout.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginState.h"

namespace
{
const juce::String loadCustomPresetText{"Load Custom Preset..."};
const juce::String presetFilePattern{"*.grv"};
constexpr int loadCustomPresetId = 1;
constexpr int firstFactoryPresetId = 2;

enum MenuItem
{
    resetItem = 1,
    savePresetItem,
    loadPresetItem,
    midiLearnItem,
    clearMidiMappingsItem,
    manualItem,
    helpItem
};
} // namespace

TaskbarComponent::TaskbarComponent(KSGrelvaneAudioProcessor& processor,
                                   juce::AudioProcessorValueTreeState& state)
    : valueTreeState(state)
    , presetManager(std::make_unique<PresetManager>(processor))
{
    if (auto* stored = valueTreeState.getRawParameterValue(grelvane::currentPresetIndexID))
        presetManager->setIndexFromState(static_cast<int>(stored->load()));

    addButton(menuButton, [this] { showOptionsMenu(); });
    addButton(saveButton, [this] { showSaveDialog(); });
    addButton(prevButton, [this] { selectPrevious(); });
    addButton(nextButton, [this] { selectNext(); });

    presetBox.setLookAndFeel(&lookAndFeel);
    presetBox.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    presetBox.clear(juce::dontSendNotification);
    presetBox.addItem(loadCustomPresetText, loadCustomPresetId);
    presetBox.addSeparator();

    const auto names = presetManager->getPresetNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            presetBox.addItem(names[i], i + firstFactoryPresetId);

    presetBox.onChange = [this] { presetBoxChanged(); };
    addAndMakeVisible(presetBox);

    showCurrentPresetName();
}

TaskbarComponent::~TaskbarComponent()
{
    // A dialog still open closes with the window, unanswered: nothing chosen
    // in it afterwards could be saved or loaded, and it must not outlive the
    // plug-in's framework, which may shut down once the window is gone.
    openDialogs.clear();

    // The framework closes no menu whose owner goes away, and an open one
    // would go on drawing with our look-and-feel. It offers no way to close
    // one menu alone: like a combo box with its list open, close them all.
    if (openOptionsMenus > 0)
        juce::PopupMenu::dismissAllActiveMenus();

    for (auto* child : std::initializer_list<juce::Component*>{&menuButton, &saveButton, &presetBox,
                                                               &prevButton, &nextButton})
        child->setLookAndFeel(nullptr);
}

void TaskbarComponent::addButton(juce::Button& button, std::function<void()> onClick)
{
    if (&button.getLookAndFeel() != &lookAndFeel)
        button.setLookAndFeel(&lookAndFeel);
    button.setClickingTogglesState(false);
    button.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    button.onClick = std::move(onClick);
    addAndMakeVisible(button);
}

void TaskbarComponent::resized()
{
    namespace design = grelvane::design;
    const float sx = static_cast<float>(getWidth()) / design::taskbarGridWidth;
    const float sy = static_cast<float>(getHeight()) / design::taskbarGridHeight;
    const int rowHeight = juce::roundToInt(design::taskbarGridHeight * sy);

    const auto place = [&](juce::Component& child, design::TaskbarSlot slot)
    { child.setBounds(juce::roundToInt(slot.x * sx), 0, juce::roundToInt(slot.w * sx), rowHeight); };

    place(menuButton, design::taskbarMenuSlot);
    place(saveButton, design::taskbarSaveSlot);
    place(presetBox, design::taskbarPresetSlot);
    place(prevButton, design::taskbarPrevSlot);
    place(nextButton, design::taskbarNextSlot);
}

void TaskbarComponent::setScale(float scale)
{
    lookAndFeel.scale = std::max(scale, 0.1f);
}

void TaskbarComponent::showCurrentPresetName()
{
    presetBox.setText(presetManager->getCurrentName(), juce::dontSendNotification);
}

void TaskbarComponent::resetToDefaults()
{
    for (auto* parameter : valueTreeState.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            ranged->setValueNotifyingHost(ranged->getDefaultValue());

    presetManager->setCurrentName("Default");
    showCurrentPresetName();
}

void TaskbarComponent::selectPrevious()
{
    presetManager->loadPrevious();
    showCurrentPresetName();
}

void TaskbarComponent::selectNext()
{
    presetManager->loadNext();
    showCurrentPresetName();
}

void TaskbarComponent::presetBoxChanged()
{
    const int id = presetBox.getSelectedId();

    if (id == loadCustomPresetId)
    {
        // The box names the item until the load step names a preset.
        showLoadDialog();
    }
    else if (id >= firstFactoryPresetId)
    {
        presetManager->loadFactoryPreset(id - firstFactoryPresetId);
        showCurrentPresetName();
    }
}

void TaskbarComponent::showLoadDialog()
{
    grelvane::FileDialogOptions options;
    options.mode = grelvane::FileDialogOptions::Mode::open;
    options.title = "Load Preset";
    options.initialLocation = presetManager->getPresetFolder();
    options.pattern = presetFilePattern;
    launchFileDialog(options, &TaskbarComponent::finishLoad);
}

void TaskbarComponent::showSaveDialog()
{
    grelvane::FileDialogOptions options;
    options.mode = grelvane::FileDialogOptions::Mode::save;
    options.title = "Save Preset";
    options.initialLocation = presetManager->getPresetFolder();
    options.pattern = presetFilePattern;
    options.warnAboutOverwriting = true;
    launchFileDialog(options, &TaskbarComponent::finishSave);
}

void TaskbarComponent::launchFileDialog(const grelvane::FileDialogOptions& options, FileStep step)
{
    auto dialog = fileDialogFactory != nullptr ? fileDialogFactory(options) : nullptr;
    if (dialog == nullptr)
        return;

    // Owned by the bar while it is open, so a completion always finds the bar
    // there. Once it completes, the posted step takes it over and it goes with
    // that step, which does nothing when the bar has closed meanwhile.
    openDialogs.push_back(dialog);
    dialog->launch(
        [this, opened = dialog.get(), step](const juce::File& result)
        {
            juce::MessageManager::callAsync(
                [bar = juce::Component::SafePointer<TaskbarComponent>(this), done = takeOpenDialog(opened),
                 step, result]
                {
                    if (auto* owner = bar.getComponent())
                        (owner->*step)(result);
                });
        });
}

std::shared_ptr<grelvane::FileDialog> TaskbarComponent::takeOpenDialog(const grelvane::FileDialog* dialog)
{
    const auto found = std::find_if(openDialogs.begin(), openDialogs.end(),
                                    [dialog](const auto& open) { return open.get() == dialog; });
    if (found == openDialogs.end())
        return nullptr;

    auto taken = std::move(*found);
    openDialogs.erase(found);
    return taken;
}

void TaskbarComponent::finishLoad(const juce::File& file)
{
    if (file != juce::File() && file.existsAsFile() && isPresetFile(file))
        presetManager->loadFromFile(file);

    // Also when nothing was loaded: the box names the current preset again
    // rather than keeping "Load Custom Preset..." selected, which picking it
    // again would not count as a change.
    showCurrentPresetName();
}

void TaskbarComponent::finishSave(const juce::File& file)
{
    if (file == juce::File())
        return;

    // The manager makes the extension ".grv" itself, and leaves alone an
    // existing file that only the new extension names: the dialog asked about
    // the name as chosen, not about that one.
    presetManager->saveToFile(file);

    // A failed save leaves the manager's name, so nothing new is shown.
    showCurrentPresetName();
}

void TaskbarComponent::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem(resetItem, "Reset");
    menu.addSeparator();
    menu.addItem(savePresetItem, "Save Preset");
    menu.addItem(loadPresetItem, "Load Preset");
    menu.addSeparator();
    menu.addItem(midiLearnItem, "MIDI Learn...");
    menu.addItem(clearMidiMappingsItem, "Clear All MIDI Mappings");
    menu.addSeparator();
    menu.addItem(manualItem, "Manual");
    menu.addItem(helpItem, "Help");
    menu.setLookAndFeel(&lookAndFeel);

    ++openOptionsMenus;
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&menuButton),
                       [bar = juce::Component::SafePointer<TaskbarComponent>(this)](int result)
                       {
                           if (bar == nullptr)
                               return;

                           --bar->openOptionsMenus;
                           juce::MessageManager::callAsync(
                               [bar, result]
                               {
                                   if (auto* owner = bar.getComponent())
                                       owner->handleMenuResult(result);
                               });
                       });
}

void TaskbarComponent::handleMenuResult(int result)
{
    switch (result)
    {
        case resetItem:
            resetToDefaults();
            break;
        case savePresetItem:
            showSaveDialog();
            break;
        case loadPresetItem:
            showLoadDialog();
            break;
        case midiLearnItem:
            if (onMidiLearn)
                onMidiLearn();
            break;
        case clearMidiMappingsItem:
            if (onClearMidiMappings)
                onClearMidiMappings();
            break;
        case manualItem:
            openWebPage(juce::URL(manualAddress));
            break;
        case helpItem:
            openWebPage(juce::URL(contactAddress));
            break;
        default:
            break;
    }
}

bool TaskbarComponent::isPresetFile(const juce::File& file)
{
    const auto size = file.getSize();
    return file.hasFileExtension(grelvane::presetFileExtension) && size > 0 &&
           size <= grelvane::maxStateTextBytes;
}

void TaskbarComponent::setFileDialogFactory(grelvane::FileDialogFactory factory)
{
    fileDialogFactory = std::move(factory);
}

void TaskbarComponent::setWebPageOpener(std::function<void(const juce::URL&)> opener)
{
    openWebPage = std::move(opener);
}
