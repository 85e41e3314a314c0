#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace grelvane
{
// One parameter of a preset, as a plain value in the parameter's own units.
struct PresetValue
{
    juce::String paramID;
    float value = 0.0f;
};

// A factory preset: its display name ("NNN - Title") and the values it sets,
// in the order they are applied.
struct FactoryPreset
{
    juce::String name;
    std::vector<PresetValue> values;
};

// Appends one preset to the list.
void addFactoryPreset(std::vector<FactoryPreset>& list, juce::String name, std::vector<PresetValue> values);

// Appends the 250 factory presets, in table order, to the list. Only appends.
void buildFactoryPresets(std::vector<FactoryPreset>& list);
} // namespace grelvane
