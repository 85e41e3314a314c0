// A hostile session through the built bundle: the host's audio thread
// processes while its message thread changes parameters and the plug-in's own
// threads pass values and latency on. Run under ThreadSanitizer, any race
// between them fails the test.

#include "BundleTestSupport.h"
#include "support/AudioChecks.h"
#include "tools/host/HostileSession.h"
#include "tools/host/Rendering.h"

#include <gtest/gtest.h>

using namespace grelvane::host;
using namespace grelvane::host::test;

TEST_F(Vst3Bundle, AHostileSessionRunsWithoutRaces)
{
    const auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->restoreState(withMidiMappings(plugin->saveState(), R"(<MIDI_MAPPINGS>
        <MAP cc="7" ch="1" param="m1drive"/><MAP cc="74" ch="1" param="oversample"/>
        <MAP cc="1" ch="16" param="tone"/></MIDI_MAPPINGS>)"));
    ASSERT_TRUE(plugin->setChannels(2));
    plugin->prepare(48000.0, 128);

    HostileOptions options;
    options.announcedBlockSize = 128;
    options.automate = true;
    options.midi = true;
    options.changesFromMessageThread = true;
    options.processingOffOnEvery = 50;
    auto audio = generateSignal(Signal::noise, 48000.0, 2.0, 2, 0.5f, 0.0);
    const auto report = runHostileSession(*plugin, audio, options);

    EXPECT_FALSE(report.processRefused);
    EXPECT_GT(report.messageThreadChanges, 0);
    EXPECT_EQ(report.callsWithNonFiniteOutput, 0);
    EXPECT_TRUE(grelvane::test::allFinite(audio));
}
