#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace grelvane::test
{
// For its lifetime, stands in front of the current logger (the test main's
// turns a framework assertion into a failure, this process's framework's and
// those a loaded plug-in's framework prints) and holds back, counting them,
// the messages that `expected` accepts; every other message goes on to it.
class ScopedLogFilter final : public juce::Logger
{
public:
    explicit ScopedLogFilter(std::function<bool(const juce::String&)> expected);
    ~ScopedLogFilter() override;

    ScopedLogFilter(const ScopedLogFilter&) = delete;
    ScopedLogFilter& operator=(const ScopedLogFilter&) = delete;

    int heldBack() const { return held.load(); }

private:
    void logMessage(const juce::String& message) override;

    const std::function<bool(const juce::String&)> expected;
    juce::Logger* const previous;
    std::atomic<int> held{0};
};

// The framework's report that a parameter's range conversion met a normalised
// value outside 0..1 (a value that is no number, say), in this process or in a
// loaded plug-in: expected where a test sends such values on purpose.
bool isRangeAssertion(const juce::String& message);
} // namespace grelvane::test
