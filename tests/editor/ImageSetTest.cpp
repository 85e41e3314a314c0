#include "TestPictures.h"

#include "editor/DesignLayout.h"
#include "editor/ImageSet.h"
#include "editor/PictureDecoder.h"
#include "editor/PictureMemory.h"
#include "processor/KSGrelvaneAudioProcessor.h"
#include "processor/ResourceFolder.h"
#include "support/DamagedPictures.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <png.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace grelvane::test;

namespace
{
struct TemporaryFolder
{
    juce::File folder = makeTemporaryFolder("grelvane-images-");
    ~TemporaryFolder() { folder.deleteRecursively(); }
};

// The colour of the first frame of a strip's quarter q, where that frame is opaque.
juce::Colour firstFrameOf(const juce::Image& quarter, bool isSlider)
{
    const int x = isSlider && quarter.getPixelAt(0, 0).isTransparent() ? 4 : 0;
    return quarter.getPixelAt(x, 0);
}

void expectStrip(const Filmstrip& strip, int id, bool isSlider, const char* what, std::size_t index,
                 int variant)
{
    for (std::size_t q = 0; q < 4; ++q)
    {
        ASSERT_TRUE(strip[q].isValid()) << what << " " << index << " q" << q + 1;
        EXPECT_EQ(firstFrameOf(strip[q], isSlider), frameColour(id, 32 * static_cast<int>(q), variant))
            << what << " " << index << " q" << q + 1;
    }
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData pa(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp(pa.getLinePointer(y), pb.getLinePointer(y),
                        static_cast<std::size_t>(a.getWidth() * pa.pixelStride)) != 0)
            return false;
    return true;
}

const juce::uint8* pixelsOf(const juce::Image& image)
{
    return juce::Image::BitmapData(image, juce::Image::BitmapData::readOnly).data;
}

// Whether every page of those bytes is mapped into the process.
bool isMapped(const void* address, std::size_t bytes = 1)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(address) & ~(page - 1);
    const auto length = reinterpret_cast<std::uintptr_t>(address) + bytes - start;
    std::vector<unsigned char> resident((length + page - 1) / page);
    return mincore(reinterpret_cast<void*>(start), length, resident.data()) == 0;
}

// Lets the calling thread run on only the first n cores it may use now, as
// taskset does for a whole process, until the end of the scope.
class FewerCores
{
public:
    explicit FewerCores(int n)
    {
        sched_getaffinity(0, sizeof(before), &before);
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&fewer) < n; ++cpu)
            if (CPU_ISSET(cpu, &before))
                CPU_SET(cpu, &fewer);
        sched_setaffinity(0, sizeof(fewer), &fewer);
    }
    ~FewerCores() { sched_setaffinity(0, sizeof(before), &before); }

    static int allowed()
    {
        cpu_set_t cores;
        sched_getaffinity(0, sizeof(cores), &cores);
        return CPU_COUNT(&cores);
    }

private:
    cpu_set_t before;
};

