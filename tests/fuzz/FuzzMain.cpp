// The libFuzzer entry points around one target, chosen by GRELVANE_FUZZ_TARGET.
#include "FuzzTargets.h"
#include "support/PluginAssertions.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// A framework assertion is a finding like any failed check: stop on it, so
// that the fuzzer keeps the input.
class AssertionsStopTheRun final : public juce::Logger
{
    void logMessage(const juce::String& message) override
    {
        std::fprintf(stderr, "%s\n", message.toRawUTF8());
        if (message.contains("JUCE Assertion failure"))
            std::abort();
    }
};

// Made once for the whole run. The fuzzer ends the process with exit(), so they
// are torn down by an exit handler, which runs before the framework's own
// statics (made before it was registered) are destroyed.
juce::ScopedJuceInitialiser_GUI* framework = nullptr;
juce::File* home = nullptr;
AssertionsStopTheRun* logger = nullptr;
grelvane::test::PluginAssertionsToLogger* pluginAssertions = nullptr;
grelvane::fuzz::FuzzTarget* target = nullptr;

void tearDown()
{
    delete target;
    delete framework;
    home->deleteRecursively();
    delete home;
    delete pluginAssertions;
    juce::Logger::setCurrentLogger(nullptr);
    delete logger;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    framework = new juce::ScopedJuceInitialiser_GUI;

    // What the targets write under the user's Documents goes to a home folder
    // of the run's own.
    home = new juce::File(juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getChildFile("grelvane-fuzz-home-" + juce::Uuid().toString()));
    if (!home->createDirectory() || setenv("HOME", home->getFullPathName().toRawUTF8(), 1) != 0)
        std::abort();

    logger = new AssertionsStopTheRun;
    juce::Logger::setCurrentLogger(logger);
    // The same for those of the plug-in a target loads, which its own framework prints.
    pluginAssertions = new grelvane::test::PluginAssertionsToLogger;
    target = grelvane::fuzz::GRELVANE_FUZZ_TARGET().release();
    std::atexit(tearDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const auto failure = target->run(data, size); !failure.empty())
    {
        std::fprintf(stderr, "check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
