#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace grelvane::test
{
// How a picture file of an install gets damaged.
enum class PictureDamage
{
    badChecksum, // a bit flipped in the checksum of its first image data chunk
    truncated,   // cut off halfway through its first image data chunk
    badFilter,   // a row filter number the format does not have, with every checksum right
    wrongSize,   // a sound picture, but of another pixel size than the one it replaces
    oversized,   // a header claiming a picture far beyond any memory, its first rows there, the rest cut off
    bomb,        // a sound picture of 16384 x 16384 black pixels, under a megabyte (a gigabyte decoded)
    otherFormBadChecksum, // the picture as 16-bit RGBA, which only the framework's loader reads, with a
                          // bit flipped in the checksum of its image data
};

// The PNG file of a black picture of that size, 8-bit RGB, made without
// compressing its rows one by one: about width x height / 1000 bytes.
juce::MemoryBlock blackPng(int width, int height);

// Rewrites a PNG file damaged in the given way; false when it is no PNG file
// this can take apart.
bool damagePicture(const juce::File& file, PictureDamage damage);

// In a resources folder of an install, damages in each way one quarter that
// its knob shows at the defaults; false when one could not be damaged.
bool damageKnobPictures(const juce::File& resources);

// Deletes the knob quarters damagePicture left unreadable (all but the one of
// the wrong size), so that a window can be seen without them.
bool deleteUnreadableKnobPictures(const juce::File& resources);

// Expects a capture of the plug-in's window from an intact install to show
// the knobs whose quarters deleteUnreadableKnobPictures removes, where one of
// the window without those quarters shows none: their places differ.
void expectKnobsWherePicturesRemoved(const juce::Image& intact, const juce::Image& withoutThem);

// A FIFO in place of a picture file. A reader that opens it as a file would
// wait in open() for a writer for ever: once the patience given is over, a
// guard thread plays the writer (opens it and closes it again at once) as
// often as a reader waits there, so that a test of such a reader fails
// instead of hanging. Removed again with this object.
class PictureFifo
{
public:
    PictureFifo(const juce::File& file, int patienceMilliseconds);
    ~PictureFifo();

    PictureFifo(const PictureFifo&) = delete;
    PictureFifo& operator=(const PictureFifo&) = delete;

    bool made() const { return isMade; }

    // Ends the guard; true when it had to let a waiting reader go.
    bool stopGuard();

private:
    const juce::File file;
    bool isMade = false;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<bool> freedAReader{false};
    std::thread guard;
};
} // namespace grelvane::test
