#include "support/PluginAssertions.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <iostream>
#include <string>

namespace grelvane::test
{
namespace
{
constexpr const char* assertionMark = "JUCE Assertion failure";

// Each thread's line so far: the framework writes a message and its line end
// in separate calls, and other threads may write in between.
thread_local std::string pendingLine;

// Set while a line is with the logger: what it writes to std::cerr itself
// (any message, with no logger installed) only passes through.
thread_local bool reporting = false;

void report(const std::string& line)
{
    const auto at = line.find(assertionMark);
    if (at == std::string::npos || juce::Logger::getCurrentLogger() == nullptr)
        return;
    reporting = true;
    juce::Logger::writeToLog(juce::String::fromUTF8(line.data() + at, static_cast<int>(line.size() - at)) +
                             " (reported by a loaded plug-in)");
    reporting = false;
}

void scan(const char* text, std::streamsize size)
{
    const char* const end = text + size;
    while (text != end)
    {
        const char* const lineEnd = std::find(text, end, '\n');
        pendingLine.append(text, lineEnd);
        if (lineEnd == end)
            return;
        const std::string line = std::move(pendingLine);
        pendingLine.clear();
        report(line);
        text = lineEnd + 1;
    }
}
} // namespace

PluginAssertionsToLogger::PluginAssertionsToLogger()
    : original(std::cerr.rdbuf())
{
    std::cerr.rdbuf(this);
}

PluginAssertionsToLogger::~PluginAssertionsToLogger()
{
    std::cerr.rdbuf(original);
}

PluginAssertionsToLogger::int_type PluginAssertionsToLogger::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    return xsputn(&character, 1) == 1 ? c : traits_type::eof();
}

std::streamsize PluginAssertionsToLogger::xsputn(const char* text, std::streamsize size)
{
    const auto written = original->sputn(text, size);
    if (!reporting)
        scan(text, size);
    return written;
}

int PluginAssertionsToLogger::sync()
{
    return original->pubsync();
}
} // namespace grelvane::test
