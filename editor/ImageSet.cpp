#include "editor/ImageSet.h"

#include "editor/DesignLayout.h"
#include "editor/PictureDecoder.h"
#include "editor/PictureMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace
{
// One picture a set asks for, the member it goes into, and the most pixels
// it may have.
struct Request
{
    juce::File file;
    juce::Image* image;
    std::uint64_t maxPixels;
};

// A picture is drawn at most at the size of its place in the largest window
// (the design size; a strip's frames each at that size), and on a display of
// double pixel density at twice that each way: four times the place's area
// in pixels. A picture claiming more shows nothing more but costs memory and
// time on the message thread (a small PNG file can claim a gigabyte): it
// counts as damaged.
std::uint64_t pixelLimit(const grelvane::design::Rect& place, int frames = 1)
{
    return static_cast<std::uint64_t>(4.0 * frames * static_cast<double>(place.w) *
                                      static_cast<double>(place.h));
}

constexpr int framesPerQuarter = 32;

// Runs job(i) for every i below count, in increasing order of i, on the
// calling thread and on up to threads - 1 helpers; returns once every job has
// run and every helper has ended.
template <typename Job>
void runOnThreads(std::size_t count, unsigned threads, const Job& job)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&]
    {
        for (auto i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed))
            job(i);
    };

    struct Helpers
    {
        std::vector<std::thread> threads;
        ~Helpers()
        {
            for (auto& thread : threads)
                thread.join();
        }
    } helpers;

    const auto wanted = std::min<std::size_t>(threads, count);
    for (std::size_t t = 1; t < wanted; ++t)
    {
        try
        {
            helpers.threads.emplace_back(work);
        }
        catch (const std::system_error&)
        {
            break; // no more threads to be had: the ones running do the rest
        }
    }
    work();
}

// The pictures decoded in this process, by file. An entry stays while some
// image set holds its pixel data; sets release what they no longer hold when
// they are destroyed, so once the last processor is gone the table is empty
// again and its static destruction (when a host unloads the plug-in) frees
// nothing the framework's leak detector would miss.
//
// A file that is there but cannot be decoded is remembered too, so that later
// sets do not decode a damaged picture again. That lasts while the table holds
// some picture, that is while a set that found any lives, and ends with the
// last of them. A missing file is not remembered: finding it missing is cheap.
//
// Some hosts create and destroy processors on a thread that the framework does
// not treat as its message thread, so the table has a lock. A load holds it
// throughout: a set loading at the same time waits and then shares what this
// one decoded, so no file is decoded twice.
class SharedImages
{
public:
    static SharedImages& get()
    {
        static SharedImages instance;
        return instance;
    }

    // Gives every request its picture. The files not decoded yet are decoded
    // on several threads at once (a first window waits for some hundred
    // pictures), largest picture first, so that no big picture is left to one
    // thread at the end, into one block of pixel memory.
    void load(const std::vector<Request>& requests)
    {
        const std::scoped_lock lock(mutex);

        struct Decode
        {
            juce::File file;
            std::uint64_t maxPixels;
            std::size_t bytes = 0; // of pixel memory
            juce::Image image;
            bool exists = false;
        };
        std::vector<Decode> decodes;
        std::set<juce::String> queued;
        for (const auto& request : requests)
        {
            const auto key = request.file.getFullPathName();
            if (images.count(key) == 0 && unreadable.count(key) == 0 && queued.insert(key).second)
                decodes.push_back({request.file, request.maxPixels, 0, {}, false});
        }

        // The headers first, for one block of pixel memory that holds them all.
        const auto threads = grelvane::pictureDecodeThreads();
        runOnThreads(decodes.size(), threads,
                     [&](std::size_t i) {
                         decodes[i].bytes =
                             grelvane::decodedPictureBytes(decodes[i].file, decodes[i].maxPixels);
                     });
        std::stable_sort(decodes.begin(), decodes.end(),
                         [](const Decode& a, const Decode& b) { return a.bytes > b.bytes; });
        std::size_t bytes = 0;
        for (const auto& d : decodes)
            bytes += d.bytes;
        const grelvane::PictureMemory memory(bytes);

        runOnThreads(decodes.size(), threads,
                     [&](std::size_t i)
                     {
                         auto& d = decodes[i];
                         d.image = grelvane::decodePicture(d.file, d.maxPixels, memory);
                         // Anything but a regular file counts as missing.
                         d.exists = d.image.isValid() || grelvane::isRegularFile(d.file);
                     });

        for (const auto& d : decodes)
        {
            if (d.image.isValid())
                images.emplace(d.file.getFullPathName(), d.image);
            else if (d.exists)
                unreadable.insert(d.file.getFullPathName());
        }

        for (const auto& request : requests)
        {
            const auto found = images.find(request.file.getFullPathName());
            *request.image = found != images.end() ? found->second : juce::Image();
        }
    }

