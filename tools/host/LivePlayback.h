#pragma once

#include "tools/host/HostedPlugin.h"

#include <atomic>
#include <functional>

namespace grelvane::host
{
// Plays a signal through the plug-in on an audio thread of its own, block by
// block at the pace of the sample rate and from the start again at its end,
// as a host plays a track; the output is dropped. The plug-in must have been
// prepared for the rate and block size.
class LivePlayback final : private juce::Thread
{
public:
    // Called on the audio thread before each block with the block's number,
    // where a host applies its automation.
    using Automation = std::function<void(int block)>;

    LivePlayback(HostedPlugin& plugin, const juce::AudioBuffer<float>& signal, double sampleRate,
                 int blockSize, Automation automation = {});
    ~LivePlayback() override;

    void start();
    void stop();

    int getBlocksPlayed() const noexcept { return blocksPlayed.load(); }

private:
    void run() override;

    HostedPlugin& plugin;
    juce::AudioBuffer<float> signal;
    double sampleRate;
    int blockSize;
    Automation automation;
    std::atomic<int> blocksPlayed{0};
};
} // namespace grelvane::host
