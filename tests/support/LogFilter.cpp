#include "support/LogFilter.h"

namespace grelvane::test
{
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
        previous->writeToLog(message);
}
} // namespace grelvane::test
