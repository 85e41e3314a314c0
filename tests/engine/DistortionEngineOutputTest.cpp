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

// The output of every scenario, digested per 8192 frames, with the models
// themselves at the midpoints: the shortcuts (idle modules, neutral shelves,
// repeated midpoints, the diode solve stopped at its fixed points) change no
// sample, so the quick forms are all that differs from SoundAsRecorded.
// Recorded when the antiderivative became exact to double precision and the
// filters stopped snapping their state at block ends; the accuracy itself is
// judged against exact anti-aliasing (ExactAntiAliasing), not here.
TEST(DistortionEngineOutput, WithExactMidpointsSameAsBeforeTheShortcuts)
{
    const std::vector<std::vector<std::uint64_t>> recorded{
        {0x4ff848c52769bbfbull, 0x964c54e6fe107899ull, 0x065d235f55eb4244ull, 0xca0484caa292d0c1ull,
         0x5a6068676e16a7d3ull, 0x209e25499e6df832ull, 0x8e853062cb226a86ull, 0x5f8fb2cb74059dd3ull,
         0x13287880e6d5b44aull, 0xcba72cbe844b9482ull},
        {0x320e40898a2fb008ull, 0x2962de015cab349full, 0x75760f33215ff198ull, 0xc5ae335c461851bbull,
         0xbedcc6fcb0f46c4full, 0x73437166a7cefd86ull, 0x038401d3a1359812ull},
        {0x900fe92c1d721f48ull, 0xffd56b826ee107b3ull, 0x86e6f993e28dca86ull, 0x8f6fd06e85ab7604ull,
         0x03432ced67780a86ull, 0x2d4cbf1e2f6dcaa8ull, 0x10dee2a70931a051ull, 0x5d038579c96213a9ull,
         0xce01e1f2094607b4ull, 0x3210e080c6d45e04ull, 0x2aa6ce16c790f297ull, 0x85bdd03dfff96982ull,
         0x3039565cceb7657full, 0xbc2ec55054a9f203ull, 0x54c747e741f74674ull, 0xdf1589ff151e07b6ull,
         0x339051086b20ee29ull, 0x776e006569b3302eull, 0xc28cf010d7686dc2ull, 0xbad2e977b640c9f4ull,
         0x1e8eaf400f51742bull, 0x64443f30287f02d0ull},
        {0x6b1448bd237da8e5ull, 0x9273b0e8037ce7d7ull, 0x176570c4622c8a0dull, 0x4cc3d01dde270bfeull,
         0xd78e90f4b29c8c2bull, 0x02bceb8ff492eab8ull, 0x3dc61a10db67ac6bull, 0x3bd53780e5f08bf6ull},
        {0x3530f8f30b6831a1ull, 0x243e3c1453fc1910ull, 0xcdd8b176c5fe35e4ull, 0x5c5dfd8f602b18f6ull,
         0x87fb3f5e71701c20ull, 0xb7917861005058cdull, 0xcfbd60f70e3d8d66ull, 0xebc8d0c30e9976d1ull,
         0x651f4746816c6aabull, 0xa51a2332c9c91a31ull},
        {0x7a48850c0f875b2full, 0x27bc2059d3463b1full, 0xc045453382d89712ull, 0x41428daa90ebd033ull,
         0x6fe17fbb5b660d41ull, 0xc4379f7d6837256dull, 0x94c09a8d60628ebbull, 0x3ab79cb92c5e10ffull,
         0x99b7cba6fbf41e2eull, 0x558bbe43e025de49ull, 0xf49312f5e557b5f0ull},
        {0x33140838be0873feull, 0xa82c43d360476d79ull, 0x9dd99d5b81edb9acull},
    };

    expectDigests(recorded, exactMidpoints);
}

