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

    // Makes this thread the message thread; needs no display.
    juce::ScopedJuceInitialiser_GUI framework;
    AssertionsFailTests logger;
    juce::Logger::setCurrentLogger(&logger);

    const int result = RUN_ALL_TESTS();

    juce::Logger::setCurrentLogger(nullptr);
    return result;
}
