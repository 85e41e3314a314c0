/*
 * Makes PNG files that readers must reject or survive, for tests of how the plug-in copes with bad
 * knob pictures. A file is split into chunks, edited, and written back through write(), which
 * recomputes each chunk's CRC. Hand-built zlib streams produce huge all-zero images cheaply.
 * damageKnobPictures, expectKnobsWherePicturesRemoved and deleteUnreadableKnobPictures share one
 * table of filmstrip names and damage kinds. PictureFifo puts a named pipe where a picture would
 * be and runs a guard thread that eventually lets a reader stuck opening it go on.
 */
#include "support/DamagedPictures.h"

#include "editor/DesignLayout.h"
#include "support/Captures.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace grelvane::test
{
namespace
{
// A PNG file is its signature, then chunks: length, type, data, checksum.
constexpr std::size_t signatureSize = 8;

struct Chunk
{
    // Points at the length field; the type follows at offset + 4 and the data at offset + 8.
    std::size_t offset; // of its length field in the file
    juce::String type;
    juce::MemoryBlock data;
};

// Appends to chunks without clearing it; callers pass an empty vector.
bool split(const juce::MemoryBlock& file, std::vector<Chunk>& chunks)
{
    const auto* bytes = static_cast<const juce::uint8*>(file.getData());
    std::size_t at = signatureSize;
    // Each chunk takes 12 bytes besides its data: length, type and CRC, 4 bytes each.
    while (at + 12 <= file.getSize())
    {
        const auto size = static_cast<std::size_t>(juce::ByteOrder::bigEndianInt(bytes + at));
        // A length that runs past the end of the file fails the split.
        if (at + 12 + size > file.getSize())
            return false;
        chunks.push_back({at, juce::String(reinterpret_cast<const char*>(bytes + at + 4), 4),
                          juce::MemoryBlock(bytes + at + 8, size)});
        at += 12 + size;
    }
    // Only a file longer than the signature whose chunks end exactly at its end is accepted.
    return file.getSize() > signatureSize && at == file.getSize();
}

// The length counts the data only, while the CRC covers the type and the data, as the PNG format
// defines.
void write(juce::MemoryOutputStream& out, const juce::String& type, const juce::MemoryBlock& data)
{
    juce::MemoryBlock typeAndData(type.toRawUTF8(), 4);
    typeAndData.append(data.getData(), data.getSize());
    out.writeIntBigEndian(static_cast<int>(data.getSize()));
    out.write(typeAndData.getData(), typeAndData.getSize());
    out.writeIntBigEndian(static_cast<int>(crc32(0, static_cast<const Bytef*>(typeAndData.getData()),
                                                 static_cast<uInt>(typeAndData.getSize()))));
}

// The file with its image data in one chunk, where the first row's filter
// number is out of range.
bool writeWithBadFilter(juce::MemoryOutputStream& out, const juce::MemoryBlock& file,
                        const std::vector<Chunk>& chunks)
{
    // The compressed rows may be spread over several IDAT chunks, so they are joined before
    // inflating.
    juce::MemoryBlock compressed;
    for (const auto& chunk : chunks)
        if (chunk.type == "IDAT")
            compressed.append(chunk.data.getData(), chunk.data.getSize());
    juce::MemoryInputStream compressedStream(compressed, false);
    juce::GZIPDecompressorInputStream inflater(compressedStream);
    juce::MemoryBlock rows;
    if (inflater.readIntoMemoryBlock(rows) == 0)
        return false;
    // The first byte of the inflated rows is the first row's filter type; PNG defines 0 to 4, so
    // 0xff is out of range.
    rows[0] = static_cast<char>(0xff);

    juce::MemoryBlock recompressed;
    {
        // The braces end the compressor so it finishes its stream before recompressed is used.
        juce::MemoryOutputStream deflated(recompressed, false);
        juce::GZIPCompressorOutputStream deflater(deflated);
        deflater.write(rows.getData(), rows.getSize());
    }

    out.write(file.getData(), signatureSize);
    bool dataWritten = false;
    // The first IDAT is replaced by all the recompressed rows and later IDATs are dropped; every
    // other chunk is copied in place.
    for (const auto& chunk : chunks)
    {
        if (chunk.type != "IDAT")
            write(out, chunk.type, chunk.data);
        else if (!dataWritten)
            write(out, "IDAT", recompressed);
        dataWritten = dataWritten || chunk.type == "IDAT";
    }
    return true;
}

// The file's header claiming the largest picture the format's reader accepts,
// followed by image data that holds its first rows and then ends.
bool writeOversized(juce::MemoryOutputStream& out, const juce::MemoryBlock& file,
                    const std::vector<Chunk>& chunks)
{
    // IHDR must come first and hold exactly 13 bytes.
    if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().data.getSize() != 13)
        return false;
    constexpr int side = 1000000;
    auto header = chunks.front().data;
    auto* fields = static_cast<juce::uint8*>(header.getData());
    // Width at offset 0 and height at 4 both become 1000000, big-endian.
    for (const int at : {0, 4})
        for (int b = 0; b < 4; ++b)
            fields[at + b] = static_cast<juce::uint8>(side >> (24 - 8 * b));
    // Byte 9 is the colour type; any type other than 6 is written as if it were RGB.
    const std::size_t samplesPerPixel = fields[9] == 6 ? 4 : 3; // RGBA or RGB, 8 bits

    juce::MemoryBlock compressed;
    {
        juce::MemoryOutputStream deflated(compressed, false);
        juce::GZIPCompressorOutputStream deflater(deflated);
        // The block starts zeroed, so the filter byte is 0 and every sample black; an RGBA row is
        // 4,000,001 bytes.
        const juce::MemoryBlock row(1 + samplesPerPixel * side, true); // filter "none", then black
        for (int y = 0; y < 2; ++y)
            deflater.write(row.getData(), row.getSize());
    }

    // Only the signature, IHDR and two rows' worth of IDAT are written: there is no IEND, and
    // other chunks are dropped.
    out.write(file.getData(), signatureSize);
    write(out, "IHDR", header);
    write(out, "IDAT", compressed);
    return true;
}

// Bits of a deflate stream, first bit in the lowest bit of a byte.
class BitWriter
{
public:
    explicit BitWriter(juce::MemoryOutputStream& destination)
        : out(destination)
    {
    }

    // Fixed fields such as block headers and extra bits go out from their lowest bit.
    void bits(unsigned value, int count)
    {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1u);
    }

    // A Huffman code goes out from its highest bit.
    void code(unsigned value, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            bit((value >> i) & 1u);
    }

    // Pads bit by bit to a byte boundary, writes whole zero bytes at once, then the rest bit by
    // bit; with 3 bits pending and 2000 zeros that is 5 bits, 249 bytes and 3 bits.
    void zeros(std::size_t count)
    {
        for (; count > 0 && used != 0; --count)
            bit(0);
        const juce::MemoryBlock whole(count / 8, true);
        out.write(whole.getData(), whole.getSize());
        bits(0, static_cast<int>(count % 8));
    }

    // Writes a partly filled byte with zero high bits. Callers must call this at the end, because
    // nothing does so on destruction.
    void flush()
    {
        if (used != 0)
            out.writeByte(static_cast<char>(pending));
        pending = 0;
        used = 0;
    }

private:
    void bit(unsigned b)
    {
        pending |= b << used;
        if (++used == 8)
            flush();
    }

    juce::MemoryOutputStream& out;
    unsigned pending = 0;
    int used = 0;
};

