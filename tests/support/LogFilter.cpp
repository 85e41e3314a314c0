#include "support/LogFilter.h"

namespace grelvane::test
{
namespace
{
// Hands a message to the given logger. Logger::writeToLog would hand it to
// the current one, the filter itself, round and round; logMessage is
// protected, but a class derived from Logger may name it.
struct PassOn : juce::Logger
{
    static void to(juce::Logger& logger, const juce::String& message)
    {
        (logger.*&PassOn::logMessage)(message);
    }
};
} // namespace

ScopedLogFilter::ScopedLogFilter(std::function<bool(const juce::String&)> expectedToUse)
    : expected(std::move(expectedToUse))
    , previous(juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger(this);
}

ScopedLogFilter::~ScopedLogFilter()
{
    juce::Logger::setCurrentLogger(previous);
}

void ScopedLogFilter::logMessage(const juce::String& message)
{
    if (expected(message))
        ++held;
    else if (previous != nullptr)
        PassOn::to(*previous, message);
}

bool isRangeAssertion(const juce::String& message)
{
    return message.contains("JUCE Assertion failure") && message.contains("juce_NormalisableRange.h");
}
} // namespace grelvane::test
