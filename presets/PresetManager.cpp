#include "presets/PresetManager.h"

#include "processor/ParameterIDs.h"
#include "processor/PluginState.h"

namespace
{
// A preset file is data from anywhere. It is read as the plug-in state's text is:
// nothing larger than a state's text is read at all, and the bytes pass the
// same checks before the parser sees them. Parsing the bytes ourselves also
// keeps the parser from opening other files that a document type might name.
std::unique_ptr<juce::XmlElement> readPresetFile(const juce::File& file)
{
    const auto size = file.getSize();
    if (size <= 0 || size > grelvane::maxStateTextBytes)
        return {};

    juce::FileInputStream in(file);
    if (!in.openedOk())
        return {};

    // The file may have grown since its size was taken.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes, grelvane::maxStateTextBytes + 1);
    if (bytes.getSize() > static_cast<std::size_t>(grelvane::maxStateTextBytes))
        return {};

    const auto* text = static_cast<const char*>(bytes.getData());
    auto length = bytes.getSize();

    // Text editors may start a UTF-8 file with a byte order mark.
    if (length >= 3 && juce::CharPointer_UTF8::isByteOrderMark(text))
    {
        text += 3;
        length -= 3;
    }

    return grelvane::parseStateText(text, length);
}
} // namespace

PresetManager::PresetManager(KSGrelvaneAudioProcessor& processorToControl)
    : processor(processorToControl)
{
    grelvane::buildFactoryPresets(presets);

    presetFolder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                       .getChildFile(grelvane::presetFolderName);

    // Without the folder the dialogs simply open elsewhere.
    if (!presetFolder.exists())
        presetFolder.createDirectory();
}

void PresetManager::loadFactoryPreset(int index)
{
    if (index < 0 || index >= static_cast<int>(presets.size()))
        return;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            ranged->setValueNotifyingHost(ranged->getDefaultValue());

    const auto& preset = presets[static_cast<std::size_t>(index)];
    for (const auto& value : preset.values)
        setPlainValue(value.paramID, value.value);

    currentName = preset.name;
    currentIndex = index;
    setPlainValue(grelvane::currentPresetIndexID, static_cast<float>(index));
}

void PresetManager::loadPrevious()
{
    if (currentIndex < 1)
        resetToDefault();
    else
        loadFactoryPreset(currentIndex - 1);
}

void PresetManager::loadNext()
{
    const int count = static_cast<int>(presets.size());

    if (currentIndex == -1)
    {
        if (count > 0)
            loadFactoryPreset(0);
    }
    else if (currentIndex < count - 1)
    {
        loadFactoryPreset(currentIndex + 1);
    }
    else
    {
        resetToDefault();
    }
}

void PresetManager::resetToDefault()
{
    // The parameter tree is left as it is: the values stay where the user
    // stepped away from them, and the tree's "MIDI_MAPPINGS" child with them.
    currentName = "Default";
    currentIndex = -1;
}

void PresetManager::setIndexFromState(int storedIndex)
{
    if (storedIndex >= 0 && storedIndex < static_cast<int>(presets.size()))
    {
        currentIndex = storedIndex;
        currentName = presets[static_cast<std::size_t>(storedIndex)].name;
        return;
    }

    currentIndex = -1;
    if (storedIndex != -1)
        currentName = "Default";
    else if (currentName.isEmpty())
        currentName = "Custom";
}

void PresetManager::loadFromFile(const juce::File& file)
{
    if (!file.hasFileExtension(grelvane::presetFileExtension))
        return;

    const auto xml = readPresetFile(file);

    {
        // A host may save or restore the state on another thread meanwhile:
        // the tree is read and replaced under the lock a state restore holds.
        const juce::ScopedLock lock(processor.midiLearn.getStateLock());
        auto state = grelvane::parameterStateFromXml(xml.get(), processor.parameters);
        if (!state.isValid())
            return;

        // The tree's "MIDI_MAPPINGS" child becomes the file's; the MIDI learn
        // manager's active mappings are not re-read here.
        processor.parameters.replaceState(state);
    }

    currentName = file.getFileNameWithoutExtension();
    currentIndex = -1;
    setFolderFromFile(file);

    // A user file is no factory preset; the parameter's range has no place
    // for -1, so this stores its lowest value.
    setPlainValue(grelvane::currentPresetIndexID, -1.0f);
}

void PresetManager::saveToFile(const juce::File& file)
{
    if (file == juce::File())
        return;

    const auto xml = processor.parameters.copyState().createXml();
    if (xml == nullptr)
        return;

    auto target = file.hasFileExtension(grelvane::presetFileExtension)
                      ? file
                      : file.withFileExtension(grelvane::presetFileExtension);

    // Only the file that was chosen may be replaced; a different one that the
    // new extension happens to name is left alone.
    if (target != file && target.exists())
        target = target.getNonexistentSibling();

    // Writes a temporary file beside the target and then moves it over the
    // target, so a failed write leaves an existing file as it was.
    if (target.isDirectory() || !xml->writeTo(target))
        return;

    currentName = target.getFileNameWithoutExtension();
    currentIndex = -1;
    setFolderFromFile(target);
}

void PresetManager::setFolderFromFile(const juce::File& file)
{
    presetFolder = file.getParentDirectory();
}

juce::File PresetManager::getPresetFolder() const
{
    return presetFolder;
}

juce::StringArray PresetManager::getPresetNames() const
{
    juce::StringArray names;
    for (const auto& preset : presets)
        names.add(preset.name);
    return names;
}

juce::String PresetManager::getCurrentName() const
{
    return currentName;
}

void PresetManager::setCurrentName(const juce::String& name)
{
    currentName = name;
}

void PresetManager::setPlainValue(const juce::String& parameterID, float plainValue)
{
    if (auto* parameter = processor.parameters.getParameter(parameterID))
    {
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost(range.convertTo0to1(range.snapToLegalValue(plainValue)));
    }
}
