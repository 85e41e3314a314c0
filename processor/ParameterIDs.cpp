/*
 * Builds the six per-module parameter identifiers from one pattern, so that every kind of module
 * parameter has the same form, which saved states and MIDI mappings match on.
 */
#include "processor/ParameterIDs.h"

namespace grelvane
{
namespace
{
juce::String moduleParameterID(int moduleIndex, const char* suffix)
{
    // Modules are counted from one in the text: moduleDriveID(0) gives "m1drive".
    return "m" + juce::String(moduleIndex + 1) + suffix;
}
} // namespace

juce::String moduleDriveID(int moduleIndex)
{
    return moduleParameterID(moduleIndex, "drive");
}

juce::String moduleMixID(int moduleIndex)
{
    return moduleParameterID(moduleIndex, "mix");
}

juce::String moduleOutID(int moduleIndex)
{
    return moduleParameterID(moduleIndex, "out");
}

juce::String moduleLoID(int moduleIndex)
{
    return moduleParameterID(moduleIndex, "lo");
}

juce::String moduleHiID(int moduleIndex)
{
    return moduleParameterID(moduleIndex, "hi");
}

juce::String moduleVarID(int moduleIndex)
{
    return moduleParameterID(moduleIndex, "var");
}
} // namespace grelvane
