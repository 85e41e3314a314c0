#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

// The folder of the editor's pictures: the one named on the command line (its
// first argument after any benchmark options), else the Resources folder of
// the built plug-in bundle. Says which.
inline juce::File pictureFolder(int argc, char** argv)
{
    const auto folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                                 : juce::File(GRELVANE_BUNDLE_RESOURCES);
    std::printf("pictures from %s\n", folder.getFullPathName().toRawUTF8());
    return folder;
}
