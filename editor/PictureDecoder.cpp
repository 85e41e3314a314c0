#include "editor/PictureDecoder.h"

#include "editor/PictureMemory.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A regular file, read by offset. It is opened without waiting and checked
// for what it is once open, not by name before: a FIFO put in a picture's
// place would hold a reader in open() until some writer came, and a check by
// name could be answered by a regular file that is swapped for a FIFO before
// the open.
class RegularFileStream final : public juce::InputStream
{
public:
    static std::unique_ptr<RegularFileStream> open(const juce::File& file)
    {
        const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        struct stat status;
        if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        {
            ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<RegularFileStream>(new RegularFileStream(fd, status.st_size));
    }

    ~RegularFileStream() override { ::close(fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition(juce::int64 newPosition) override
    {
        position = std::max<juce::int64>(0, newPosition);
        return true;
    }

    int read(void* destBuffer, int maxBytesToRead) override
    {
        auto* dest = static_cast<char*>(destBuffer);
        int done = 0;
        while (done < maxBytesToRead)
        {
            const auto got =
                pread(fd, dest + done, static_cast<std::size_t>(maxBytesToRead - done), position);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<int>(got);
            position += got;
        }
        return done;
    }

private:
    RegularFileStream(int descriptor, juce::int64 size)
        : fd(descriptor)
        , length(size)
    {
    }

    const int fd;
    const juce::int64 length;
    juce::int64 position = 0;
};

void readFromStream(png_structp png, png_bytep data, png_size_t length)
{
    // libpng takes every byte it asks for as read: the end of a truncated file
    // must be an error.
    if (static_cast<juce::InputStream*>(png_get_io_ptr(png))->read(data, static_cast<int>(length)) !=
        static_cast<int>(length))
        png_error(png, "short read");
}

// libpng's error handler must not return: it jumps back to the setjmp in
// readHeader or readRows, whichever called into libpng. Nothing between there
// and here (those two, libpng, readFromStream, convertRow) holds an object with
// a destructor, so the jump skips none.
[[noreturn]] void jumpBack(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

struct Header
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    bool transparentColour = false;
};

bool readHeader(png_structp png, png_infop info, Header& header)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;

    png_read_info(png, info);
    png_get_IHDR(png, info, &header.width, &header.height, &header.bitDepth, &header.colourType,
                 &header.interlace, nullptr, nullptr);
    header.transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    return true;
}

// The framework's images reach their pixels through int offsets (and its
// loader takes four bytes a pixel): a header that claims more is damaged, and
// decoding it would write through an allocation that failed. So is one that
// claims more pixels than its caller can use: a small file of a huge picture
// would cost a great deal of memory and time to decode.
bool fitsAnImage(const Header& header, std::uint64_t maxPixels)
{
    const auto pixels = std::uint64_t{header.width} * header.height;
    return pixels * 4 <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) && pixels <= maxPixels;
}

// What the picture generator writes; libpng hands these rows over untransformed.
bool isGeneratorForm(const Header& header)
{
    return header.bitDepth == 8 &&
           (header.colourType == PNG_COLOR_TYPE_RGB || header.colourType == PNG_COLOR_TYPE_RGB_ALPHA) &&
           header.interlace == PNG_INTERLACE_NONE && !header.transparentColour;
}

// Where the rows go: one row of samples as libpng gives them, converted into
// the image's pixels.
struct Rows
{
    png_bytep samples;
    juce::uint8* pixels;
    int lineStride;
    int pixelStride;
    int width;
    int height;
    bool alpha;
};

// The framework loader's own conversion, call for call, so the pixels are its pixels.
void convertRow(const Rows& rows, juce::uint8* dest)
{
    const png_byte* src = rows.samples;
    if (rows.alpha)
    {
        for (int x = 0; x < rows.width; ++x, src += 4, dest += rows.pixelStride)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*>(dest);
            pixel->setARGB(src[3], src[0], src[1], src[2]);
            pixel->premultiply();
        }
    }
    else
    {
        for (int x = 0; x < rows.width; ++x, src += 3, dest += rows.pixelStride)
            reinterpret_cast<juce::PixelRGB*>(dest)->setARGB(0, src[0], src[1], src[2]);
    }
}

