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

// The sound with the quick forms, as recorded when they came in.
TEST(DistortionEngineOutput, SoundAsRecorded)
{
    const std::vector<std::vector<std::uint64_t>> recorded{
        {0x3e2baa0e6b645fdbull, 0x33beca36bfc8c5f1ull, 0x39503caa609bc293ull, 0xafe9bcf2ab08c3e6ull,
         0x852cb50a966fe650ull, 0x976f032d207ae115ull, 0x329e4ae96c2f4daaull, 0xf15df12bd57d62fbull,
         0x4e21d62788a4c730ull, 0x7a2c9772cd6a7298ull},
        {0x082b6cc8fc8e60e5ull, 0x9fd06f1a56a2da5eull, 0x63809d2760d41078ull, 0xddb4df6eb45ffcd2ull,
         0x8b9729cc546cfd52ull, 0xaa653bf22075a649ull, 0xefae37271fa69878ull},
        {0x99b8102e440bb7e6ull, 0x6559c76d8dc7233cull, 0xc60f20824c02d872ull, 0x21fb79ecb5fb1546ull,
         0xe379a17afe115916ull, 0x2e6c2d142af30a40ull, 0x7d7c698938f7254eull, 0xd2a0754e209da891ull,
         0x379339774210b1fcull, 0x4336920666ec75f0ull, 0x7be82f1ca354f1d9ull, 0x17f8aea6dd60084dull,
         0xe182f74e9659f289ull, 0x523c67ddbf230046ull, 0xcc0c17b6021e80b4ull, 0x42d19b51f58ac155ull,
         0x2d700b8cc04b2a21ull, 0x9e3fc1fbb5b98006ull, 0xea926ac867934652ull, 0x3dc07b871478fab3ull,
         0x48ec7f8752565db3ull, 0x4b9f52d243dddc61ull},
        {0x6b1448bd237da8e5ull, 0x9273b0e8037ce7d7ull, 0x797644d195fb0a57ull, 0x4cc3d01dde270bfeull,
         0x8201b5f97f82e700ull, 0x590a979de07e96e6ull, 0x861bdceee75cbebbull, 0x3bd53780e5f08bf6ull},
        {0xafdbd1e3f85cc650ull, 0x48a671a0a30bc693ull, 0x1710c58c7d8b1f26ull, 0x9c51e9b78415cfd9ull,
         0x8af4e5129f8b57bbull, 0xb4574a5f027ed077ull, 0x53e070bed5aa08eaull, 0x04f64d618b33a3f8ull,
         0x7061421a9278246cull, 0xca3c2c2e7e1430f7ull},
        {0x7d55744c62f69059ull, 0xc1d86fb714637efdull, 0xd3deacc70150daf9ull, 0x8cd90187a96ab54aull,
         0xe28942bd5e69fb52ull, 0xf22c77e3f18226b0ull, 0x35ee1f2cb183bc71ull, 0xf1f0fb94ac94519dull,
         0x1359e5edc89f9fe8ull, 0x78c1a640a8ac9d43ull, 0xd9e65ca24e13be05ull},
        {0x33140838be0873feull, 0xd3c5ca1946082882ull, 0x809f38ae1e305976ull},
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
