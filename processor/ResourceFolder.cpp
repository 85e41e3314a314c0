#include "processor/ResourceFolder.h"

#include <dlfcn.h>

namespace grelvane
{
namespace
{
// The library holding this code, by the path the host loaded it from. The
// framework's executable file follows a link in that path's last step, which
// would start the search beside the link's target instead of in the bundle
// that holds the link.
juce::File loadedBinary()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&loadedBinary), &info) != 0 && info.dli_fname != nullptr)
    {
        // A name without a folder (a program started through the search path)
        // says nothing about where the file lies.
        const juce::String name = juce::CharPointer_UTF8(info.dli_fname);
        if (name.containsChar('/'))
            return juce::File::getCurrentWorkingDirectory().getChildFile(name);
    }
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile);
}

// The file a chain of links ends at; bounded, as a loop of links never ends.
juce::File linkTarget(juce::File file)
{
    for (int hops = 0; hops < 40 && file.isSymbolicLink(); ++hops)
        file = file.getLinkedTarget();
    return file;
}

juce::File searchBeside(const juce::File& binary)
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
    return {};
}
} // namespace

juce::File findResourceFolder()
{
    return findResourceFolderFor(loadedBinary());
}

juce::File findResourceFolderFor(const juce::File& binary)
{
    if (const auto found = searchBeside(binary); found != juce::File())
        return found;

    if (const auto target = linkTarget(binary); target != binary)
        if (const auto found = searchBeside(target); found != juce::File())
            return found;

    return binary.getParentDirectory();
}
} // namespace grelvane
