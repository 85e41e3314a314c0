#pragma once

#include "presets/FactoryPresets.h"
#include "processor/KSGrelvaneAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace grelvane
{
// User preset files: their extension, and the folder under the user's
// Documents where they live by default.
inline const juce::String presetFileExtension{".grv"};
inline const juce::String presetFolderName{"KS Grelvane Presets"};
} // namespace grelvane

// The logic behind the preset bar: applies factory presets and steps through
// them, returns to "Default", saves and loads user preset files (".grv", the
// parameter tree's XML) and keeps the current preset's name and index and the
// folder the file dialogs open in. One manager lives as long as one preset bar.
//
// Message thread only. Parameters change through their objects, notifying the
// host, except that loading a file replaces the whole parameter tree.
class PresetManager
{
public:
    explicit PresetManager(KSGrelvaneAudioProcessor& processorToControl);

    // Every parameter to its default, then the preset's values; out-of-range
    // indices are ignored.
    void loadFactoryPreset(int index);

    // Step through the table: before the first and after the last preset lies
    // "Default", so stepping forward runs 001 .. 250, "Default", 001 ...
    void loadPrevious();
    void loadNext();

    // Makes "Default" current; the parameters keep their values.
    void resetToDefault();

    // Takes over the plain value of "currentPresetIndex" when a preset bar is
    // built. Changes no parameter.
    void setIndexFromState(int storedIndex);

    // Replaces the parameter tree with the file's, if the file is a readable
    // ".grv" preset; anything else is ignored.
    void loadFromFile(const juce::File& file);

    // Writes the parameter tree to the file, its extension made ".grv". An
    // existing file is replaced only when it is the one given: when replacing
    // the extension leads to another existing file, the preset goes to a new
    // numbered name beside it instead. A failed write changes nothing.
    void saveToFile(const juce::File& file);

    void setFolderFromFile(const juce::File& file);
    juce::File getPresetFolder() const;

    // The names of the factory presets, in table order.
    juce::StringArray getPresetNames() const;

    juce::String getCurrentName() const;
    void setCurrentName(const juce::String& name);

    // The table position of the current factory preset, or -1 when there is none.
    int getCurrentIndex() const noexcept { return currentIndex; }

private:
    // Sets a parameter to a plain value, snapped and clamped to its range.
    void setPlainValue(const juce::String& parameterID, float plainValue);

    KSGrelvaneAudioProcessor& processor;
    juce::String currentName{"Default"};
    int currentIndex = -1;
    juce::File presetFolder;
    std::vector<grelvane::FactoryPreset> presets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetManager)
};
