#pragma once

#include "tools/host/HostedPlugin.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace grelvane::host
{
// Counts heap allocations inside every call the audio thread makes into the
// plug-in (process and processing off/on): told on the audio thread, enter()
// just before the call and leave() just after it.
class AllocationCounter
{
public:
    virtual ~AllocationCounter() = default;
    virtual void enter() noexcept = 0;
    virtual void leave() noexcept = 0;
    // The allocations counted so far.
    virtual std::size_t count() const noexcept = 0;
};

// A session as a careless or hostile host runs it. The plug-in is driven
// through its own audio-processor interface from an audio thread of the
// host's, while the calling thread (the message thread) keeps the host's
// messages going and, if asked, changes parameters itself.
struct HostileOptions
{
    double sampleRate = 48000.0;
    int numChannels = 2;
    // The block size the plug-in is prepared for.
    int announcedBlockSize = 256;
    // The number of samples of each process call, used in turn. When empty,
    // every call takes a random number from 0 to four times the announced size.
    std::vector<int> blockSizes;
    // Parameter changes inside every call, a few points per parameter at
    // their places in the block, the oversampling factor switched every
    // 50 calls among them.
    bool automate = false;
    // Whether the oversampling factor is among the parameters changed (inside
    // calls and from the message thread); a switch changes the latency.
    bool switchOversampling = true;
    // Controller changes (through the format's MIDI controller parameters)
    // and notes inside every call.
    bool midi = false;
    // The message thread changes parameters and switches the oversampling
    // factor while the audio thread processes.
    bool changesFromMessageThread = false;
    // A call whose input holds one bad sample (in its first channel, in the
    // middle of the block); negative for none. NaN unless another is given.
    int badSampleAtCall = -1;
    float badSample = std::numeric_limits<float>::quiet_NaN();
    // Processing is switched off and on again (which resets the plug-in)
    // before every call whose number is a multiple of this; 0 for never.
    int processingOffOnEvery = 0;
    unsigned seed = 1;
};

struct HostileReport
{
    int processCalls = 0;
    int callsLongerThanAnnounced = 0;
    int longestCall = 0;
    int processingRestarts = 0;
    int parameterPoints = 0;          // sent inside process calls
    int midiEvents = 0;               // controller changes and notes sent
    int messageThreadChanges = 0;     // parameter changes made meanwhile
    int callsWithNonFiniteOutput = 0; // calls whose output held a NaN or an infinity
    // Calls after the one with the bad sample whose output was not finite.
    int nonFiniteCallsAfterBadSample = 0;
    bool processRefused = false; // a process call did not return success
    // With a counter: allocations inside the plug-in's first call on the audio
    // thread, where the C library sets up the plug-in's thread-local storage
    // for the thread, and inside all later calls.
    std::optional<std::size_t> allocationsInFirstCall, allocationsLater;
};

// Runs the audio through the prepared plug-in in place, in calls as the
// options say. Call on the message thread, after prepare().
HostileReport runHostileSession(HostedPlugin& plugin, juce::AudioBuffer<float>& audio,
                                const HostileOptions& options, AllocationCounter* counter = nullptr);
} // namespace grelvane::host
