#pragma once

#include <juce_graphics/juce_graphics.h>

namespace grelvane
{
// Pixel memory for the pictures of one load, taken from a single mapping that
// the kernel may back with huge pages. Writing ~100 MB of freshly decoded pixels
// page by page costs more than decoding them on some machines (a fault per
// 4 KB page); in huge pages that is one per 2 MB.
//
// Images made here behave as the framework's software images (their copies and
// rescaled versions are ordinary ones). Each holds the mapping, which is
// unmapped, all of it, with the last of them. An image that no longer fits is
// an ordinary one.
class PictureMemory : public juce::ImageType
{
public:
    // Room for images taking that many bytes in all (see bytesFor).
    explicit PictureMemory(std::size_t bytes);
    ~PictureMemory() override;

    // What an image of this size takes here.
    static std::size_t bytesFor(juce::Image::PixelFormat format, int width, int height);

    juce::ImagePixelData::Ptr create(juce::Image::PixelFormat format, int width, int height,
                                     bool clearImage) const override;
    int getTypeID() const override;

private:
    struct Mapping;
    juce::ReferenceCountedObjectPtr<Mapping> mapping;
};
} // namespace grelvane
