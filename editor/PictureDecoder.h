#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <limits>

namespace grelvane
{
inline constexpr std::uint64_t noPixelLimit = std::numeric_limits<std::uint64_t>::max();

// Decodes a picture file to exactly the image the framework's loader gives for
// it (juce::ImageFileFormat::loadFrom), pixel for pixel, in about half the
// memory traffic: the forms the picture generator writes (8-bit RGB or RGBA
// PNG, not interlaced) are read row by row straight into the image; any other
// file goes to the framework's loader. A damaged or truncated file gives a
// null image, and so does a picture of more than maxPixels pixels (a PNG file
// is refused on its header, before anything is decoded). The pixels the
// decoder writes itself are made by the given type.
//
// Only a regular file is read: anything else in its place (a FIFO, a device,
// a folder) gives a null image at once, as a missing file does.
juce::Image decodePicture(const juce::File& file, std::uint64_t maxPixels = noPixelLimit,
                          const juce::ImageType& type = juce::NativeImageType());

// The same from a stream, from its current position; any other form than our
// own goes to the framework's loader from that position again.
juce::Image decodePicture(juce::InputStream& in, std::uint64_t maxPixels = noPixelLimit,
                          const juce::ImageType& type = juce::NativeImageType());

// The bytes that decodePicture takes of a grelvane::PictureMemory for the file:
// none when the framework's loader decodes it or it is unreadable or too
// large. Reads only the file's header.
std::size_t decodedPictureBytes(const juce::File& file, std::uint64_t maxPixels = noPixelLimit);

// Whether there is a regular file at that place (a symbolic link to one
// counts); never waits, whatever is there.
bool isRegularFile(const juce::File& file);
} // namespace grelvane
