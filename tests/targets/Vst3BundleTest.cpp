/*
 * Checks the built VST3 bundle as a host meets it: its description, the parameters it shows, the
 * layouts it accepts, the latency it reports, how its state is saved and restored, when it
 * announces a recalled preset, and how MIDI controllers move mapped parameters. Each test loads
 * its own instance through the fixture, sets parameters by the text the plug-in shows, then calls
 * setChannels before prepare and prepare before it renders or processes. The state tests split a
 * saved state into its blob and the trailer after it, and build broken blobs of their own with
 * makeBlob.
 */
#include "BundleTestSupport.h"
#include "tools/host/Rendering.h"

// The SDK header is compiled with these two warnings silenced; it is included only for the
// kParamValuesChanged flag read from restart notices.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wnon-virtual-dtor", "-Wshadow")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <map>

using namespace grelvane::host;
using namespace grelvane::host::test;

namespace
{
// One entry per parameter name; a later parameter with a name already seen replaces the earlier
// one.
std::map<juce::String, ParameterInfo> parametersByName(const HostedPlugin& plugin)
{
    std::map<juce::String, ParameterInfo> byName;
    for (const auto& p : plugin.describeParameters())
        byName[p.name] = p;
    return byName;
}

// Builds a blob as the plug-in's binary state is laid out: a fixed first word, a length, the text
// and a zero byte. By default the length is the text's size, so "abc" makes 4 + 4 + 3 + 1 = 12
// bytes; lengthField writes any other length in its place.
juce::MemoryBlock makeBlob(const std::string& text, std::optional<juce::uint32> lengthField = {})
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(lengthField.value_or(static_cast<juce::uint32>(text.size()))));
    out.write(text.data(), text.size());
    // The terminating zero is not counted in the length field.
    out.writeByte(0);
    return out.getMemoryBlock();
}
} // namespace

TEST_F(Vst3Bundle, DescribesTheEffect)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    const auto& d = plugin->getDescription();
    EXPECT_EQ(d.name, "Grelvane");
    EXPECT_EQ(d.manufacturerName, "Kestrune");
    EXPECT_EQ(d.version, "1.2.2");
    EXPECT_EQ(d.pluginFormatName, "VST3");
    // The category holds several sub-categories in one string, so each is looked for on its own.
    EXPECT_TRUE(d.category.contains("Fx")) << d.category;
    EXPECT_TRUE(d.category.contains("Distortion")) << d.category;
    EXPECT_FALSE(d.isInstrument);
    EXPECT_EQ(d.numInputChannels, 2);
    EXPECT_EQ(d.numOutputChannels, 2);

    // The MIDI event input, and no MIDI output.
    EXPECT_TRUE(plugin->getInstance().acceptsMidi());
    EXPECT_FALSE(plugin->getInstance().producesMidi());

    // One program, named, in the program list a host shows.
    EXPECT_EQ(plugin->getProgramNames(), juce::StringArray("Default"));
}

