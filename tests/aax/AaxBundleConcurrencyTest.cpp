// GrelvaneAAX with every thread a host and the plug-in use busy at once: the
// host's audio thread processing (with MIDI), the host's own thread
// automating, saving, restoring and opening the editor, and the plug-in's
// message thread answering MIDI learn and latency changes with calls to the
// host. ThreadSanitizer is the judge.
#include "AaxBundleSupport.h"

#include <atomic>

using namespace grelvane::aaxhost;
using namespace grelvane::aaxhost::test;

TEST(AaxBundleConcurrency, AudioHostAndPluginThreadsAtOnce)
{
    const auto module = loadModule();
    ASSERT_NE(module, nullptr);
    const auto instance = makeInstance(*module, 48000.0, 2);
    ASSERT_NE(instance, nullptr);
    const auto start = instance->saveChunks();
    ASSERT_EQ(start.size(), 2u);
    ASSERT_EQ(instance->restoreChunks({withMidiMappings(
                  start[1], R"(<MIDI_MAPPINGS><MAP cc="7" ch="1" param="m1drive"/></MIDI_MAPPINGS>)")}),
              AAX_SUCCESS);
    const std::string oversample = instance->findParameter("Oversample");

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            std::vector<float> left(256), right(256);
            float* channels[] = {left.data(), right.data()};
            juce::Random random(3);
            while (!stop.load())
            {
                for (size_t i = 0; i < left.size(); ++i)
                    left[i] = right[i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
                const auto value = static_cast<uint8_t>(blocks.load() % 128);
                instance->process(channels, 256, {{0, 3, {0xB0, 7, value}}});
                for (const float sample : left)
                    ASSERT_TRUE(std::isfinite(sample));
                ++blocks;
            }
        });

    // Until every side has had its turn while the others ran: blocks, the
    // plug-in's own requests from MIDI learn, latency reports for both choices.
    bool sawLearnRequest = false, sawLatencyOff = false, sawLatencyOn = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round)
    {
        instance->setParameter("tone", (round % 10) / 10.0);
        instance->setParameterText(oversample, round % 2 == 0 ? "Off" : "2x");
        for (const std::string& call : instance->host().takeLog())
        {
            sawLearnRequest = sawLearnRequest || call.rfind("AutomationDelegate#1.3(\"m1drive\"", 0) == 0;
            sawLatencyOff = sawLatencyOff || call == "Controller#1.8(0)";
            sawLatencyOn =
                sawLatencyOn || (call.rfind("Controller#1.8(", 0) == 0 && call != "Controller#1.8(0)");
        }
        const auto saved = instance->saveChunks();
        instance->compareChunk(saved.front());
        if (round % 8 == 0)
            instance->openEditor(nullptr).reset();
        if (round % 16 == 0)
            instance->restoreChunks({saved.back()});
        if (round >= 20 && blocks.load() > 200 && sawLearnRequest && sawLatencyOff && sawLatencyOn)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    audio.join();

    EXPECT_GT(blocks.load(), 200);
    EXPECT_TRUE(sawLearnRequest) << "no request from the plug-in's MIDI learn reached the host";
    EXPECT_TRUE(sawLatencyOff);
    EXPECT_TRUE(sawLatencyOn);
}
