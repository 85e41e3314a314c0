#pragma once

#include <juce_core/juce_core.h>

namespace grelvane::test
{
// A copy of a built bundle whose binary lies outside it, with a link to the
// binary in its place, as packagers install one: in a temporary folder of its
// own, removed with this object.
//     <folder>/<bundle name>/Contents/<architecture>-linux/Grelvane.so -> <folder>/outside/bin/Grelvane.so
class LinkedBundle
{
public:
    explicit LinkedBundle(const juce::File& bundle);
    ~LinkedBundle();

    LinkedBundle(const LinkedBundle&) = delete;
    LinkedBundle& operator=(const LinkedBundle&) = delete;

    // Whether the copy, the binary outside and the link were all made.
    bool made() const noexcept { return ok; }

    const juce::File& getBundle() const noexcept { return copy; }
    const juce::File& getBinary() const noexcept { return binary; }

    // Moves the bundle's pictures beside the binary outside (outside/Resources),
    // so that only a search from the link's target finds them.
    bool movePicturesOutside() const;

private:
    juce::File folder, copy, binary;
    bool ok = false;
};
} // namespace grelvane::test