TEST_F(Vst3Bundle, ShowsTheFortyTwoParametersToTheHost)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    const auto byName = parametersByName(*plugin);

    struct Row
    {
        juce::String name, unit;
        juce::String minimum, maximum, defaultText; // texts as the plug-in writes them
        // Zero marks a continuous parameter; for the others it is the count of choices, compared
        // with numSteps below.
        int steps;                                  // 0: continuous to the host
        bool automatable;
    };
    std::vector<Row> rows;
    const char* modules[] = {"Tube", "Tape", "Transformer", "Soft Clip", "Hard Clip", "Foldback"};
    const char* firstModels[] = {"Warm Tube", "Magnetic Tape", "Console I", "Cubic", "Diode I", "Triangle"};
    const char* lastModels[] = {"Analog Tube III", "Studio Tape", "UK 4K", "Tanh", "Diode III", "West Coast"};
    const int modelCounts[] = {4, 2, 6, 3, 3, 3};
    // Six parameters for each of the six modules make 36 rows; the six global ones below bring the
    // total to 42.
    for (int m = 0; m < 6; ++m)
    {
        const juce::String n = modules[m];
        rows.push_back({n + " In", "dB", "0", "24", "0", 0, true});
        rows.push_back({n + " Mix", "%", "0", "100", "0", 0, true});
        rows.push_back({n + " Out", "dB", "-24", "24", "0", 0, true});
        rows.push_back({n + " Band Low", "Hz", "20", "20000", "20", 0, true});
        rows.push_back({n + " Band High", "Hz", "20", "20000", "20000", 0, true});
        rows.push_back(
            {n + " Type", "", firstModels[m], lastModels[m], firstModels[m], modelCounts[m], true});
    }
    rows.push_back({"Low Cut", "Hz", "20", "2000", "20", 0, true});
    rows.push_back({"High Cut", "Hz", "1000", "20000", "20000", 0, true});
    rows.push_back({"Tone", "%", "-100", "100", "0", 0, true});
    rows.push_back({"Focus", "%", "0", "100", "0", 0, true});
    // Three choices (Off, 2x and 4x), with 2x as the default.
    rows.push_back({"Oversample", "", "Off", "4x", "2x", 3, true});
    // The format's client shows an integer parameter as a continuous one.
    rows.push_back({"Preset Index", "", "0", "512", "0", 0, false});

    // Numbers are compared as numbers: the framework chooses the decimals.
    const auto sameText = [](const juce::String& shown, const juce::String& expected)
    {
        // An expected text made only of digits and minus signs is a number: "20000.0" shown
        // matches "20000". Any other text, such as a model name, must match exactly.
        if (expected.containsOnly("-0123456789"))
            return shown.containsOnly("-0123456789.") && shown.getDoubleValue() == expected.getDoubleValue();
        return shown == expected;
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name.toStdString());
        const auto found = byName.find(row.name);
        // ASSERT ends the whole test at the first name not found, not just this row.
        ASSERT_NE(found, byName.end());
        const auto& p = found->second;
        EXPECT_EQ(p.unit, row.unit);
        EXPECT_TRUE(sameText(p.minimumText, row.minimum)) << p.minimumText;
        EXPECT_TRUE(sameText(p.maximumText, row.maximum)) << p.maximumText;
        EXPECT_TRUE(sameText(p.defaultText, row.defaultText)) << p.defaultText;
        EXPECT_EQ(p.automatable, row.automatable);
        EXPECT_EQ(p.discrete, row.steps != 0);
        if (row.steps != 0)
        {
            EXPECT_EQ(p.numSteps, row.steps);
        }
        EXPECT_FALSE(p.id.isEmpty());
    }

    // Besides them the host sees the format's own parameters (bypass, MIDI
    // controllers), none of them under one of our names twice.
    EXPECT_GE(plugin->getInstance().getParameters().size(), 42);
    EXPECT_EQ(byName.count("Bypass"), 1u);
}

TEST_F(Vst3Bundle, AcceptsMonoAndStereoOnly)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);

    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        {"mono", Set::mono(), Set::mono(), true},
        {"stereo", Set::stereo(), Set::stereo(), true},
        {"mono in, stereo out", Set::mono(), Set::stereo(), false},
        {"stereo in, mono out", Set::stereo(), Set::mono(), false},
        {"5.1", Set::create5point1(), Set::create5point1(), false},
        {"quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false},
    };
    // (Switching buses on and off is the host's right in this format, so the
    // format's client answers that itself whatever the processor says.)
    for (const auto& c : cases)
    {
        // Each case is a single input bus and a single output bus; setLayout returns whether the
        // plug-in took it.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(plugin->setLayout(layout), c.accepted) << c.what;
    }

    // A refused layout leaves an accepted one in place that processes.
    ASSERT_TRUE(plugin->setChannels(1));
    plugin->prepare(48000.0, 256);
    auto audio = generateSignal(Signal::sine, 48000.0, 0.1, 1, 0.5f, 440.0);
    render(*plugin, audio, 256);
    EXPECT_TRUE(isFinite(audio));
    // The sine goes in at 0.5, so a peak above 0.1 shows the mono layout passes sound.
    EXPECT_GT(peakOf(audio), 0.1f);
}

TEST_F(Vst3Bundle, ReportsLatencyForEachOversamplingChoiceAndWhenItChangesWhileRunning)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->setChannels(2));

    std::map<juce::String, int> latency;
    for (const juce::String choice : {"Off", "2x", "4x"})
    {
        ASSERT_EQ(plugin->setParameterText("Oversample", choice), choice);
        // The latency is read right after prepare; the host only learns it through the message
        // loop, so that is run until the notified value matches or the 5000 limit passes.
        plugin->prepare(48000.0, 512);
        latency[choice] = plugin->getProcessorLatency();
        EXPECT_TRUE(
            runMessageLoopUntil([&] { return plugin->getNotifiedLatency() == latency[choice]; }, 5000))
            << choice << ": told " << plugin->getNotifiedLatency() << ", reports " << latency[choice];
    }
    EXPECT_EQ(latency["Off"], 0);
    EXPECT_GT(latency["2x"], 0);
    EXPECT_GT(latency["4x"], latency["2x"]);

    // Running at 4x, switched by automation without a new prepare.
    for (const juce::String choice : {"Off", "2x", "4x", "Off"})
    {
        plugin->setParameterText("Oversample", choice);
        EXPECT_TRUE(processUntil(*plugin, 2, 512,
                                 [&]
                                 {
                                     return plugin->getProcessorLatency() == latency[choice] &&
                                            plugin->getNotifiedLatency() == latency[choice];
                                 }))
            << choice << ": told " << plugin->getNotifiedLatency() << ", reports "
            << plugin->getProcessorLatency();
    }
}

