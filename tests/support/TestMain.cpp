#include "support/PluginAssertions.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// A framework assertion is a bug report from the framework: fail the test that triggered it.
class AssertionsFailTests final : public juce::Logger
{
    void logMessage(const juce::String& message) override
    {
        if (message.contains("JUCE Assertion failure"))
            ADD_FAILURE() << message;
        else
            std::cerr << message << '\n';
    }
};
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    // A framework assertion fails the running test; one raised while the
    // framework shuts down (which unloads the plug-ins still loaded) fails the run.
    AssertionsFailTests logger;
    juce::Logger::setCurrentLogger(&logger);
    int result = 0;
    {
        // The same for those a loaded plug-in's own framework prints.
        grelvane::test::PluginAssertionsToLogger pluginAssertions;
        {
            // Makes this thread the message thread; needs no display.
            juce::ScopedJuceInitialiser_GUI framework;
            result = RUN_ALL_TESTS();
        }
        if (testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed())
            result = 1;
    }
    juce::Logger::setCurrentLogger(nullptr);
    return result;
}