// libpng's error handler jumps back here; nothing in this function owns anything.
bool encode(png_structp png, png_infop info, png_bytepp rows, juce::OutputStream& out)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length)
        { static_cast<juce::OutputStream*>(png_get_io_ptr(p))->write(data, length); },
        [](png_structp) {});
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// A 13 x 7 PNG in any form libpng writes, its samples spread over every value;
// with transparency, a transparent colour (the first pixel's) or, for a
// palette, an alpha value per entry.
bool writePngForm(const juce::File& file, int bitDepth, int colourType, int interlace, bool transparency)
{
    constexpr int width = 13, height = 7;
    auto png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto info = png_create_info_struct(png);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, interlace, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);

    std::vector<png_byte> samples(png_get_rowbytes(png, info) * height);
    juce::Random random(static_cast<juce::int64>(bitDepth * 100 + colourType * 10 + interlace));
    for (auto& sample : samples)
        sample = static_cast<png_byte>(random.nextInt(256));
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(samples.data() + png_get_rowbytes(png, info) * static_cast<std::size_t>(y));

    std::vector<png_color> palette(256);
    std::vector<png_byte> paletteAlpha(256);
    for (std::size_t i = 0; i < 256; ++i)
    {
        palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)};
        paletteAlpha[i] = static_cast<png_byte>(i * 13);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), 256);
    if (transparency && colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_tRNS(png, info, paletteAlpha.data(), 256, nullptr);
    else if (transparency)
    {
        png_color_16 key{};
        key.red = samples[0];
        key.green = samples[1];
        key.blue = samples[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }

    juce::MemoryOutputStream out;
    const bool encoded = encode(png, info, rows.data(), out);
    png_destroy_write_struct(&png, &info);
    return encoded && file.replaceWithData(out.getData(), out.getDataSize());
}

// The forms of PNG file a picture may come in: the generator's two first,
// which our own reader decodes; the framework's loader decodes the others.
struct PngForm
{
    const char* what;
    int bitDepth;
    int colourType;
    int interlace = PNG_INTERLACE_NONE;
    bool transparency = false;
};
const PngForm pngForms[] = {
    {"RGBA, 8 bits", 8, PNG_COLOR_TYPE_RGB_ALPHA},
    {"RGB, 8 bits", 8, PNG_COLOR_TYPE_RGB},
    {"RGBA, interlaced", 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7},
    {"RGB with a transparent colour", 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, true},
    {"RGBA, 16 bits", 16, PNG_COLOR_TYPE_RGB_ALPHA},
    {"grey and alpha", 8, PNG_COLOR_TYPE_GRAY_ALPHA},
    {"palette with transparency", 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, true},
};

bool writePngForm(const juce::File& file, const PngForm& form)
{
    return writePngForm(file, form.bitDepth, form.colourType, form.interlace, form.transparency);
}

// A stream that ends where it is cut, and counts the reads asked of it after
// one that came back short.
class EndingStream : public juce::InputStream
{
public:
    EndingStream(const juce::MemoryBlock& data, std::size_t end)
        : bytes(data.getData(), std::min(end, data.getSize()), false)
    {
    }

    int read(void* dest, int maxBytes) override
    {
        if (endReached)
            ++readsAfterTheEnd;
        const int got = bytes.read(dest, maxBytes);
        endReached = endReached || got < maxBytes;
        return got;
    }
    juce::int64 getTotalLength() override { return bytes.getTotalLength(); }
    bool isExhausted() override { return bytes.isExhausted(); }
    juce::int64 getPosition() override { return bytes.getPosition(); }
    bool setPosition(juce::int64 position) override { return bytes.setPosition(position); }

    int readsAfterTheEnd = 0;

private:
    juce::MemoryInputStream bytes;
    bool endReached = false;
};

void expectWholeSet(const ImageSet& set, int variant = 0)
{
    EXPECT_TRUE(set.loaded);
    EXPECT_EQ(set.baseImage.getPixelAt(0, 0), frameColour(picture::base, 0, variant));
    EXPECT_EQ(set.shadowBaseImage.getPixelAt(0, 0), frameColour(picture::shadowBase, 0, variant));
    EXPECT_EQ(set.ledGreenImage.getPixelAt(0, 0), frameColour(picture::glow, 0, variant));
    EXPECT_EQ(set.ledRedImage.getWidth(), 41);

    for (std::size_t k = 0; k < 18; ++k)
    {
        expectStrip(set.knobStrips[k], picture::knob(k), false, "knob", k, variant);
        expectStrip(set.knobShadowStrips[k], picture::knobShadow(k), false, "knob shadow", k, variant);
    }
    for (std::size_t j = 0; j < 4; ++j)
        expectStrip(set.specialKnobStrips[j], picture::specialKnob(j), false, "special knob", j, variant);
    for (std::size_t m = 0; m < 6; ++m)
    {
        expectStrip(set.sliderStrips[m], picture::slider(m), true, "slider", m, variant);
        expectStrip(set.sliderShadowStrips[m], picture::sliderShadow(m), false, "slider shadow", m, variant);
    }
}
} // namespace