TEST_F(Vst3Bundle, EveryParameterSurvivesAStateRoundTripIntoAFreshInstance)
{
    const auto source = loadPlugin();
    ASSERT_NE(source, nullptr);

    // Every parameter of ours to a value of its own, away from the default;
    // the values are compared as the plug-in shows them (it snaps them to
    // its steps).
    std::map<juce::String, juce::String> expected;
    // Counts only the continuous parameters, so each gets a different value.
    int i = 0;
    for (const auto& info : source->describeParameters())
    {
        // Bypass and the format's other non-automatable parameters are skipped, but Preset Index
        // is kept; that leaves 41 automatable parameters of ours plus it, the 42 checked below.
        if ((!info.automatable && info.name != "Preset Index") || info.name == "Bypass")
            continue;
        auto* p = source->findParameter(info.name);
        // A discrete parameter goes to the end away from its default. A continuous one gets 0.11 +
        // 0.019 i, so the fifth (i = 4) gets 0.186; for i up to 41 the value stays under 0.93, so
        // fmod leaves it as it is.
        const float value = info.discrete ? (info.defaultValue < 0.5f ? 1.0f : 0.0f)
                                          : std::fmod(0.11f + 0.019f * static_cast<float>(i++), 0.93f);
        p->setValueNotifyingHost(value);
        // The expected value is kept as the text the plug-in shows, which is already snapped to
        // its steps.
        expected[info.name] = p->getText(value, 1024);
        // A value whose text equals the default would pass the round trip even if restoring did
        // nothing.
        ASSERT_NE(expected[info.name], info.defaultText) << info.name;
    }
    ASSERT_EQ(expected.size(), 42u);

    const auto state = source->saveState();
    // makeBlob with empty text is 9 bytes, so a real state must be longer than a bare header and
    // terminator.
    ASSERT_GT(state.getSize(), 9u);

    const auto fresh = loadPlugin();
    ASSERT_NE(fresh, nullptr);
    fresh->restoreState(state);

    for (const auto& [name, text] : expected)
    {
        auto* p = fresh->findParameter(name);
        const auto shown = p->getText(p->getValue(), 1024);
        // Numbers get a relative tolerance of 1e-5; an expected 0 gets none and must come back
        // exactly.
        if (text.containsOnly("-0123456789."))
        {
            EXPECT_NEAR(shown.getDoubleValue(), text.getDoubleValue(), std::abs(text.getDoubleValue()) * 1e-5)
                << name;
        }
        else
        {
            EXPECT_EQ(shown, text) << name;
        }
    }

    // The restored instance processes with them.
    ASSERT_TRUE(fresh->setChannels(2));
    fresh->prepare(44100.0, 512);
    // 0.25 s at 44.1 kHz is 11025 samples.
    auto audio = generateSignal(Signal::sweep, 44100.0, 0.25, 2, 0.7f, 0.0);
    render(*fresh, audio, 512);
    EXPECT_TRUE(isFinite(audio));
}

TEST_F(Vst3Bundle, OutputStaysFiniteAtEveryRateAndBlockSize)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);

    // Hard settings: every module driven to the full and fully wet, 4x oversampling.
    for (const char* module : {"Tube", "Tape", "Transformer", "Soft Clip", "Hard Clip", "Foldback"})
    {
        plugin->setParameterText(juce::String(module) + " In", "24");
        plugin->setParameterText(juce::String(module) + " Mix", "100");
        plugin->setParameterText(juce::String(module) + " Out", "24");
    }
    plugin->setParameterText("Oversample", "4x");
    plugin->setParameterText("Focus", "100");

    // Starts at 1 so that the first pass, 3 - 1, is stereo. Four rates times five block sizes make
    // 20 passes that flip between stereo and mono. Five is odd, so each block size runs in stereo
    // at two rates and in mono at the other two.
    int channels = 1;
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        for (const int blockSize : {1, 7, 64, 480, 4096})
        {
            channels = 3 - channels;
            ASSERT_TRUE(plugin->setChannels(channels));
            plugin->prepare(rate, blockSize);
            // Blocks of one sample get 0.02 s instead of 0.1 s, which keeps the number of calls
            // down. An amplitude of 2.0 goes past full scale.
            auto audio =
                generateSignal(Signal::noise, rate, blockSize == 1 ? 0.02 : 0.1, channels, 2.0f, 0.0);
            render(*plugin, audio, blockSize);
            EXPECT_TRUE(isFinite(audio)) << rate << " Hz, blocks of " << blockSize;
            EXPECT_GT(peakOf(audio), 0.0f) << rate << " Hz, blocks of " << blockSize;
        }
    }
}

