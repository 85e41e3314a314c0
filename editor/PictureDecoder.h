#pragma once

#include <juce_graphics/juce_graphics.h>

namespace grelvane
{
// Decodes a picture file to exactly the image the framework's loader gives for
// it (juce::ImageFileFormat::loadFrom), pixel for pixel, in about half the
// memory traffic: the forms the picture generator writes (8-bit RGB or RGBA
// PNG, not interlaced) are read row by row straight into the image; any other
// file goes to the framework's loader. A damaged or truncated file gives a
// null image.
juce::Image decodePicture(const juce::File& file);
} // namespace grelvane
