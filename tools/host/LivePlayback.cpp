/*
 * Plays a signal through the plug-in on a high-priority thread, looping it block by block and
 * pacing every block against a deadline counted from the start.
 */
#include "tools/host/LivePlayback.h"

namespace grelvane::host
{
LivePlayback::LivePlayback(HostedPlugin& pluginToPlay, const juce::AudioBuffer<float>& signalToPlay,
                           double rate, int size, Automation automationToApply)
    : juce::Thread("Grelvane host audio")
    , plugin(pluginToPlay)
    , signal(signalToPlay)
    , sampleRate(rate)
    , blockSize(size)
    , automation(std::move(automationToApply))
{
    // The sample count is used as a modulus and blockSize sizes the block.
    jassert(signal.getNumChannels() > 0 && signal.getNumSamples() > 0 && blockSize > 0);
}

LivePlayback::~LivePlayback()
{
    // Stops the thread before the members it reads are destroyed.
    stop();
}

void LivePlayback::start()
{
    startThread(juce::Thread::Priority::highest);
}

void LivePlayback::stop()
{
    // Asks the thread to exit and waits up to five seconds; the wait in run returns early on that
    // request.
    stopThread(5000);
}

void LivePlayback::run()
{
    juce::AudioBuffer<float> block(signal.getNumChannels(), blockSize);
    juce::MidiBuffer midi;
    const double blockMs = 1000.0 * blockSize / sampleRate;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    int position = 0;

    for (int n = 0; !threadShouldExit(); ++n)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample(ch, i, signal.getSample(ch, (position + i) % signal.getNumSamples()));
        position = (position + blockSize) % signal.getNumSamples();

        if (automation)
            automation(n);
        midi.clear();
        plugin.process(block, midi);
        blocksPlayed.store(n + 1);

        // Deadlines count from the start, not from the last block, so lateness does not
        // accumulate: 512 samples at 48 kHz puts block n at startMs + 10.667 × (n + 1).
        const double due = startMs + blockMs * (n + 1);
        const double remaining = due - juce::Time::getMillisecondCounterHiRes();
        // Waits only when a whole millisecond or more remains; a late block is followed at once.
        if (remaining >= 1.0)
            wait(static_cast<int>(remaining));
    }
}
} // namespace grelvane::host
