// What the test main makes of framework assertions that a loaded plug-in's own
// copy of the framework prints: the lines are written to std::cerr here as that
// copy writes them (message, then the line end, then a flush).

#include "support/LogFilter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <iostream>
#include <thread>

using grelvane::test::ScopedLogFilter;

namespace
{
constexpr const char* pluginAssertion = "JUCE Assertion failure in juce_AudioProcessorEditor.cpp:47";

void printAsAPluginDoes(const char* message)
{
    std::cerr << message << std::endl;
}

bool isEditorAssertion(const juce::String& message)
{
    return message.contains("juce_AudioProcessorEditor.cpp");
}
} // namespace

TEST(PluginAssertions, FailTheTestThatDidNotExpectThem)
{
    EXPECT_NONFATAL_FAILURE(printAsAPluginDoes(pluginAssertion),
                            "juce_AudioProcessorEditor.cpp:47 (reported by a loaded plug-in)");

    // Past a filter that expects other messages too.
    ScopedLogFilter other{grelvane::test::isRangeAssertion};
    EXPECT_NONFATAL_FAILURE(printAsAPluginDoes(pluginAssertion), "juce_AudioProcessorEditor.cpp:47");
    EXPECT_EQ(other.heldBack(), 0);

    // From a thread of the plug-in's, while this thread prints half a line.
    std::cerr << "half a line, ";
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread(printAsAPluginDoes, pluginAssertion).join(),
                                           "juce_AudioProcessorEditor.cpp:47");
    std::cerr << "the other half" << std::endl;
}

TEST(PluginAssertions, ThatATestExpectsAreHeldBackAndCounted)
{
    ScopedLogFilter expected{isEditorAssertion};
    printAsAPluginDoes(pluginAssertion);
    std::thread(printAsAPluginDoes, pluginAssertion).join();
    EXPECT_EQ(expected.heldBack(), 2);

    // Other output passes as it is.
    printAsAPluginDoes("a note that is no assertion");
    EXPECT_EQ(expected.heldBack(), 2);
}