TEST_F(Vst3Bundle, IgnoresStateBlobsItCannotUse)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->setParameterText("Tube In", "7");
    plugin->setParameterText("Oversample", "Off");
    const auto state = plugin->saveState();
    // Each broken blob below is put in front of the valid trailer, so only the blob can be what
    // the plug-in refuses.
    const auto [valid, trailer] = splitState(state);

    // A structured binding cannot be named in a lambda capture before C++20, hence the
    // init-capture.
    const auto withTrailer = [&trailer = trailer](juce::MemoryBlock blob)
    {
        blob.append(trailer.getData(), trailer.getSize());
        return blob;
    };
    // Well-formed XML with the expected root and a drive value of 20, so that in the cases built
    // from it only the header is wrong.
    const std::string other =
        R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="m1drive" value="20.0"/></PARAMETERS>)";

    std::vector<std::pair<std::string, juce::MemoryBlock>> cases{
        {"wrong magic", makeBlob(other)},
        {"length 0", makeBlob(other, 0u)},
        {"length with its top bit set", makeBlob(other, 0x80000000u)},
        {"not XML", makeBlob("no markup here")},
        {"another root element", makeBlob(R"(<STATE><PARAM id="m1drive" value="20.0"/></STATE>)")},
    };
    // Changes the second byte of the first case's header, which makes that case "wrong magic".
    static_cast<char*>(cases[0].second.getData())[1] = 'X';
    // The valid state cut to 0 through 8 bytes: never more than a header, never any text.
    for (int size = 0; size <= 8; ++size)
        cases.emplace_back("blob of " + std::to_string(size) + " bytes",
                           juce::MemoryBlock(valid.getData(), static_cast<std::size_t>(size)));

    for (const auto& [what, blob] : cases)
    {
        // After each bad blob Tube In must still show 7, and the saved state must match the
        // original byte for byte, Oversample Off included.
        plugin->restoreState(withTrailer(blob));
        EXPECT_EQ(shownValue(*plugin, "Tube In"), 7.0) << what;
        EXPECT_EQ(plugin->saveState(), state) << what;
    }

    // A root in lower case is read.
    plugin->restoreState(
        withTrailer(makeBlob(R"(<parameters><PARAM id="m1drive" value="20.0"/></parameters>)")));
    EXPECT_EQ(shownValue(*plugin, "Tube In"), 20.0);
}

// Some hosts recall a preset holding a lock of their own that their
// restartComponent takes as well, and wait for it without a limit: a notice
// sent from inside the load hangs them for good. The controller's values are
// the preset's as soon as the load returns, and the notice that they changed
// reaches the host after it (here from the plug-in's own message thread, as no
// view has handed it the host's run loop).
TEST_F(Vst3Bundle, APresetRecalledUnderTheHostsLockIsAnnouncedAfterTheLoad)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    const std::pair<const char*, const char*> preset[] = {
        {"Tube In", "12"}, {"Tone", "-40"}, {"Oversample", "4x"}, {"Foldback Type", "West Coast"}};
    for (const auto& [name, text] : preset)
        ASSERT_FALSE(plugin->setParameterText(name, text).isEmpty()) << name;
    const auto state = plugin->saveState();

    // A controller of our own, whose values are compared with the processor's parameters after the
    // preset is recalled through it.
    const auto own = plugin->makeOwnController();
    ASSERT_NE(own, nullptr);
    const auto showsThePreset = [&]
    {
        bool all = true;
        for (const auto& [name, text] : preset)
        {
            const auto value = own->getParameterValue(name);
            const auto wanted = plugin->findParameter(name)->getValue();
            all = all && value.has_value() && std::abs(*value - wanted) < 1e-6;
        }
        return all;
    };
    // The controller must not show the preset yet, or the checks below would prove nothing.
    ASSERT_FALSE(showsThePreset());

    // Loads the state while holding a lock as such a host would; the preset's values must be there
    // as soon as this returns.
    ASSERT_TRUE(own->loadStateHoldingHostLock(state));
    EXPECT_TRUE(showsThePreset()) << "when the load returns";

    const auto valuesChanged = [&]
    {
        for (const auto& notice : own->getRestartNotices())
            if ((notice.flags & Steinberg::Vst::kParamValuesChanged) != 0)
                return true;
        return false;
    };
    // Waits up to the 5000 limit for any notice with the values-changed flag, then requires that
    // no notice was sent inside the load.
    EXPECT_TRUE(runMessageLoopUntil(valuesChanged, 5000)) << "no notice that the values changed";
    for (const auto& notice : own->getRestartNotices())
        EXPECT_FALSE(notice.hung) << "a notice (flags " << notice.flags << ") sent inside the load";
    EXPECT_TRUE(showsThePreset()) << "after the notice";
}

