#include "EngineScenarios.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using grelvane::test::digestOf;
using grelvane::test::engineScenarios;
using grelvane::test::renderScenario;

namespace
{
void expectSameSamples(const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ(actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ(actual.getNumSamples(), expected.getNumSamples());
    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int n = 0; n < expected.getNumSamples(); ++n)
            ASSERT_EQ(actual.getSample(c, n), expected.getSample(c, n)) << "channel " << c << " sample " << n;
}
} // namespace

// The output of every scenario, digested per 8192 frames, as the engine gave it
// before idle modules, neutral shelves and repeated midpoints were skipped and
// the diode solve stopped at its fixed points: the sound has not changed.
TEST(DistortionEngineOutput, SameAsBeforeTheShortcuts)
{
    const std::vector<std::vector<std::uint64_t>> recorded{
        {0x3e2baa0e6b645fdbull, 0x53a0b02a93520d9cull, 0x86312d74c84ad8d5ull, 0xa27a3ea365490ea2ull,
         0x38a0fbb37f4f5b45ull, 0xa355d8a9c7e3681bull, 0x73ee9371770ca489ull, 0xc92860e810b3553aull,
         0x05ab861f327df70dull, 0x7a2c9772cd6a7298ull},
        {0xfb85152c4dd9d2e7ull, 0x9de4cc8931781c84ull, 0xd5f1845ca4603493ull, 0x706a42257997735eull,
         0xc808d1293053c2ebull, 0x6442151d19f2d6b9ull, 0xa633ef482ed1371aull},
        {0x4994da99604e3629ull, 0x410ac0c08b003af8ull, 0x4f47f20e2b4a7dd7ull, 0xa20ab63dd5b1b94bull,
         0x5392053ed021d907ull, 0x679009498c6da365ull, 0x7999d8a53041e957ull, 0x0ed29dba383b9e69ull,
         0xf5aca98b8ab4be87ull, 0xb399823fcedf9921ull, 0x05ed38b8f435b955ull, 0xf8afb449c7d7daffull,
         0x3c70c40e7f703175ull, 0x699e4ac78c6ab0ecull, 0xff0a9bfe764d6e56ull, 0xd2916204387c5167ull,
         0xe60185428279158full, 0x7f1d4169a99e4815ull, 0xcc977f0904f830beull, 0x2317ae9f7a75174dull,
         0x2b2b18f92b23244bull, 0x216eb9b19e661396ull},
        {0x6b1448bd237da8e5ull, 0x9273b0e8037ce7d7ull, 0x797644d195fb0a57ull, 0x4cc3d01dde270bfeull,
         0x1d25472b3befba57ull, 0xb1b6db98c00269a8ull, 0x861bdceee75cbebbull, 0x3bd53780e5f08bf6ull},
        // Added later: recorded from the engine with the shortcuts, which gives
        // the same samples as its full path.
        {0x33140838be0873feull, 0xb808fc326b241a45ull, 0x486790ac291eed6aull},
    };

    const auto scenarios = engineScenarios();
    ASSERT_EQ(scenarios.size(), recorded.size());
    for (std::size_t i = 0; i < scenarios.size(); ++i)
    {
        const auto digests = digestOf(renderScenario(scenarios[i]));
        ASSERT_EQ(digests.size(), recorded[i].size()) << scenarios[i].name;
        for (std::size_t chunk = 0; chunk < digests.size(); ++chunk)
            EXPECT_EQ(digests[chunk], recorded[i][chunk])
                << scenarios[i].name << ", frames from " << chunk * 8192;
    }
}

TEST(DistortionEngineOutput, ShortcutsChangeNoSample)
{
    for (const auto& scenario : engineScenarios())
    {
        SCOPED_TRACE(scenario.name);
        const auto withShortcuts = renderScenario(scenario);
        const auto inFull = renderScenario(scenario, [](DistortionEngine& e) { e.setShortcuts(false); });
        expectSameSamples(withShortcuts, inFull);
    }
}

TEST(DistortionEngineOutput, StereoChannelsMatchMonoRuns)
{
    // The two channels of a stereo block are processed side by side; each
    // must come out as it does on its own.
    for (const auto& stereo : engineScenarios())
    {
        if (stereo.channels != 2)
            continue;
        SCOPED_TRACE(stereo.name);
        const auto input = grelvane::test::scenarioInput(stereo);
        const auto both = renderScenario(stereo);

        auto mono = stereo;
        mono.channels = 1;
        for (int c = 0; c < 2; ++c)
        {
            juce::AudioBuffer<float> channel(1, input.getNumSamples());
            channel.copyFrom(0, 0, input, c, 0, input.getNumSamples());
            const auto alone = renderScenario(mono, {}, channel);
            for (int n = 0; n < alone.getNumSamples(); ++n)
                ASSERT_EQ(both.getSample(c, n), alone.getSample(0, n)) << "channel " << c << " sample " << n;
        }
    }
}

// Prints the digests of the current output, for recording them after a
// deliberate change of the sound: GRELVANE_PRINT_DIGESTS=1.
TEST(DistortionEngineOutput, PrintDigests)
{
    if (std::getenv("GRELVANE_PRINT_DIGESTS") == nullptr)
        GTEST_SKIP();
    for (const auto& scenario : engineScenarios())
    {
        std::printf("    {");
        for (const auto d : digestOf(renderScenario(scenario)))
            std::printf("0x%016llxull, ", static_cast<unsigned long long>(d));
        std::printf("},\n");
    }
}
