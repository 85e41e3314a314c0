// The built bundle driven as a careless or hostile host drives it: from an
// audio thread of the host's, with blocks of any size, changes everywhere and
// numbers out of range.

#include "BundleTestSupport.h"
#include "support/AudioChecks.h"
#include "tools/host/AllocationCount.h"
#include "tools/host/HostileSession.h"
#include "tools/host/Rendering.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

using namespace grelvane::host;
using namespace grelvane::host::test;

namespace
{
// Settings that make every module work: driven, wet, at 4x oversampling.
void driveEveryModule(HostedPlugin& plugin)
{
    for (const char* module : {"Tube", "Tape", "Transformer", "Soft Clip", "Hard Clip", "Foldback"})
    {
        plugin.setParameterText(juce::String(module) + " In", "12");
        plugin.setParameterText(juce::String(module) + " Mix", "60");
    }
    plugin.setParameterText("Oversample", "4x");
}
} // namespace

TEST_F(Vst3Bundle, BlocksLongerThanAnnouncedAreProcessedInFull)
{
    // The same signal in calls of the announced size and in calls of any size
    // up to four times it: the same output.
    const auto input = generateSignal(Signal::noise, 48000.0, 0.5, 2, 0.8f, 0.0);
    std::vector<juce::AudioBuffer<float>> outputs;

    for (const auto& sizes : {std::vector<int>{256}, std::vector<int>{1000, 1, 257, 0, 700, 256, 1024, 3}})
    {
        const auto plugin = loadPlugin();
        ASSERT_NE(plugin, nullptr);
        driveEveryModule(*plugin);
        ASSERT_TRUE(plugin->setChannels(2));
        plugin->prepare(48000.0, 256);

        HostileOptions options;
        options.announcedBlockSize = 256;
        options.blockSizes = sizes;
        auto audio = input;
        const auto report = runHostileSession(*plugin, audio, options);
        EXPECT_FALSE(report.processRefused);
        EXPECT_TRUE(grelvane::test::allFinite(audio));
        outputs.push_back(audio);
    }

    ASSERT_EQ(outputs.size(), 2u);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR(outputs[1].getSample(ch, i), outputs[0].getSample(ch, i), 1e-5f)
                << "channel " << ch << ", sample " << i;
    EXPECT_GT(outputs[0].getMagnitude(0, input.getNumSamples()), 0.1f);
}

TEST_F(Vst3Bundle, ALongHostileRunAllocatesNothingOnTheAudioThread)
{
    if (!AllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitizer brings its own allocator";

    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    // Mapped controllers, so that the MIDI it receives moves parameters.
    plugin->restoreState(withMidiMappings(plugin->saveState(), R"(<MIDI_MAPPINGS>
        <MAP cc="7" ch="1" param="m1drive"/><MAP cc="74" ch="1" param="oversample"/>
        <MAP cc="21" ch="3" param="m4mix"/><MAP cc="1" ch="16" param="tone"/></MIDI_MAPPINGS>)"));
    driveEveryModule(*plugin);
    ASSERT_TRUE(plugin->setChannels(2));
    plugin->prepare(44100.0, 256);

    HostileOptions options;
    options.sampleRate = 44100.0;
    options.announcedBlockSize = 256;
    options.automate = true;
    options.midi = true;
    options.changesFromMessageThread = true;
    options.processingOffOnEvery = 200;
    auto audio = generateSignal(Signal::noise, 44100.0, 20.0, 2, 0.5f, 0.0);

    AllocationCount allocations;
    const auto report = runHostileSession(*plugin, audio, options, &allocations);

    // It was a hostile run: long calls, every kind of change, restarts.
    EXPECT_GT(report.processCalls, 2000);
    EXPECT_GT(report.callsLongerThanAnnounced, 200);
    EXPECT_GT(report.parameterPoints, 5000);
    EXPECT_GT(report.midiEvents, 5000);
    EXPECT_GT(report.messageThreadChanges, 10);
    EXPECT_GT(report.processingRestarts, 5);
    EXPECT_FALSE(report.processRefused);

    ASSERT_TRUE(report.allocationsLater.has_value());
    EXPECT_EQ(*report.allocationsLater, 0u);
}

namespace
{
// The parameter values of the plug-in's saved state, by identifier, as text.
std::map<juce::String, juce::String> savedValues(HostedPlugin& plugin, std::string& text)
{
    const auto [blob, trailer] = splitState(plugin.saveState());
    text = std::string(static_cast<const char*>(blob.getData()) + 8, blob.getSize() - 9);
    std::map<juce::String, juce::String> values;
    if (const auto xml =
            juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize())))
        for (const auto* param : xml->getChildWithTagNameIterator("PARAM"))
            values[param->getStringAttribute("id")] = param->getStringAttribute("value");
    return values;
}
} // namespace

TEST_F(Vst3Bundle, AParameterValueThatIsNoNumberIsNeitherUsedNorSaved)
{
    // The plug-in's framework reports each such value in its range conversion.
    grelvane::test::ScopedLogFilter expected{grelvane::test::isRangeAssertion};
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    driveEveryModule(*plugin);
    ASSERT_TRUE(plugin->setChannels(2));
    plugin->prepare(48000.0, 256);
    std::string text;
    const auto before = savedValues(*plugin, text);
    ASSERT_EQ(before.size(), 42u);

    // The host sends NaN to the controller at once and inside the next process
    // calls: a frequency, a level, a choice, the oversampling factor and the
    // preset index.
    for (const char* name :
         {"Tube Band Low", "Tape In", "Tone", "Transformer Type", "Oversample", "Preset Index"})
        plugin->findParameter(name)->setValueNotifyingHost(std::numeric_limits<float>::quiet_NaN());
    auto audio = generateSignal(Signal::noise, 48000.0, 0.2, 2, 0.5f, 0.0);
    render(*plugin, audio, 256);

    EXPECT_TRUE(grelvane::test::allFinite(audio));
    EXPECT_GT(peakOf(audio), 0.01f);
    EXPECT_EQ(savedValues(*plugin, text), before);
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

TEST_F(Vst3Bundle, MidiControllerNumbersOutsideTheTableFindNoParameter)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);

    // Channels count from 0 to 15, controllers from 0 to 129 (127 and the
    // aftertouch and pitch bend numbers); a host may ask for any number.
    const std::vector<std::pair<int, int>> inside{{0, 0}, {0, 129}, {15, 0}, {15, 129}};
    const std::vector<std::pair<int, int>> outside{{0, 130}, {15, 130},  {16, 0},    {-1, 0},
                                                   {0, -1},  {0, 32767}, {32767, 5}, {-32768, -32768}};

    // Inside, the answer is the format's parameter for that controller.
    const auto insideAnswers = plugin->askMidiControllerAssignments(inside);
    for (std::size_t i = 0; i < inside.size(); ++i)
    {
        const auto [channel, number] = inside[i];
        const auto* parameter =
            plugin->findParameter("MIDI CC " + juce::String(channel) + "|" + juce::String(number));
        ASSERT_NE(parameter, nullptr);
        ASSERT_TRUE(insideAnswers[i].has_value()) << channel << "|" << number;
        EXPECT_EQ(juce::String(*insideAnswers[i]),
                  dynamic_cast<const juce::HostedAudioProcessorParameter*>(parameter)->getParameterID());
    }
    const auto answers = plugin->askMidiControllerAssignments(outside);
    for (std::size_t i = 0; i < outside.size(); ++i)
        EXPECT_FALSE(answers[i].has_value())
            << "channel " << outside[i].first << ", controller " << outside[i].second;
}