    void releaseUnused()
    {
        const std::scoped_lock lock(mutex);

        for (auto it = images.begin(); it != images.end();)
        {
            // The table's own reference is the last one.
            if (it->second.getReferenceCount() <= 1)
                it = images.erase(it);
            else
                ++it;
        }

        if (images.empty())
            unreadable.clear();
    }

private:
    SharedImages() = default;

    std::mutex mutex;
    std::map<juce::String, juce::Image> images;
    std::set<juce::String> unreadable;
};

void addQuarters(const juce::File& folder, const juce::String& baseName, const grelvane::design::Rect& place,
                 Filmstrip& strip, std::vector<Request>& requests)
{
    for (int n = 1; n <= 4; ++n)
        requests.push_back({folder.getChildFile(baseName + "_q" + juce::String(n) + ".png"),
                            &strip[static_cast<std::size_t>(n - 1)], pixelLimit(place, framesPerQuarter)});
}
} // namespace

namespace grelvane
{
unsigned pictureDecodeThreads()
{
    unsigned cores = 0;
#if defined(__linux__)
    // The cores this process may run on (a host or taskset may allow fewer
    // than the machine has).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        cores = static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    if (cores == 0)
        cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, maxPictureDecodeThreads);
}
} // namespace grelvane

ImageSet::~ImageSet()
{
    // Let go of this set's pictures first (in reverse order), so that the
    // shared ones nobody else holds are freed with it.
    for (auto& strip : sliderShadowStrips)
        strip = {};
    for (auto& strip : knobShadowStrips)
        strip = {};
    shadowBaseImage = {};
    ledGreenImage = {};
    ledRedImage = {};
    for (auto& strip : sliderStrips)
        strip = {};
    for (auto& strip : specialKnobStrips)
        strip = {};
    for (auto& strip : knobStrips)
        strip = {};
    baseImage = {};

    // Only a loaded set can hold shared pictures; a set that never loaded
    // leaves the table alone.
    if (loaded)
        SharedImages::get().releaseUnused();
}

void ImageSet::loadFromFolder(const juce::File& folder)
{
    using namespace grelvane;

    if (loaded)
        return;

    std::vector<Request> requests;
    const auto filmstrips = folder.getChildFile("Filmstrips");
    requests.push_back({folder.getChildFile("Grelvane_Base.png"), &baseImage, pixelLimit(design::fullRect)});

    for (std::size_t k = 0; k < knobStrips.size(); ++k)
        addQuarters(filmstrips, design::knobFileNames[k], design::knobRects[k], knobStrips[k], requests);
    for (std::size_t j = 0; j < specialKnobStrips.size(); ++j)
        addQuarters(filmstrips, design::specialKnobFileNames[j], design::specialKnobRects[j],
                    specialKnobStrips[j], requests);
    for (std::size_t m = 0; m < sliderStrips.size(); ++m)
        addQuarters(filmstrips, design::sliderFileNames[m], design::sliderRects[m], sliderStrips[m],
                    requests);

    // The clip light's picture holds its unlit and its lit half.
    requests.push_back(
        {filmstrips.getChildFile("LED_Red.png"), &ledRedImage, pixelLimit(design::ledRect, 2)});
    requests.push_back(
        {filmstrips.getChildFile("LED_Green.png"), &ledGreenImage, pixelLimit(design::glowRect)});

    // The shadow base lies in the resources folder itself, not in "Shadows".
    const auto shadows = folder.getChildFile("Shadows");
    requests.push_back(
        {folder.getChildFile("Grelvane_Shadow.png"), &shadowBaseImage, pixelLimit(design::fullRect)});

    for (std::size_t m = 0; m < sliderShadowStrips.size(); ++m)
    {
        for (std::size_t s = 0; s < 3; ++s)
        {
            const auto k = 3 * m + s;
            addQuarters(shadows, design::knobFileNames[k], design::knobShadowRects[k], knobShadowStrips[k],
                        requests);
        }
        addQuarters(shadows, design::sliderFileNames[m], design::sliderShadowRects[m], sliderShadowStrips[m],
                    requests);
    }

    SharedImages::get().load(requests);
    loaded = true;
}
