#include "EngineScenarios.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using grelvane::test::digestOf;
using grelvane::test::engineScenarios;
using grelvane::test::renderScenario;

namespace
{
void exactMidpoints(DistortionEngine& engine)
{
    engine.setExactMidpoints(true);
}

// The digests of every scenario's output against those recorded.
void expectDigests(const std::vector<std::vector<std::uint64_t>>& recorded,
                   const std::function<void(DistortionEngine&)>& configure = {})
{
    const auto scenarios = engineScenarios();
    ASSERT_EQ(scenarios.size(), recorded.size());
    for (std::size_t i = 0; i < scenarios.size(); ++i)
    {
        const auto digests = digestOf(renderScenario(scenarios[i], configure));
        ASSERT_EQ(digests.size(), recorded[i].size()) << scenarios[i].name;
        for (std::size_t chunk = 0; chunk < digests.size(); ++chunk)
            EXPECT_EQ(digests[chunk], recorded[i][chunk])
                << scenarios[i].name << ", frames from " << chunk * 8192;
    }
}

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
// before idle modules, neutral shelves and repeated midpoints were skipped, the
// diode solve stopped at its fixed points and midpoints took the models' quick
// forms: with the models themselves at the midpoints, not a sample has
// changed, so the quick forms are all that differs.
TEST(DistortionEngineOutput, WithExactMidpointsSameAsBeforeTheShortcuts)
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
        {0xf32ca04e868b61cdull, 0x74c97ed37ef1bca0ull, 0x421f2b9841b5718aull, 0xfac6b12c84c3eb45ull,
         0x6821951ec1439547ull, 0x3bcb2b40c05740e1ull, 0xfb3afd37c389c022ull, 0x64009ab82898a30eull,
         0xebd3be6f6f042372ull, 0x3e3a4b370aa4e21bull},
        {0x9feb4293fc48e143ull, 0x48447e679ad78c54ull, 0xbc64311686e53112ull, 0xe3cef6e3b938b2abull,
         0xaaeb91d0229d45acull, 0x687390d37f2427acull, 0x7afaa6b2710d4662ull, 0x082d4333d3d48d10ull,
         0x427f0b8ab8c5a9deull, 0x121783812c92a646ull, 0x69613607b14065f2ull},
        // Added later: recorded from the engine with the shortcuts, which gives
        // the same samples as its full path.
        {0x33140838be0873feull, 0xb808fc326b241a45ull, 0x486790ac291eed6aull},
    };

    expectDigests(recorded, exactMidpoints);
}

// The sound with the quick forms, as recorded when they last changed.
TEST(DistortionEngineOutput, SoundAsRecorded)
{
    const std::vector<std::vector<std::uint64_t>> recorded{
        {0x1e5f2142914dd76cull, 0xf4ed42b0fc6c81d8ull, 0x642c03ed943d93c9ull, 0x199d41722d308136ull,
         0x1938d565d942cb2eull, 0x426184280c2a8ea0ull, 0xa59570ab04347494ull, 0x0dd2bc23525119d9ull,
         0xbd921d0d96e38f5dull, 0x7a2c9772cd6a7298ull},
        {0x133020904a1b3db2ull, 0xf26dfad2e747cb2aull, 0x134914a43176d6e2ull, 0x5b769bf355bdfb53ull,
         0x6450a18513685998ull, 0x7ef52d1f64dcd3c4ull, 0x0acf9616f9ef55d8ull},
        {0x2b75c0992b646a2cull, 0x912225723620d0adull, 0xe9f127a27121ec86ull, 0x04289d07413a010aull,
         0xb7d10315fc9310beull, 0xa66841b55753fc57ull, 0x5b89523a2f1fac78ull, 0x87d91471351068b8ull,
         0x09205d5f84763cb5ull, 0x096e3392ac806054ull, 0xb9c25103e2136456ull, 0xd88f0087bd19ff55ull,
         0x24faaa52379352d3ull, 0x68c9f87074267c30ull, 0x1105c606882f8749ull, 0x4a0de10f50ad8a04ull,
         0xf9e4eedb097fe3c5ull, 0x47158840a8901f3dull, 0x7f79e5f03e1fae39ull, 0x0cfe17f1412a67d3ull,
         0x80f01cbdfdeff438ull, 0xc44f051cec15d314ull},
        {0x6b1448bd237da8e5ull, 0x9273b0e8037ce7d7ull, 0x797644d195fb0a57ull, 0x4cc3d01dde270bfeull,
         0x75b54bea887269baull, 0x09505a65847d4586ull, 0x861bdceee75cbebbull, 0x3bd53780e5f08bf6ull},
        {0xd9cb12d03076b244ull, 0xd247f2089505d99cull, 0x1387dd0e825e55d0ull, 0xe1a86821dd12fa92ull,
         0x299664eaa881973cull, 0x8768594327992cbfull, 0x8e345d57ec662060ull, 0xa0ea8009a665fbbdull,
         0xda17d572c0ee0b35ull, 0xaaddfe733a8cfe90ull},
        {0x9127c35d06261f56ull, 0x52e65fd9dac20513ull, 0x03008e5cd41fa099ull, 0xd0ec1a89327d3153ull,
         0x65d1c4605d1427d9ull, 0xaf2b9025f74fd1e0ull, 0xb8e254b34e0685b7ull, 0x633783015d00fb9full,
         0x9b16393b9f538417ull, 0xb97209b6f85574daull, 0x3b60a143ae0e0d06ull},
        {0x33140838be0873feull, 0x7fa120ba25648623ull, 0x591892e4d4e17abaull},
    };

    expectDigests(recorded);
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
// deliberate change of the sound: GRELVANE_PRINT_DIGESTS=1 (with
// GRELVANE_PRINT_DIGESTS=exact, those with the models at the midpoints).
TEST(DistortionEngineOutput, PrintDigests)
{
    const char* which = std::getenv("GRELVANE_PRINT_DIGESTS");
    if (which == nullptr)
        GTEST_SKIP();
    const bool exact = std::string(which) == "exact";
    for (const auto& scenario : engineScenarios())
    {
        const char* separator = "";
        std::printf("    {");
        for (const auto d : digestOf(renderScenario(scenario, exact ? exactMidpoints : nullptr)))
        {
            std::printf("%s0x%016llxull", separator, static_cast<unsigned long long>(d));
            separator = ", ";
        }
        std::printf("},\n");
    }
}