// The sound with the quick forms, as recorded when they last changed.
TEST(DistortionEngineOutput, SoundAsRecorded)
{
    const std::vector<std::vector<std::uint64_t>> recorded{
        {0x1af22352318199a5ull, 0x3c57dde790b7688full, 0xfb4b7ac12820cc2dull, 0x541cc6dc564dab45ull,
         0xf1d05da7cee32357ull, 0x59b5158297435976ull, 0xe193e2501a0b9656ull, 0xce1aae727737259aull,
         0x3a21ec97501a4d1cull, 0xcba72cbe844b9482ull},
        {0x120976b4c6adf50cull, 0xaf698e3236133840ull, 0x4322d106f34ffc3bull, 0x79f474a663dd85e9ull,
         0x5e40e0340ca7794dull, 0xe1cf23bfae061af9ull, 0xeb95e2b4b29ceeb3ull},
        {0xdab9be5f4cc5cc89ull, 0x734b65ea579bb6ebull, 0x4ca5640a10dda581ull, 0xa493fa5d50779abaull,
         0xca4603519969ff0bull, 0x0ccd4a62bfe7eddcull, 0xd4044697674a677eull, 0x641728cfa50b3cb3ull,
         0x686b1d7ca538f80bull, 0xc4c837c32165aea7ull, 0x827edb9604999fd9ull, 0xd9a8e32e6e7d5cedull,
         0x79c8c56a3a1d378cull, 0xf01b15001f88eef3ull, 0x31108e08385396f0ull, 0xaf5a029f3e078c1cull,
         0x1edf30be92e1bb7dull, 0xe4039aff020fc312ull, 0xd8fa79ba9d357085ull, 0xcc7f03b34b64ee0cull,
         0xd0b4a68331abc2b7ull, 0x1379779f30da5ac0ull},
        {0x6b1448bd237da8e5ull, 0x9273b0e8037ce7d7ull, 0x176570c4622c8a0dull, 0x4cc3d01dde270bfeull,
         0xfc0efc09ab9fe4c1ull, 0x9bc343e55aab3f69ull, 0x3dc61a10db67ac6bull, 0x3bd53780e5f08bf6ull},
        {0x180f9a37c7be1082ull, 0xcf2bf84211aca59cull, 0xcc56cfe45ef7ffaeull, 0x7b73ccf5cc62c254ull,
         0x3afc30d0a9b074f8ull, 0xc4c838f3e4f01414ull, 0x9c6992063eb1b3a1ull, 0xe71b14df0802bfa3ull,
         0x299bba3fd4f32633ull, 0xb75cea093dbc8616ull},
        {0x3955599b83156bd3ull, 0x339d7ad68b726eb5ull, 0x6635bd51c9f0b501ull, 0x97fd9ed134d17666ull,
         0x83244c0a0ff6ac5bull, 0x39e3c5e60d279722ull, 0x40a9295fb4ad9235ull, 0xd15a53f987890885ull,
         0xaf1a081bacd96823ull, 0x281cdd400ecd5b31ull, 0x93f2539fe69057d2ull},
        {0x33140838be0873feull, 0x9c22ad2133af1620ull, 0x6907beac16a6694eull},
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

// Driven past the antiderivative table's ends (+12), where the integral goes
// on as a line from the table's last value: each channel of a stereo block
// must still come out as it does alone, for every model (the asymmetric ones,
// as Warm Tube, keep an integral far from 0 at the ends), at 0 dBFS peaks with
// the drive at +21.6 dB (peaks at 12.02) and above.
TEST(DistortionEngineOutput, StereoChannelsMatchMonoRunsBeyondTheTablesEnds)
{
    constexpr double rate = 48000.0;
    constexpr int length = 6000;
    auto input = grelvane::test::makeTestSignal(2, length, rate, 1.0f);
    input.applyGain(1.0f / input.getMagnitude(0, length));

    const auto render =
        [&](int algorithm, int model, float driveDb, int choice, const juce::AudioBuffer<float>& in)
    {
        DistortionEngine engine;
        engine.setOversampling(choice);
        engine.prepare(rate, 512, in.getNumChannels());
        engine.setModuleMix(algorithm, 1.0f);
        engine.setModuleDrive(algorithm, driveDb);
        engine.setModuleModel(algorithm, model);
        auto out = in;
        for (int start = 0; start < length; start += 512)
        {
            juce::AudioBuffer<float> piece(out.getArrayOfWritePointers(), out.getNumChannels(), start,
                                           std::min(512, length - start));
            engine.process(piece);
        }
        return out;
    };

    for (int algorithm = 0; algorithm < grelvane::numAlgorithms; ++algorithm)
        for (int model = 0; model < grelvane::getNumModels(algorithm); ++model)
            for (const float driveDb : {21.6f, 30.0f})
                for (const int choice : {0, 2})
                {
                    SCOPED_TRACE(std::string(grelvane::getModelName(algorithm, model)) + " at +" +
                                 std::to_string(driveDb) + " dB, oversampling choice " +
                                 std::to_string(choice));
                    const auto both = render(algorithm, model, driveDb, choice, input);
                    for (int c = 0; c < 2; ++c)
                    {
                        juce::AudioBuffer<float> channel(1, length);
                        channel.copyFrom(0, 0, input, c, 0, length);
                        const auto alone = render(algorithm, model, driveDb, choice, channel);
                        for (int n = 0; n < length; ++n)
                            ASSERT_EQ(both.getSample(c, n), alone.getSample(0, n))
                                << "channel " << c << " sample " << n;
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