// A zlib stream of that many zero bytes: one literal, then matches of 258
// bytes at distance 1 in one block whose codes make each match two zero bits.
void writeZeros(juce::MemoryOutputStream& out, std::size_t count)
{
    // Note that the first literal covers count 1, so matches and the leftover literals cover count
    // - 1 bytes.
    out.writeByte(0x78); // deflate, 32 KB window
    out.writeByte(0x01); // no dictionary; the header's check
    BitWriter w(out);
    w.bits(1, 1); // the last block
    w.bits(2, 2); // of codes of its own
    // 29 gives 286 literal/length codes, 0 gives one distance code, and 14 gives 18 code length
    // code lengths, so the last symbol in the order below, 15, is left at 0.
    w.bits(286 - 257, 5);
    w.bits(1 - 1, 5);
    w.bits(18 - 4, 4);
    // Lengths of the code length codes, in the format's order: 18 has 1 bit,
    // 1 and 2 have 2.
    for (const int symbol : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1})
        w.bits(symbol == 18 ? 1u : symbol == 1 || symbol == 2 ? 2u : 0u, 3);
    // Code length code 1 is 10 and 2 is 11 in canonical order, and the length-1 code for 18 is 0.
    const auto lengthOf = [&](int length) { w.code(length == 1 ? 2u : 3u, 2); };
    // Symbol 18 repeats a zero length 11 to 138 times, the count minus 11 in 7 extra bits.
    const auto zeroLengths = [&](unsigned n)
    {
        w.code(0, 1);
        w.bits(n - 11, 7);
    };
    // Literal/length code lengths: 0 -> 2, 256 (end) -> 2, 285 (258 bytes) -> 1;
    // then the one distance code (distance 1) -> 1.
    lengthOf(2);
    // 1 + 138 + 117 + 1 + 28 + 1 = 286 literal/length lengths, ending at 285; the last lengthOf(1)
    // is the distance code's.
    zeroLengths(138);
    zeroLengths(117);
    lengthOf(2);
    zeroLengths(28);
    lengthOf(1);
    lengthOf(1);

    // Codes: 285 is 0, the literal 0 is 10, the end 11; the distance 0.
    w.code(2, 2);
    // For 1000 zero bytes, 999 follow the literal: 3 matches of 258 and 225 further literal zeros.
    const auto matches = (count - 1) / 258;
    // A match is code 285 followed by distance code 0, both a single 0 bit, so only zero bits are
    // written.
    w.zeros(2 * matches);
    for (auto rest = (count - 1) % 258; rest > 0; --rest)
        w.code(2, 2);
    w.code(3, 2);
    w.flush();

    // Adler-32 of zeros: the sum stays 1, the sum of sums is the count.
    out.writeIntBigEndian(static_cast<int>(((count % 65521) << 16) | 1));
}

