#pragma once

#include <juce_core/juce_core.h>

namespace grelvane
{
// The folder the editor's pictures are read from: with D1 the folder of the
// plug-in's own binary, D2 its parent and D3 the parent of D2, the first of
// D3/Resources, D2/Resources, D1/Resources and D1 that holds the base image
// "Grelvane_Base.png"; D1 when none does.
juce::File findResourceFolder();

// The same search for a given binary file.
juce::File findResourceFolderFor(const juce::File& binary);
} // namespace grelvane
