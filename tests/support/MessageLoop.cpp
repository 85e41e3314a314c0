#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

// The framework's own dispatch step: the builds forbid modal loops, so the
// timed dispatch loop is unavailable, but this is what it runs.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace grelvane::test
{
bool runMessageLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return done();

        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }

    return true;
}

void runMessageLoopFor(int milliseconds)
{
    runMessageLoopUntil([] { return false; }, milliseconds);
}
} // namespace grelvane::test
