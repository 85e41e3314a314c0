#include "tests/editor/WindowTestSupport.h"

#include "processor/ParameterIDs.h"

#include <gtest/gtest.h>

#include <thread>

using namespace grelvane;
using namespace grelvane::test;

// The window opens and closes again and again while the audio thread plays
// and automates every parameter, the 24 the window listens to among them: no
// notification reaches a window that is gone (AddressSanitizer) and nothing
// is shared without synchronisation (ThreadSanitizer).
TEST(EditorConcurrency, OpensAndClosesWhileTheAudioThreadIsAutomated)
{
    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 128);

    std::vector<juce::AudioProcessorParameter*> params;
    for (auto* parameter : p.getParameters())
        params.push_back(parameter);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            juce::Random random(3);
            const auto input = makeNoise(2, 128, 0.9f);
            juce::AudioBuffer<float> buffer(2, 128);
            juce::MidiBuffer midi;
            while (!done.load())
            {
                for (int i = 0; i < 4; ++i)
                    params[static_cast<std::size_t>(random.nextInt(static_cast<int>(params.size())))]
                        ->setValueNotifyingHost(random.nextFloat());
                param(p, moduleLoID(random.nextInt(6))).setValueNotifyingHost(random.nextFloat());
                param(p, moduleMixID(random.nextInt(6))).setValueNotifyingHost(random.nextFloat());

                buffer.makeCopyOf(input, true);
                p.processBlock(buffer, midi);
                ++blocks;
                std::this_thread::yield();
            }
        });

    for (int round = 0; round < 50; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window(p.createEditor());
        window->addToDesktop(0);
        window->setVisible(true);

        // Until the audio thread has played some blocks with this window open,
        // and a timer tick has passed.
        const int start = blocks.load();
        runMessageLoopUntil([&] { return blocks.load() >= start + 8; }, 2000);
        runMessageLoopFor(round % 5 == 0 ? 40 : 2);
        if (round % 7 == 0)
            setPlain(p, moduleHiID(round % 6), 5000.0f); // a notification still pending at close
    }

    done = true;
    audio.join();
    runMessageLoopFor(20);
    EXPECT_GT(blocks.load(), 400);
}
