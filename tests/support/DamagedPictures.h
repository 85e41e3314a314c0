#pragma once

#include <juce_core/juce_core.h>

namespace grelvane::test
{
// How a picture file of an install gets damaged.
enum class PictureDamage
{
    badChecksum, // a bit flipped in the checksum of its first image data chunk
    truncated,   // cut off halfway through its first image data chunk
    badFilter,   // a row filter number the format does not have, with every checksum right
    wrongSize,   // a sound picture, but of another pixel size than the one it replaces
};

// Rewrites a PNG file damaged in the given way; false when it is no PNG file
// this can take apart.
bool damagePicture(const juce::File& file, PictureDamage damage);
} // namespace grelvane::test
