#include "support/DamagedPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <zlib.h>

#include <algorithm>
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
    std::size_t offset; // of its length field in the file
    juce::String type;
    juce::MemoryBlock data;
};

bool split(const juce::MemoryBlock& file, std::vector<Chunk>& chunks)
{
    const auto* bytes = static_cast<const juce::uint8*>(file.getData());
    std::size_t at = signatureSize;
    while (at + 12 <= file.getSize())
    {
        const auto size = static_cast<std::size_t>(juce::ByteOrder::bigEndianInt(bytes + at));
        if (at + 12 + size > file.getSize())
            return false;
        chunks.push_back({at, juce::String(reinterpret_cast<const char*>(bytes + at + 4), 4),
                          juce::MemoryBlock(bytes + at + 8, size)});
        at += 12 + size;
    }
    return file.getSize() > signatureSize && at == file.getSize();
}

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
    juce::MemoryBlock compressed;
    for (const auto& chunk : chunks)
        if (chunk.type == "IDAT")
            compressed.append(chunk.data.getData(), chunk.data.getSize());
    juce::MemoryInputStream compressedStream(compressed, false);
    juce::GZIPDecompressorInputStream inflater(compressedStream);
    juce::MemoryBlock rows;
    if (inflater.readIntoMemoryBlock(rows) == 0)
        return false;
    rows[0] = static_cast<char>(0xff);

    juce::MemoryBlock recompressed;
    {
        juce::MemoryOutputStream deflated(recompressed, false);
        juce::GZIPCompressorOutputStream deflater(deflated);
        deflater.write(rows.getData(), rows.getSize());
    }

    out.write(file.getData(), signatureSize);
    bool dataWritten = false;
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
    if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().data.getSize() != 13)
        return false;
    constexpr int side = 1000000;
    auto header = chunks.front().data;
    auto* fields = static_cast<juce::uint8*>(header.getData());
    for (const int at : {0, 4})
        for (int b = 0; b < 4; ++b)
            fields[at + b] = static_cast<juce::uint8>(side >> (24 - 8 * b));
    const std::size_t samplesPerPixel = fields[9] == 6 ? 4 : 3; // RGBA or RGB, 8 bits

    juce::MemoryBlock compressed;
    {
        juce::MemoryOutputStream deflated(compressed, false);
        juce::GZIPCompressorOutputStream deflater(deflated);
        const juce::MemoryBlock row(1 + samplesPerPixel * side, true); // filter "none", then black
        for (int y = 0; y < 2; ++y)
            deflater.write(row.getData(), row.getSize());
    }

    out.write(file.getData(), signatureSize);
    write(out, "IHDR", header);
    write(out, "IDAT", compressed);
    return true;
}
} // namespace

bool damagePicture(const juce::File& file, PictureDamage damage)
{
    juce::MemoryBlock original;
    std::vector<Chunk> chunks;
    if (!file.loadFileAsData(original) || !split(original, chunks))
        return false;
    const auto firstData =
        std::find_if(chunks.begin(), chunks.end(), [](const Chunk& chunk) { return chunk.type == "IDAT"; });
    if (firstData == chunks.end())
        return false;
    const auto dataStart = firstData->offset + 8;
    const auto dataSize = firstData->data.getSize();

    juce::MemoryBlock damaged;
    juce::MemoryOutputStream out(damaged, false);
    switch (damage)
    {
        case PictureDamage::badChecksum:
            static_cast<juce::uint8*>(original.getData())[dataStart + dataSize + 3] ^= 0x01;
            out.write(original.getData(), original.getSize());
            break;
        case PictureDamage::truncated:
            out.write(original.getData(), dataStart + dataSize / 2);
            break;
        case PictureDamage::badFilter:
            if (!writeWithBadFilter(out, original, chunks))
                return false;
            break;
        case PictureDamage::wrongSize:
        {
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
    }
    out.flush();
    return file.replaceWithData(damaged.getData(), damaged.getSize());
}
namespace
{
struct DamagedKnobPicture
{
    PictureDamage damage;
    const char* name;
};

constexpr DamagedKnobPicture damagedKnobPictures[] = {
    {PictureDamage::badChecksum, "Knob_Tone_q3.png"},
    {PictureDamage::truncated, "Knob_LowCut_q1.png"},
    {PictureDamage::badFilter, "Knob_HighCut_q4.png"},
    {PictureDamage::wrongSize, "Knob_Oversample_q3.png"},
};
} // namespace

bool damageKnobPictures(const juce::File& resources)
{
    const auto filmstrips = resources.getChildFile("Filmstrips");
    return std::all_of(std::begin(damagedKnobPictures), std::end(damagedKnobPictures),
                       [&](const DamagedKnobPicture& picture)
                       { return damagePicture(filmstrips.getChildFile(picture.name), picture.damage); });
}

bool deleteUnreadableKnobPictures(const juce::File& resources)
{
    const auto filmstrips = resources.getChildFile("Filmstrips");
    return std::all_of(std::begin(damagedKnobPictures), std::end(damagedKnobPictures),
                       [&](const DamagedKnobPicture& picture)
                       {
                           return picture.damage == PictureDamage::wrongSize ||
                                  filmstrips.getChildFile(picture.name).deleteFile();
                       });
}

PictureFifo::PictureFifo(const juce::File& fifo, int patienceMilliseconds)
    : file(fifo)
{
    file.deleteFile();
    isMade = mkfifo(file.getFullPathName().toRawUTF8(), 0644) == 0;
    if (!isMade)
        return;
    guard = std::thread(
        [this, patienceMilliseconds]
        {
            std::unique_lock lock(mutex);
            const auto stopped = [this] { return stopping; };
            if (wake.wait_for(lock, std::chrono::milliseconds(patienceMilliseconds), stopped))
                return;
            while (!stopping)
            {
                // Opening for writing succeeds only while someone has it open
                // for reading, and lets a reader that waits in open() go on.
                const int fd = open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                {
                    freedAReader = true;
                    close(fd);
                }
                wake.wait_for(lock, std::chrono::milliseconds(10), stopped);
            }
        });
}

PictureFifo::~PictureFifo()
{
    stopGuard();
    if (isMade)
        file.deleteFile();
}

bool PictureFifo::stopGuard()
{
    {
        const std::scoped_lock lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (guard.joinable())
        guard.join();
    return freedAReader;
}
} // namespace grelvane::test
