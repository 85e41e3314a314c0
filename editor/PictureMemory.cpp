#include "editor/PictureMemory.h"

#include <atomic>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Laid out as the framework lays out its software images: rows of whole
// 32-bit words.
int pixelStrideOf(juce::Image::PixelFormat format)
{
    return format == juce::Image::RGB ? 3 : format == juce::Image::ARGB ? 4 : 1;
}

int lineStrideOf(juce::Image::PixelFormat format, int width)
{
    return (pixelStrideOf(format) * std::max(1, width) + 3) & ~3;
}

constexpr std::size_t hugePage = std::size_t(2) << 20;

// Each image starts on a cache line of its own.
std::size_t roundedUp(std::size_t bytes)
{
    return (bytes + 63) & ~std::size_t(63);
}
} // namespace

namespace grelvane
{
struct PictureMemory::Mapping : juce::ReferenceCountedObject
{
    explicit Mapping(std::size_t bytes)
    {
        if (bytes == 0)
            return;
        // Mapped with a huge page to spare, then trimmed to start on a huge
        // page's boundary and to end after the pages the pictures need.
        const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const auto length = (bytes + pageSize - 1) & ~(pageSize - 1);
        auto* mapped =
            mmap(nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        auto* first = static_cast<juce::uint8*>(mapped);
        const auto head = (hugePage - reinterpret_cast<std::uintptr_t>(first) % hugePage) % hugePage;
        if (head > 0)
            munmap(first, head);
        munmap(first + head + length, hugePage - head);
        base = first + head;
        size = bytes;
#ifdef MADV_HUGEPAGE
        // Only a hint: without huge pages (or with them switched off) it is
        // ordinary memory.
        madvise(base, length, MADV_HUGEPAGE);
#endif
    }

    ~Mapping() override
    {
        if (base != nullptr)
            munmap(base, size);
    }

    // The start of room for so many bytes, or nullptr when they do not fit.
    juce::uint8* take(std::size_t bytes)
    {
        auto offset = used.load(std::memory_order_relaxed);
        do
        {
            if (bytes > size - offset)
                return nullptr;
        } while (!used.compare_exchange_weak(offset, offset + bytes, std::memory_order_relaxed));
        return base + offset;
    }

    juce::uint8* base = nullptr;
    std::size_t size = 0;
    std::atomic<std::size_t> used{0};
};

namespace
{
// The framework's software image, on pixels in a mapping that it keeps alive.
class MappedPixelData : public juce::ImagePixelData
{
public:
    MappedPixelData(juce::Image::PixelFormat format, int w, int h, juce::uint8* start,
                    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> mapping)
        : ImagePixelData(format, w, h)
        , pixelStride(pixelStrideOf(format))
        , lineStride(lineStrideOf(format, w))
        , pixels(start)
        , owner(std::move(mapping))
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(*this));
    }

    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = static_cast<std::size_t>(x) * static_cast<std::size_t>(pixelStride) +
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(lineStride);
        bitmap.data = pixels + offset;
        bitmap.size = static_cast<std::size_t>(height * lineStride) - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    Ptr clone() override
    {
        const juce::Image copy(juce::SoftwareImageType().create(pixelFormat, width, height, false));
        const juce::Image::BitmapData to(copy, juce::Image::BitmapData::writeOnly);
        std::memcpy(to.data, pixels, static_cast<std::size_t>(lineStride) * static_cast<std::size_t>(height));
        return copy.getPixelData();
    }

    // Copies, rescaled and converted versions are ordinary software images.
    std::unique_ptr<juce::ImageType> createType() const override
    {
        return std::make_unique<juce::SoftwareImageType>();
    }

private:
    const int pixelStride, lineStride;
    juce::uint8* const pixels;
    const juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> owner;
};
} // namespace

PictureMemory::PictureMemory(std::size_t bytes)
    : mapping(new Mapping(bytes))
{
}

PictureMemory::~PictureMemory() = default;

std::size_t PictureMemory::bytesFor(juce::Image::PixelFormat format, int width, int height)
{
    return roundedUp(static_cast<std::size_t>(lineStrideOf(format, width)) *
                     static_cast<std::size_t>(std::max(1, height)));
}

juce::ImagePixelData::Ptr PictureMemory::create(juce::Image::PixelFormat format, int width, int height,
                                                bool clearImage) const
{
    auto* pixels = mapping->take(bytesFor(format, width, height));
    if (pixels == nullptr)
        return juce::SoftwareImageType().create(format, width, height, clearImage);

    // Fresh pages of a mapping read as zero, and no room is handed out twice.
    return *new MappedPixelData(format, width, height, pixels, mapping.get());
}

int PictureMemory::getTypeID() const
{
    return 0x47724d6d; // any number other than the framework's own types
}
} // namespace grelvane
