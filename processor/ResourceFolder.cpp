#include "processor/ResourceFolder.h"

namespace grelvane
{
juce::File findResourceFolder()
{
    // For a plug-in this is the loaded library, not the host.
    return findResourceFolderFor(juce::File::getSpecialLocation(juce::File::currentExecutableFile));
}

juce::File findResourceFolderFor(const juce::File& binary)
{
    const auto d1 = binary.getParentDirectory();
    const auto d2 = d1.getParentDirectory();
    const auto d3 = d2.getParentDirectory();

    for (const auto& candidate :
         {d3.getChildFile("Resources"), d2.getChildFile("Resources"), d1.getChildFile("Resources"), d1})
    {
        if (candidate.isDirectory() && candidate.getChildFile("Grelvane_Base.png").existsAsFile())
            return candidate;
    }

    return d1;
}
} // namespace grelvane
