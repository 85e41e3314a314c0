#pragma once

#include <streambuf>

namespace grelvane::test
{
// A plug-in bundle our hosts load carries its own copy of the framework, with a
// logger of its own: none is installed there, so its assertion messages go to
// std::cerr, past this process's logger. For its lifetime, this stands in
// front of std::cerr's buffer: it passes every character on unchanged, and
// hands each line that reports a framework assertion to this process's current
// juce::Logger too, on the thread that wrote it. There the test main's logger
// fails the running test, and a ScopedLogFilter holds back the ones a test
// expects. Install it once, while this process's logger is in place (this
// process's own assertions go to that logger, never to std::cerr).
class PluginAssertionsToLogger final : private std::streambuf
{
public:
    PluginAssertionsToLogger();
    ~PluginAssertionsToLogger() override;

    PluginAssertionsToLogger(const PluginAssertionsToLogger&) = delete;
    PluginAssertionsToLogger& operator=(const PluginAssertionsToLogger&) = delete;

private:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;

    std::streambuf* const original;
};
} // namespace grelvane::test