// A PNG file of one picture: its header fields, then its compressed rows.
void writePngFile(juce::MemoryOutputStream& out, int width, int height, int bitDepth, int colourType,
                  const juce::MemoryBlock& compressedRows)
{
    // 13 header bytes: width and height big-endian, then five single-byte fields.
    juce::MemoryBlock header;
    {
        juce::MemoryOutputStream h(header, false);
        h.writeIntBigEndian(width);
        h.writeIntBigEndian(height);
        // Then deflate, the one filter method, not interlaced.
        for (const int field : {bitDepth, colourType, 0, 0, 0})
            h.writeByte(static_cast<char>(field));
    }
    static const unsigned char signature[signatureSize] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.write(signature, sizeof(signature));
    write(out, "IHDR", header);
    write(out, "IDAT", compressedRows);
    write(out, "IEND", {});
}

// The picture as 16-bit RGBA, its rows unfiltered.
bool writeSixteenBit(juce::MemoryOutputStream& out, const juce::MemoryBlock& file)
{
    const auto image = juce::ImageFileFormat::loadFrom(file.getData(), file.getSize());
    if (!image.isValid())
        return false;
    juce::MemoryBlock compressed;
    {
        juce::MemoryOutputStream deflated(compressed, false);
        juce::GZIPCompressorOutputStream deflater(deflated);
        for (int y = 0; y < image.getHeight(); ++y)
        {
            deflater.writeByte(0);
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt(x, y);
                for (const auto sample : {c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()})
                    deflater.writeShortBigEndian(static_cast<short>(sample * 257));
            }
        }
    }
    // Colour type 6 with depth 16 is RGBA at 16 bits per sample.
    writePngFile(out, image.getWidth(), image.getHeight(), 16, 6, compressed);
    return true;
}
} // namespace

