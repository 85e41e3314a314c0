/*
 * Replays every committed fuzz corpus under the unit-test runner, so each saved input is checked
 * on every build without a fuzzer. replayCorpus runs one target over all files of its folder. A
 * separate test checks that the shared starting processor has its controllers bound and passes
 * checkProcessor, both when made and after reset().
 */
#include "FuzzTargets.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>

using namespace grelvane::fuzz;

namespace
{
// Installed during static initialisation, so it is in place before any test body constructs a
// target.
const auto* const temporaryHome = grelvane::test::TemporaryHome::install();

// Every committed input of a target, the fuzzer's seeds and the inputs that
// once found a fault, passes that target's checks.
void replayCorpus(const juce::String& name, const std::function<std::unique_ptr<FuzzTarget>()>& make)
{
    const juce::File folder = juce::File(GRELVANE_FUZZ_CORPORA).getChildFile(name);
    auto files = folder.findChildFiles(juce::File::findFiles, false);
    // findChildFiles gives no fixed order; sorting makes the replay order, and so the first
    // reported failure, the same on every run.
    files.sort();
    // An empty or missing folder fails here, so a wrong corpus path cannot pass by replaying
    // nothing.
    ASSERT_FALSE(files.isEmpty()) << folder.getFullPathName();

    // One target serves every file of the folder. Each run() starts from its own reset, so a file
    // does not inherit state from the file before it.
    const auto target = make();
    for (const auto& file : files)
    {
        juce::MemoryBlock input;
        ASSERT_TRUE(file.loadFileAsData(input));
        EXPECT_EQ(target->run(static_cast<const std::uint8_t*>(input.getData()), input.getSize()), "")
            << file.getFileName();
    }
}
} // namespace

TEST(FuzzCorpus, TheStartingPointHasItsControllersBound)
{
    FuzzedProcessor fuzzed;
    // The second round checks that reset() returns to the same bound and valid starting point as
    // construction.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(fuzzed.processor.midiLearn.mappings, FuzzedProcessor::boundControllers);
        EXPECT_EQ(checkProcessor(fuzzed.processor), "");
        fuzzed.reset();
    }
}

TEST(FuzzCorpus, StateBlobs)
{
    replayCorpus("state_blob", makeStateBlobTarget);
}

TEST(FuzzCorpus, MidiBuffers)
{
    replayCorpus("midi", makeMidiTarget);
}

TEST(FuzzCorpus, PresetFiles)
{
    replayCorpus("preset_file", makePresetFileTarget);
}

#ifdef GRELVANE_AAX_BUNDLE
TEST(FuzzCorpus, AaxChunks)
{
    replayCorpus("aax_chunk", makeAaxChunkTarget);
}
#endif