namespace
{
// Sends the controllers in one block, then processes silence until the
// parameter shows the value (or the timeout passes).
bool controllersMove(HostedPlugin& plugin, std::initializer_list<std::array<int, 3>> channelControllerValue,
                     const juce::String& parameter, double shown)
{
    // Every controller goes in at sample 0 of one 512-sample stereo block. processUntil then
    // processes more blocks until the shown value is within 0.051, which also covers text rounded
    // to one decimal.
    juce::MidiBuffer midi;
    for (const auto& [channel, cc, value] : channelControllerValue)
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, cc, value), 0);
    juce::AudioBuffer<float> block(2, 512);
    block.clear();
    plugin.process(block, midi);
    return processUntil(plugin, 2, 512,
                        [&] { return std::abs(shownValue(plugin, parameter) - shown) < 0.051; });
}
} // namespace

TEST_F(Vst3Bundle, ControllersInTheMidiBufferMoveTheirMappedParameters)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->setChannels(2));
    plugin->prepare(48000.0, 512);
    // Maps controller 7 on channel 1 to m1drive (Tube In) and controller 74 on channel 16 to tone
    // (Tone).
    plugin->restoreState(withMidiMappings(plugin->saveState(), R"(<MIDI_MAPPINGS>
        <MAP cc="7" ch="1" param="m1drive"/><MAP cc="74" ch="16" param="tone"/></MIDI_MAPPINGS>)"));

    // Unmapped controllers first: by the time the mapped one has arrived they
    // would have arrived too.
    EXPECT_TRUE(controllersMove(*plugin, {{2, 7, 127}, {1, 8, 127}, {16, 74, 0}}, "Tone", -100.0));
    EXPECT_EQ(shownValue(*plugin, "Tube In"), 0.0);

    EXPECT_TRUE(controllersMove(*plugin, {{1, 7, 127}}, "Tube In", 24.0));
    // 64 / 127 × 24 = 12.09 dB, within the tolerance of 12.1.
    EXPECT_TRUE(controllersMove(*plugin, {{1, 7, 64}}, "Tube In", 12.1)) << "64 / 127 of 24 dB";
    EXPECT_TRUE(controllersMove(*plugin, {{16, 74, 127}}, "Tone", 100.0));
}

TEST_F(Vst3Bundle, MidiMappingsTravelWithTheSavedState)
{
    const auto source = loadPlugin();
    ASSERT_NE(source, nullptr);
    const auto unmapped = source->saveState();
    const auto mappings = R"(<MIDI_MAPPINGS><MAP cc="21" ch="3" param="m2mix"/></MIDI_MAPPINGS>)";
    source->restoreState(withMidiMappings(unmapped, mappings));
    const auto saved = source->saveState();

    const auto [blob, trailer] = splitState(saved);
    // Parses the blob part of the saved state and requires the mapping element to come back as the
    // very text put in.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    ASSERT_NE(xml->getChildByName("MIDI_MAPPINGS"), nullptr);
    EXPECT_EQ(xml->getChildByName("MIDI_MAPPINGS")
                  ->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              mappings);

    const auto fresh = loadPlugin();
    ASSERT_NE(fresh, nullptr);
    fresh->restoreState(saved);
    ASSERT_TRUE(fresh->setChannels(2));
    fresh->prepare(44100.0, 512);
    // Controller 21 on channel 3 at 127 takes m2mix, shown as Tape Mix, to its full 100.
    EXPECT_TRUE(controllersMove(*fresh, {{3, 21, 127}}, "Tape Mix", 100.0));

    // A state without mappings takes them away.
    fresh->restoreState(unmapped);
    // The unmapped state leaves Tape Mix at its default of 0, so reaching 100 here could only come
    // from a mapping that had survived.
    EXPECT_FALSE(controllersMove(*fresh, {{3, 21, 127}}, "Tape Mix", 100.0))
        << "a restore sets it to 0 first";
}