juce::MemoryBlock blackPng(int width, int height)
{
    // Every row: the filter "none", then black samples: all zero bytes.
    juce::MemoryBlock compressed;
    {
        juce::MemoryOutputStream deflated(compressed, false);
        // Each RGB row has one filter byte and 3 bytes per pixel; for 16384 × 16384 that is
        // 805,322,752 bytes from about 780 KB of deflate data.
        writeZeros(deflated, static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    }
    juce::MemoryBlock file;
    {
        juce::MemoryOutputStream out(file, false);
        writePngFile(out, width, height, 8, 2, compressed); // 8-bit RGB
    }
    return file;
}

bool damagePicture(const juce::File& file, PictureDamage damage)
{
    if (damage == PictureDamage::bomb)
    {
        // The picture's own contents are ignored: the whole file becomes the black 16384 × 16384
        // picture.
        const auto bomb = blackPng(16384, 16384);
        return file.replaceWithData(bomb.getData(), bomb.getSize());
    }

    juce::MemoryBlock original;
    if (!file.loadFileAsData(original))
        return false;
    if (damage == PictureDamage::otherFormBadChecksum)
    {
        juce::MemoryBlock converted;
        {
            juce::MemoryOutputStream out(converted, false);
            // The picture is first rewritten as a 16-bit RGBA file, then damaged the same way as
            // badChecksum.
            if (!writeSixteenBit(out, original))
                return false;
        }
        original = converted;
        damage = PictureDamage::badChecksum;
    }

    std::vector<Chunk> chunks;
    if (!split(original, chunks))
        return false;
    const auto firstData =
        std::find_if(chunks.begin(), chunks.end(), [](const Chunk& chunk) { return chunk.type == "IDAT"; });
    if (firstData == chunks.end())
        return false;
    // Skips the length and type fields to reach the first IDAT's data.
    const auto dataStart = firstData->offset + 8;
    const auto dataSize = firstData->data.getSize();

    juce::MemoryBlock damaged;
    juce::MemoryOutputStream out(damaged, false);
    switch (damage)
    {
        case PictureDamage::badChecksum:
            // The last byte of the first IDAT's CRC; flipping its lowest bit leaves the file's
            // size and structure intact.
            static_cast<juce::uint8*>(original.getData())[dataStart + dataSize + 3] ^= 0x01;
            out.write(original.getData(), original.getSize());
            break;
        case PictureDamage::truncated:
            // Cut halfway through the first IDAT's data, with no CRC or later chunks.
            out.write(original.getData(), dataStart + dataSize / 2);
            break;
        case PictureDamage::badFilter:
            if (!writeWithBadFilter(out, original, chunks))
                return false;
            break;
        case PictureDamage::wrongSize:
        {
            // A valid 10 × 3 grey PNG replaces the picture entirely, so only its size is wrong.
            juce::Image other(juce::Image::ARGB, 10, 3, false);
            other.clear(other.getBounds(), juce::Colours::grey);
            if (!juce::PNGImageFormat().writeImageToStream(other, out))
                return false;
            break;
        }
        case PictureDamage::oversized:
            if (!writeOversized(out, original, chunks))
                return false;
            break;
        case PictureDamage::bomb:
        case PictureDamage::otherFormBadChecksum:
            // Both kinds were handled before the switch, so these labels are not reached.
            return false; // made above
    }
    // Flushing trims the damaged block to the bytes actually written before its size is read.
    out.flush();
    return file.replaceWithData(damaged.getData(), damaged.getSize());
}
namespace
{
struct DamagedKnobPicture
{
    // Each entry names one knob filmstrip under Filmstrips, one per kind of damage.
    PictureDamage damage;
    const char* name;
};

constexpr DamagedKnobPicture damagedKnobPictures[] = {
    {PictureDamage::badChecksum, "Knob_Tone_q3.png"},
    {PictureDamage::truncated, "Knob_LowCut_q1.png"},
    {PictureDamage::badFilter, "Knob_HighCut_q4.png"},
    {PictureDamage::wrongSize, "Knob_Oversample_q3.png"},
    {PictureDamage::bomb, "Knob_2_q1.png"},
    {PictureDamage::otherFormBadChecksum, "Knob_3_q3.png"},
};
} // namespace

bool damageKnobPictures(const juce::File& resources)
{
    const auto filmstrips = resources.getChildFile("Filmstrips");
    // all_of stops at the first failure, leaving the later files untouched.
    return std::all_of(std::begin(damagedKnobPictures), std::end(damagedKnobPictures),
                       [&](const DamagedKnobPicture& picture)
                       { return damagePicture(filmstrips.getChildFile(picture.name), picture.damage); });
}

void expectKnobsWherePicturesRemoved(const juce::Image& intact, const juce::Image& withoutThem)
{
    ASSERT_EQ(intact.getBounds(), withoutThem.getBounds());
    // Design rectangles are scaled by the capture's width over the design width.
    const float scale = static_cast<float>(intact.getWidth()) / design::width;
    for (const auto& picture : damagedKnobPictures)
    {
        if (picture.damage == PictureDamage::wrongSize)
            continue;
        const juce::String name(picture.name);
        // Knob_Tone_q3.png becomes Knob_Tone, the name used in the design tables.
        const auto strip = name.upToLastOccurrenceOf("_q", false, false);
        std::optional<design::Rect> place;
        for (std::size_t k = 0; k < std::size(design::knobFileNames); ++k)
            if (strip == design::knobFileNames[k])
                place = design::knobRects[k];
        // The special table is searched second, so a name found in both tables takes its special
        // rectangle.
        for (std::size_t j = 0; j < std::size(design::specialKnobFileNames); ++j)
            if (strip == design::specialKnobFileNames[j])
                place = design::specialKnobRects[j];
        ASSERT_TRUE(place.has_value()) << name;
        const auto area = juce::Rectangle<float>(place->x, place->y, place->w, place->h)
                              .transformedBy(juce::AffineTransform::scale(scale))
                              .toNearestInt();
        // A largest difference above 64 means the two captures differ clearly where this knob is
        // drawn.
        EXPECT_GT(largestDifference(intact, withoutThem, area), 64) << "no knob drawn from " << name;
    }
}

bool deleteUnreadableKnobPictures(const juce::File& resources)
{
    const auto filmstrips = resources.getChildFile("Filmstrips");
    return std::all_of(std::begin(damagedKnobPictures), std::end(damagedKnobPictures),
                       [&](const DamagedKnobPicture& picture) {
                           // The wrong-size file counts as done; any other file that cannot be
                           // deleted, such as a missing one, stops the run.
                           return picture.damage == PictureDamage::wrongSize ||
                                  filmstrips.getChildFile(picture.name).deleteFile();
                       });
}

PictureFifo::PictureFifo(const juce::File& fifo, int patienceMilliseconds)
    : file(fifo)
{
    // mkfifo fails on an existing path, so any earlier file is removed first.
    file.deleteFile();
    isMade = mkfifo(file.getFullPathName().toRawUTF8(), 0644) == 0;
    if (!isMade)
        return;
    guard = std::thread(
        [this, patienceMilliseconds]
        {
            std::unique_lock lock(mutex);
            const auto stopped = [this] { return stopping; };
            // The guard first waits the full patience; if stopGuard comes within it, it returns
            // without ever opening the pipe.
            if (wake.wait_for(lock, std::chrono::milliseconds(patienceMilliseconds), stopped))
                return;
            while (!stopping)
            {
                // Opening for writing succeeds only while someone has it open
                // for reading, and lets a reader that waits in open() go on.
                const int fd = open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                {
                    // The reader's open returns, and after close it reads end of file.
                    freedAReader = true;
                    close(fd);
                }
                wake.wait_for(lock, std::chrono::milliseconds(10), stopped);
            }
        });
}

PictureFifo::~PictureFifo()
{
    // Stops the guard before deleting, so it never tries to open a removed path.
    stopGuard();
    if (isMade)
        file.deleteFile();
}

bool PictureFifo::stopGuard()
{
    {
        const std::scoped_lock lock(mutex);
        // Setting the flag under the mutex means the guard cannot check it and then miss the
        // notify.
        stopping = true;
    }
    wake.notify_all();
    if (guard.joinable())
        guard.join();
    // Read after the join, so the guard's last write is already done; it tells whether any reader
    // was let go.
    return freedAReader;
}
} // namespace grelvane::test
