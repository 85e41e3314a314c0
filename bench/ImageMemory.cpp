// How much memory the editor's decoded pictures take: the size of one decoded
// set, and the resident memory of the process with 1 and with 8 processors
// holding their loaded sets (processors in one host share the decoded pixels).
//
//   grelvane_image_memory [resources folder]
//
// The folder defaults to the Resources folder of the built plug-in bundle.
// Each processor loads its set from that folder, as its first editor would.

#include "bench/PictureFolder.h"
#include "editor/ImageSet.h"
#include "processor/KSGrelvaneAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Resident set size of this process in bytes, from /proc.
long long residentBytes()
{
    // Scans /proc/self/status for the VmRSS line, given in kB, and returns -1 when no such line is
    // read. For example "VmRSS:   51200 kB" leaves "   51200 kB" after the prefix; stoll skips the
    // blanks and stops at the space, giving 51200 * 1024 = 52428800 bytes.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

// Counts only distinct pixel buffers: how many, their total bytes and the size of the biggest one.
struct Decoded
{
    int images = 0;
    long long bytes = 0;
    long long largest = 0;
};

long long bytesOf(const juce::Image& image)
{
    if (!image.isValid())
        return 0;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    // Row stride times height, so any padding at the end of each row is counted. A stride of 4000
    // bytes over 300 rows gives 1200000.
    return static_cast<long long>(pixels.lineStride) * pixels.height;
}

// Adds up every image of every strip in the array. Buffers that appear twice are counted twice
// here, unlike in measure.
template <std::size_t N>
long long bytesOf(const std::array<Filmstrip, N>& strips)
{
    long long total = 0;
    for (const auto& strip : strips)
        for (const auto& quarter : strip)
            total += bytesOf(quarter);
    return total;
}

void addImages(const ImageSet& set, std::vector<juce::Image>& all)
{
    // Gathers the single pictures first and then every image of each strip group, so that measure
    // can look at all of them in one pass.
    all.insert(all.end(), {set.baseImage, set.ledRedImage, set.ledGreenImage, set.shadowBaseImage});
    const auto addStrips = [&](const auto& strips)
    {
        for (const auto& strip : strips)
            all.insert(all.end(), strip.begin(), strip.end());
    };
    addStrips(set.knobStrips);
    addStrips(set.specialKnobStrips);
    addStrips(set.sliderStrips);
    addStrips(set.knobShadowStrips);
    addStrips(set.sliderShadowStrips);
}

// Counts each distinct pixel buffer of the sets once.
Decoded measure(const std::vector<const ImageSet*>& sets)
{
    std::vector<juce::Image> all;
    for (const auto* set : sets)
        addImages(*set, all);

    Decoded d;
    // Keyed by the pixel data pointer, so images that share one buffer, within a set or across
    // processors, add to the totals only once. Invalid images are skipped before the insert.
    std::set<const juce::ImagePixelData*> seen;
    for (const auto& image : all)
    {
        if (!image.isValid() || !seen.insert(image.getPixelData()).second)
            continue;
        const long long bytes = bytesOf(image);
        ++d.images;
        d.bytes += bytes;
        d.largest = std::max(d.largest, bytes);
    }
    return d;
}

double mib(long long bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}
} // namespace

int main(int argc, char** argv)
{
    // Keeps the framework initialised for the whole run, while images are decoded and processors
    // are built.
    juce::ScopedJuceInitialiser_GUI framework;

    const auto resources = pictureFolder(argc, argv);

    // Taken before any processor exists, as the reference for the readings that follow.
    const long long baseline = residentBytes();
    std::vector<std::unique_ptr<KSGrelvaneAudioProcessor>> processors;

    const auto addProcessors = [&](int count)
    {
        for (int i = 0; i < count; ++i)
        {
            processors.push_back(std::make_unique<KSGrelvaneAudioProcessor>());
            processors.back()->images.loadFromFolder(resources);
        }
    };

    // The processor is created before its pictures are loaded, so the next reading separates the
    // processor's own memory from that of its pictures.
    processors.push_back(std::make_unique<KSGrelvaneAudioProcessor>());
    const long long oneWithoutPictures = residentBytes();
    processors.back()->images.loadFromFolder(resources);
    const auto decoded = measure({&processors.front()->getImageSet()});
    // An empty folder or a wrong path leaves nothing decoded; the program stops with status 1
    // before taking any more readings.
    if (decoded.images == 0)
    {
        std::printf("no pictures found\n");
        return 1;
    }
    const long long one = residentBytes();

    // Seven more processors, eight in all, each loading its own set from the same folder.
    addProcessors(7);
    const long long eight = residentBytes();

    std::vector<const ImageSet*> sets;
    for (const auto& p : processors)
        sets.push_back(&p->getImageSet());
    // When the eight sets share their pixels, this gives the same count and bytes as the single
    // set measured above.
    const auto allEight = measure(sets);

    const auto& set = processors.front()->getImageSet();
    std::printf("decoded set: %d images, %lld bytes (%.1f MiB), largest %lld bytes; base %d x %d\n",
                decoded.images, decoded.bytes, mib(decoded.bytes), decoded.largest, set.baseImage.getWidth(),
                set.baseImage.getHeight());
    // The groups are measured with bytesOf, so a buffer shared between groups is counted in each
    // of them, and their sum can exceed the decoded total.
    const std::pair<const char*, long long> groups[] = {
        {"base picture", bytesOf(set.baseImage)},
        {"shadow picture", bytesOf(set.shadowBaseImage)},
        {"clip light and glow", bytesOf(set.ledRedImage) + bytesOf(set.ledGreenImage)},
        {"18 knob strips", bytesOf(set.knobStrips)},
        {"4 global knob strips", bytesOf(set.specialKnobStrips)},
        {"6 band slider strips", bytesOf(set.sliderStrips)},
        {"18 knob shadow strips", bytesOf(set.knobShadowStrips)},
        {"6 band slider shadow strips", bytesOf(set.sliderShadowStrips)},
    };
    for (const auto& [name, bytes] : groups)
        std::printf("  %-28s %10lld bytes (%.1f MiB)\n", name, bytes, mib(bytes));
    std::printf("distinct pixel buffers held by the 8 processors: %d, %lld bytes\n", allEight.images,
                allEight.bytes);
    std::printf("resident before any processor: %lld bytes (%.1f MiB)\n", baseline, mib(baseline));
    std::printf("resident with 1 processor before its pictures: %lld bytes (%.1f MiB)\n", oneWithoutPictures,
                mib(oneWithoutPictures));
    std::printf("resident with 1 processor and its pictures: %lld bytes (%.1f MiB)\n", one, mib(one));
    std::printf("resident with 8 processors and their pictures: %lld bytes (%.1f MiB)\n", eight, mib(eight));
    // Spreads the growth from one to eight processors over the seven that were added. A rise of 7
    // MiB gives 1024 KiB for each.
    std::printf("each further processor: %.0f KiB\n", static_cast<double>(eight - one) / 7.0 / 1024.0);
    return 0;
}