bool readRows(png_structp png, png_infop info, const Rows& rows)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;

    for (int y = 0; y < rows.height; ++y)
    {
        png_read_row(png, rows.samples, nullptr);
        convertRow(rows, rows.pixels + static_cast<std::ptrdiff_t>(y) * rows.lineStride);
    }
    png_read_end(png, info); // checks what follows the last row too, as the framework does
    return true;
}

// A stream opened for decoding, its header read.
class PngReader
{
public:
    enum class Kind
    {
        unreadable, // a PNG file damaged before its pixels or too large
        otherForm,  // a picture for the framework's loader
        generatorForm,
    };

    PngReader(juce::InputStream& in, std::uint64_t maxPixels)
    {
        png_byte signature[8];
        if (in.read(signature, sizeof(signature)) != static_cast<int>(sizeof(signature)) ||
            png_sig_cmp(signature, 0, sizeof(signature)) != 0)
        {
            kind = Kind::otherForm;
            return;
        }

        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning);
        info = png != nullptr ? png_create_info_struct(png) : nullptr;
        if (info == nullptr)
            return;
        png_set_read_fn(png, &in, readFromStream);
        png_set_sig_bytes(png, sizeof(signature));
        if (readHeader(png, info, header) && fitsAnImage(header, maxPixels))
            kind = isGeneratorForm(header) ? Kind::generatorForm : Kind::otherForm;
    }

    ~PngReader()
    {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }

    juce::Image::PixelFormat format() const
    {
        return header.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? juce::Image::ARGB : juce::Image::RGB;
    }
    int width() const { return static_cast<int>(header.width); }
    int height() const { return static_cast<int>(header.height); }

    // The picture in an image of that type, or a null image when the file is damaged.
    juce::Image decode(const juce::ImageType& type)
    {
        // Every pixel is written below: no need to clear it first.
        const juce::Image image(type.create(format(), width(), height(), false));
        const bool alpha = format() == juce::Image::ARGB;
        std::vector<png_byte> samples(static_cast<std::size_t>(header.width) * (alpha ? 4 : 3));
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        if (!readRows(png, info,
                      {samples.data(), pixels.data, pixels.lineStride, pixels.pixelStride, pixels.width,
                       pixels.height, alpha}))
            return {};
        return image;
    }

    Kind kind = Kind::unreadable;

private:
    png_structp png = nullptr;
    png_infop info = nullptr;
    Header header;
};
} // namespace

namespace grelvane
{
// The framework's loader decodes the whole picture into a buffer of its own,
// then into a cleared image: twice the fresh memory per picture. Here the rows
// pass through one row buffer into an image that is written once.
juce::Image decodePicture(juce::InputStream& in, std::uint64_t maxPixels, const juce::ImageType& type)
{
    const auto start = in.getPosition();
    {
        PngReader reader(in, maxPixels);
        if (reader.kind == PngReader::Kind::unreadable)
            return {};
        if (reader.kind == PngReader::Kind::generatorForm)
            return reader.decode(type);
    }
    if (!in.setPosition(start))
        return {};
    auto image = juce::ImageFileFormat::loadFrom(in);
    // The size of a picture in another format than PNG is known only once decoded.
    if (static_cast<std::uint64_t>(image.getWidth()) * static_cast<std::uint64_t>(image.getHeight()) >
        maxPixels)
        return {};
    return image;
}

juce::Image decodePicture(const juce::File& file, std::uint64_t maxPixels, const juce::ImageType& type)
{
    const auto stream = RegularFileStream::open(file);
    if (stream == nullptr)
        return {};
    juce::BufferedInputStream in(*stream, 1 << 16);
    return decodePicture(in, maxPixels, type);
}

std::size_t decodedPictureBytes(const juce::File& file, std::uint64_t maxPixels)
{
    const auto stream = RegularFileStream::open(file);
    if (stream == nullptr)
        return 0;
    // The header is all that is read: a small buffer.
    juce::BufferedInputStream in(*stream, 256);
    const PngReader reader(in, maxPixels);
    return reader.kind == PngReader::Kind::generatorForm
               ? PictureMemory::bytesFor(reader.format(), reader.width(), reader.height())
               : 0;
}

bool isRegularFile(const juce::File& file)
{
    struct stat status;
    return stat(file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG(status.st_mode);
}
} // namespace grelvane