// On as many cores as the process has, and on one (a host that pins the
// plug-in to a core, or taskset): the calling thread decodes too.
TEST(ImageSet, ReadsEveryFileIntoItsMemberOnAnyNumberOfCores)
{
    TemporaryFolder resources;
    writePictureSet(resources.folder);

    for (const int cores : {FewerCores::allowed(), 1})
    {
        SCOPED_TRACE(testing::Message() << cores << " cores");
        FewerCores allowed(cores);
        ASSERT_EQ(FewerCores::allowed(), cores);
        ImageSet set;
        set.loadFromFolder(resources.folder);
        expectWholeSet(set);
    }
}

TEST(ImageSet, MissingOrUnreadableFilesLeaveNullImagesAndCountAsLoaded)
{
    struct Case
    {
        const char* what;
        std::function<void(const juce::File&)> damage;
        std::function<bool(const juce::String& member)> expectNull;
    };
    const Case cases[] = {
        {"no resources folder at all", [](const juce::File& f) { f.deleteRecursively(); },
         [](const juce::String&) { return true; }},
        {"no \"Shadows\" folder", [](const juce::File& f) { f.getChildFile("Shadows").deleteRecursively(); },
         [](const juce::String& member)
         { return member.startsWith("knobShadow") || member.startsWith("sliderShadow"); }},
        {"one quarter missing, one not a picture",
         [](const juce::File& f)
         {
             f.getChildFile("Filmstrips/Knob_7_q2.png").deleteFile();
             f.getChildFile("Filmstrips/Knob_LowCut_q4.png").replaceWithText("not a picture");
         },
         [](const juce::String& member)
         { return member == "knobStrips 3 q2" || member == "specialKnobStrips 0 q4"; }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TemporaryFolder resources;
        writePictureSet(resources.folder);
        c.damage(resources.folder);

        ImageSet set;
        set.loadFromFolder(resources.folder);
        EXPECT_TRUE(set.loaded);
        forEachImage(set, [&](const juce::String& member, const juce::Image& image)
                     { EXPECT_EQ(image.isNull(), c.expectNull(member)) << member; });

        // No retry: the repaired files are not read by this set.
        writePictureSet(resources.folder);
        set.loadFromFolder(resources.folder);
        forEachImage(set, [&](const juce::String& member, const juce::Image& image)
                     { EXPECT_EQ(image.isNull(), c.expectNull(member)) << member; });
    }
}

// Only regular files are read. A FIFO in a picture's place (a reader that
// opened it as a file would wait for a writer for ever, holding every later
// load) or a folder counts as a missing file: the rest of the set loads at
// once, and a later set, while pictures are shared, reads a file put there
// meanwhile. A link to a picture file is read as the file.
TEST(ImageSet, AnythingButARegularFileInAPicturesPlaceCountsAsMissing)
{
    TemporaryFolder resources;
    writePictureSet(resources.folder);
    const auto fifo = resources.folder.getChildFile("Filmstrips/Knob_8_q1.png");
    const auto folder = resources.folder.getChildFile("Shadows/Slider_2_q3.png");
    const auto link = resources.folder.getChildFile("Filmstrips/LED_Red.png");
    const auto linked = resources.folder.getChildFile("LED_Red_Original.png");

    ASSERT_TRUE(link.moveFileTo(linked));
    ASSERT_TRUE(linked.createSymbolicLink(link, true));
    ASSERT_TRUE(folder.deleteFile() && folder.createDirectory());
    PictureFifo fifoPicture(fifo, 10000);
    ASSERT_TRUE(fifoPicture.made());

    auto first = std::make_unique<ImageSet>();
    first->loadFromFolder(resources.folder);
    EXPECT_FALSE(fifoPicture.stopGuard()) << "the load waited in the FIFO for a writer";
    forEachImage(
        *first,
        [&](const juce::String& member, const juce::Image& image) {
            EXPECT_EQ(image.isNull(), member == "knobStrips 4 q1" || member == "sliderShadowStrips 3 q3")
                << member;
        });
    EXPECT_EQ(first->ledRedImage.getPixelAt(0, 0), ledUnlit);

    ASSERT_TRUE(fifo.deleteFile() && folder.deleteRecursively());
    writePictureSet(resources.folder);
    ImageSet second;
    second.loadFromFolder(resources.folder);
    EXPECT_EQ(second.knobStrips[4][0].getPixelAt(0, 0), frameColour(picture::knob(4), 0));
    EXPECT_TRUE(second.sliderShadowStrips[3][2].isValid());
}

// A damaged file decodes as a null image and the rest of the set as ever.
// Sets loaded while pictures are shared take such a file as failed without
// decoding it again (repaired meanwhile, it still gives nothing); once no set
// holds pictures any more, the next set reads it afresh.
TEST(ImageSet, DamagedFilesLeaveNullImagesAndAreNotDecodedAgainWhilePicturesAreShared)
{
    struct Case
    {
        PictureDamage damage;
        const char* file;
        const char* member;
    };
    const Case cases[] = {
        {PictureDamage::badChecksum, "Filmstrips/Knob_7_q2.png", "knobStrips 3 q2"},
        {PictureDamage::truncated, "Filmstrips/LED_Red.png", "ledRedImage"},
        {PictureDamage::badFilter, "Shadows/Slider_3_q1.png", "sliderShadowStrips 1 q1"},
        {PictureDamage::oversized, "Filmstrips/Knob_2_q4.png", "knobStrips 1 q4"},
        {PictureDamage::bomb, "Filmstrips/Knob_Tone_q1.png", "specialKnobStrips 1 q1"},
        {PictureDamage::otherFormBadChecksum, "Shadows/Knob_5_q2.png", "knobShadowStrips 10 q2"},
    };

    TemporaryFolder resources;
    writePictureSet(resources.folder);
    for (const auto& c : cases)
        ASSERT_TRUE(damagePicture(resources.folder.getChildFile(c.file), c.damage)) << c.file;

    const auto expectNullExactlyWhereDamaged = [&](const ImageSet& set)
    {
        EXPECT_TRUE(set.loaded);
        forEachImage(set,
                     [&](const juce::String& member, const juce::Image& image)
                     {
                         const bool damaged = std::any_of(std::begin(cases), std::end(cases),
                                                          [&](const Case& c) { return member == c.member; });
                         EXPECT_EQ(image.isNull(), damaged) << member;
                     });
    };

    auto first = std::make_unique<ImageSet>();
    first->loadFromFolder(resources.folder);
    expectNullExactlyWhereDamaged(*first);
    EXPECT_EQ(first->knobStrips[3][0].getPixelAt(0, 0), frameColour(picture::knob(3), 0));

    writePictureSet(resources.folder);
    auto second = std::make_unique<ImageSet>();
    second->loadFromFolder(resources.folder);
    expectNullExactlyWhereDamaged(*second);

    first.reset();
    second.reset();
    ImageSet third;
    third.loadFromFolder(resources.folder);
    expectWholeSet(third);
}

TEST(ImageSet, DecodedPicturesAreSharedUntilTheLastHolderLetsGo)
{
    TemporaryFolder resources;
    writePictureSet(resources.folder, 0);

    auto first = std::make_unique<ImageSet>();
    first->loadFromFolder(resources.folder);

    // Files changed on disk are not read while some set holds their pictures.
    writePictureSet(resources.folder, 1);
    auto second = std::make_unique<ImageSet>();
    second->loadFromFolder(resources.folder);
    expectWholeSet(*second, 0);
    EXPECT_EQ(second->knobStrips[4][2].getPixelData(), first->knobStrips[4][2].getPixelData());

    first.reset();
    auto third = std::make_unique<ImageSet>();
    third->loadFromFolder(resources.folder);
    expectWholeSet(*third, 0);
    const auto* pixels = pixelsOf(third->knobStrips[4][2]);
    ASSERT_TRUE(isMapped(pixels));

    // Once nobody holds them, their memory is given back and the next set
    // decodes the files afresh.
    second.reset();
    third.reset();
    EXPECT_FALSE(isMapped(pixels));
    ImageSet fourth;
    fourth.loadFromFolder(resources.folder);
    expectWholeSet(fourth, 1);
}

// A load decodes on one thread per core the process may run on (a host or
// taskset that allows one core gets no thread beside the caller's), up to a bound.
TEST(ImageSet, DecodesOnOneThreadPerAllowedCoreUpToTheBound)
{
    const auto bounded = [](int cores)
    { return std::min(static_cast<unsigned>(cores), grelvane::maxPictureDecodeThreads); };

    EXPECT_EQ(grelvane::pictureDecodeThreads(), bounded(FewerCores::allowed()));
    for (const int cores : {1, 2})
    {
        if (cores > FewerCores::allowed())
            continue;
        FewerCores fewer(cores);
        EXPECT_EQ(grelvane::pictureDecodeThreads(), bounded(cores)) << cores << " cores";
    }
}

#ifdef GRELVANE_ARTWORK_DIR
// The generated pictures, decoded by our own decoder on as many threads as the
// process has cores, are bit for bit what the framework's loader decodes from
// each file on its own, each in its own member; a damaged file among them still
// gives a null image.
TEST(ImageSet, PicturesDecodedOnSeveralThreadsAreThoseOfEachFileDecodedAlone)
{
    TemporaryFolder resources;
    ASSERT_TRUE(juce::File(GRELVANE_ARTWORK_DIR).copyDirectoryTo(resources.folder));
    const juce::String damaged = "Filmstrips/Knob_11_q3.png";
    ASSERT_TRUE(damagePicture(resources.folder.getChildFile(damaged), PictureDamage::badChecksum));

    ImageSet set;
    set.loadFromFolder(resources.folder);
    forEachImageAndFile(set,
                        [&](const juce::String& member, const juce::Image& image, const juce::String& file)
                        {
                            if (file == damaged)
                            {
                                EXPECT_TRUE(image.isNull()) << member;
                                return;
                            }
                            ASSERT_TRUE(image.isValid()) << member;
                            const auto alone =
                                juce::ImageFileFormat::loadFrom(resources.folder.getChildFile(file));
                            EXPECT_TRUE(samePixels(image, alone)) << member << " from " << file;
                        });
}
#endif

// The pictures of a load lie one after the other in one mapping, laid out as
// the framework's software images and used as they are; what no longer fits
// is an ordinary image. The last image to go unmaps the whole mapping.
TEST(PictureMemory, ImagesShareOneMappingThatTheLastOfThemUnmaps)
{
    using grelvane::PictureMemory;
    const auto bytes = PictureMemory::bytesFor(juce::Image::ARGB, 1000, 300) +
                       PictureMemory::bytesFor(juce::Image::RGB, 33, 5);
    auto memory = std::make_unique<PictureMemory>(bytes);
    juce::Image big(memory->create(juce::Image::ARGB, 1000, 300, false));
    juce::Image odd(memory->create(juce::Image::RGB, 33, 5, true));
    const juce::Image beyond(memory->create(juce::Image::ARGB, 1, 1, true));

    const auto* start = pixelsOf(big);
    EXPECT_EQ(pixelsOf(odd), start + PictureMemory::bytesFor(juce::Image::ARGB, 1000, 300));
    EXPECT_FALSE(pixelsOf(beyond) >= start && pixelsOf(beyond) < start + bytes);
    EXPECT_EQ(beyond.getPixelAt(0, 0), juce::Colour(0));
    for (const auto& image : {big, odd})
    {
        const juce::Image ordinary(
            juce::SoftwareImageType().create(image.getFormat(), image.getWidth(), image.getHeight(), false));
        const juce::Image::BitmapData ours(image, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData theirs(ordinary, juce::Image::BitmapData::readOnly);
        EXPECT_EQ(ours.lineStride, theirs.lineStride);
        EXPECT_EQ(ours.pixelStride, theirs.pixelStride);
    }
    EXPECT_EQ(odd.getPixelAt(32, 4), juce::Colours::black);

    // Drawn into, copied, rescaled and cut as any image.
    {
        juce::Graphics g(big);
        g.fillAll(juce::Colours::transparentBlack);
        g.setColour(juce::Colour(0x80ff4020));
        g.fillRect(10, 20, 30, 40);
    }
    const auto copy = big.createCopy();
    EXPECT_TRUE(samePixels(copy, big));
    EXPECT_NE(pixelsOf(copy), start);
    EXPECT_EQ(big.rescaled(500, 150).getPixelAt(10, 15), big.getPixelAt(20, 30));
    EXPECT_EQ(big.getClippedImage({10, 20, 5, 5}).getPixelAt(0, 0), big.getPixelAt(10, 20));

    memory.reset();
    big = {};
    EXPECT_TRUE(isMapped(start, bytes));
    odd = {};
    EXPECT_FALSE(isMapped(start));
    EXPECT_FALSE(isMapped(start + bytes - 1));
}

// Our decoder reads the forms the picture generator writes itself and leaves
// every other file to the framework's loader: either way the image is the one
// the framework gives, pixel for pixel (pictures of an odd width, every sample
// value spread over them).
TEST(PictureDecoder, DecodesEveryFormAsTheFrameworkDoes)
{
    TemporaryFolder folder;
    const auto file = folder.folder.getChildFile("picture.png");
    for (const auto& form : pngForms)
    {
        ASSERT_TRUE(writePngForm(file, form)) << form.what;
        const auto ours = grelvane::decodePicture(file);
        ASSERT_TRUE(ours.isValid()) << form.what;
        EXPECT_TRUE(samePixels(ours, juce::ImageFileFormat::loadFrom(file))) << form.what;
    }

    // Not a PNG file at all, whatever its name says.
    juce::Image photo(juce::Image::RGB, 19, 9, true);
    photo.clear({3, 2, 9, 5}, juce::Colours::orange);
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(juce::JPEGImageFormat().writeImageToStream(photo, out));
    }
    const auto ours = grelvane::decodePicture(file);
    ASSERT_TRUE(ours.isValid());
    EXPECT_TRUE(samePixels(ours, juce::ImageFileFormat::loadFrom(file)));
}

// Damaged in any form, a picture gives a null image, whichever reader
// decodes it: the framework's loader must leave libpng on an error too.
TEST(PictureDecoder, DamagedPicturesOfEveryFormGiveNullImages)
{
    TemporaryFolder folder;
    const auto file = folder.folder.getChildFile("picture.png");
    for (const auto& form : pngForms)
        for (const auto damage : {PictureDamage::badChecksum, PictureDamage::truncated})
        {
            SCOPED_TRACE(testing::Message()
                         << form.what
                         << (damage == PictureDamage::truncated ? ", truncated" : ", bad checksum"));
            ASSERT_TRUE(writePngForm(file, form));
            ASSERT_TRUE(damagePicture(file, damage));
            EXPECT_TRUE(grelvane::decodePicture(file).isNull());
        }
}

// libpng takes every byte it asks its reader for as read: a read that comes
// back short must end the decoding there, before libpng uses bytes never
// written, in our reader and in the framework's loader alike. The stream ends
// within the header's fields, which libpng would follow with a read of their
// checksum.
TEST(PictureDecoder, AReadThatComesBackShortEndsTheDecoding)
{
    TemporaryFolder folder;
    const auto file = folder.folder.getChildFile("picture.png");
    ASSERT_TRUE(writePngForm(file, pngForms[0]));
    juce::MemoryBlock data;
    ASSERT_TRUE(file.loadFileAsData(data));
    constexpr std::size_t withinTheHeader = 8 + 8 + 5; // signature, chunk length and type, 5 of 13 bytes

    struct Reader
    {
        const char* what;
        std::function<juce::Image(juce::InputStream&)> decode;
    };
    const Reader readers[] = {
        {"ours", [](juce::InputStream& in) { return grelvane::decodePicture(in); }},
        {"the framework's", [](juce::InputStream& in) { return juce::PNGImageFormat().decodeImage(in); }},
    };
    for (const auto& reader : readers)
    {
        SCOPED_TRACE(reader.what);
        EndingStream in(data, withinTheHeader);
        EXPECT_TRUE(reader.decode(in).isNull());
        EXPECT_EQ(in.readsAfterTheEnd, 0);
    }
}

// A picture is read up to four times the pixels of its place in the largest
// window, a strip's frames each at that place: twice the size each way, for a
// display of double density. One claiming more counts as damaged (as the
// bomb among the damaged files above), its header alone read.
TEST(ImageSet, PicturesAreReadUpToFourTimesThePixelsOfTheirPlace)
{
    struct Case
    {
        const char* file;
        const char* member;
        int width, height;
        bool read;
    };
    // The base picture's place is the window, knob 0's 75 x 69 units.
    const Case cases[] = {
        {"Grelvane_Base.png", "baseImage", 3840, 2160, true},
        {"Filmstrips/Knob_1_q1.png", "knobStrips 0 q1", 32 * 150, 138, true},
        {"Filmstrips/Knob_1_q2.png", "knobStrips 0 q2", 32 * 150, 139, false},
    };

    TemporaryFolder resources;
    writePictureSet(resources.folder);
    for (const auto& c : cases)
    {
        const auto picture = blackPng(c.width, c.height);
        ASSERT_TRUE(
            resources.folder.getChildFile(c.file).replaceWithData(picture.getData(), picture.getSize()));
    }

    ImageSet set;
    set.loadFromFolder(resources.folder);
    forEachImage(set,
                 [&](const juce::String& member, const juce::Image& image)
                 {
                     const auto c = std::find_if(std::begin(cases), std::end(cases),
                                                 [&](const Case& k) { return member == k.member; });
                     if (c == std::end(cases))
                         EXPECT_TRUE(image.isValid()) << member;
                     else if (c->read)
                         EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(c->width, c->height)) << member;
                     else
                         EXPECT_TRUE(image.isNull()) << member;
                 });
}

