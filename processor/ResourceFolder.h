#pragma once

#include <juce_core/juce_core.h>

namespace grelvane
{
// The folder the editor's pictures are read from: with D1 the folder of the
// plug-in's own binary, D2 its parent and D3 the parent of D2, the first of
// D3/Resources, D2/Resources, D1/Resources and D1 that holds the base image
// "Grelvane_Base.png". The binary is taken first as the host loaded it, then,
// when that is a link, as the file the link leads to; D1 of the binary as
// loaded when none holds the image.
juce::File findResourceFolder();

// The same search for a given binary file, as loaded.
juce::File findResourceFolderFor(const juce::File& binary);
} // namespace grelvane
