// A hostile session through the built bundle: the host's audio thread
// processes, with automation and MIDI inside its calls, while the host's
// message thread changes parameters. Run under ThreadSanitizer, any race
// between them fails the test.
//
// Left out: latency changes and parameters moved by mapped controllers. With
// no editor open the framework's client calls the host from a message thread
// of the plug-in's own, while the host calls the plug-in from its message
// thread; the client's latency figure and its controller's parameter values
// are plain fields that both threads touch. That is the framework's affair.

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
    ASSERT_TRUE(plugin->setChannels(2));
    plugin->prepare(48000.0, 128);

    HostileOptions options;
    options.announcedBlockSize = 128;
    options.automate = true;
    options.midi = true;
    options.changesFromMessageThread = true;
    options.switchOversampling = false;
    options.processingOffOnEvery = 50;
    auto audio = generateSignal(Signal::noise, 48000.0, 2.0, 2, 0.5f, 0.0);
    const auto report = runHostileSession(*plugin, audio, options);

    EXPECT_FALSE(report.processRefused);
    EXPECT_GT(report.messageThreadChanges, 0);
    EXPECT_EQ(report.callsWithNonFiniteOutput, 0);
    EXPECT_TRUE(grelvane::test::allFinite(audio));
}