// The processor finds its pictures beside its binary: these tests put a set
// where it looks (this executable has a folder of its own for that).
class ProcessorImages : public testing::Test
{
protected:
    void SetUp() override
    {
        writePictureSet(resources, 0);
        ASSERT_EQ(grelvane::findResourceFolder(), resources);
    }
    void TearDown() override { resources.deleteRecursively(); }

    const juce::File resources =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("Resources");
};

TEST_F(ProcessorImages, ASecondConsumerReadsNothingAndASecondProcessorSharesThePictures)
{
    auto first = std::make_unique<KSGrelvaneAudioProcessor>();
    EXPECT_FALSE(first->images.loaded);

    const auto& set = first->getImageSet();
    EXPECT_EQ(&set, &first->images);
    expectWholeSet(set, 0);

    // What a later editor of the same processor or another processor gets
    // comes from memory: files changed on disk now are not seen.
    writePictureSet(resources, 1);
    expectWholeSet(first->getImageSet(), 0);

    auto second = std::make_unique<KSGrelvaneAudioProcessor>();
    const auto& secondSet = second->getImageSet();
    EXPECT_NE(&secondSet, &set);
    expectWholeSet(secondSet, 0);

    std::vector<const juce::ImagePixelData*> firstPixels;
    forEachImage(set, [&](const juce::String&, const juce::Image& image)
                 { firstPixels.push_back(image.getPixelData()); });
    std::size_t i = 0;
    forEachImage(secondSet, [&](const juce::String& member, const juce::Image& image)
                 { EXPECT_EQ(image.getPixelData(), firstPixels[i++]) << member; });

    // Destroying the processors frees the pictures: a processor made after
    // them reads the files again.
    first.reset();
    second.reset();
    KSGrelvaneAudioProcessor third;
    expectWholeSet(third.getImageSet(), 1);
}
