#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace grelvane
{
// Parameter identifiers are the keys of saved states, presets, preset files and
// MIDI mappings: they are matched byte for byte and must never change.

inline const std::array<juce::String, 6> moduleNames{"Tube",      "Tape",      "Transformer",
                                                     "Soft Clip", "Hard Clip", "Foldback"};

inline const juce::String lowCutID{"lowCut"};
inline const juce::String lowCutName{"Low Cut"};
inline const juce::String highCutID{"highCut"};
inline const juce::String highCutName{"High Cut"};
inline const juce::String toneID{"tone"};
inline const juce::String toneName{"Tone"};
inline const juce::String focusID{"focus"};
inline const juce::String focusName{"Focus"};
inline const juce::String oversampleID{"oversample"};
inline const juce::String oversampleName{"Oversample"};
inline const juce::String currentPresetIndexID{"currentPresetIndex"};
inline const juce::StringArray oversampleChoices{"Off", "2x", "4x"};

// "m" + (module index + 1) + suffix. The index is not checked: 6 gives "m7...",
// which names no parameter.
juce::String moduleDriveID(int moduleIndex);
juce::String moduleMixID(int moduleIndex);
juce::String moduleOutID(int moduleIndex);
juce::String moduleLoID(int moduleIndex);
juce::String moduleHiID(int moduleIndex);
juce::String moduleVarID(int moduleIndex);
} // namespace grelvane
