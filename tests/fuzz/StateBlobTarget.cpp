/*
 * Feeds arbitrary bytes to setStateInformation from the shared starting point, then checks the
 * processor. Whatever was accepted is saved again and restored into a fresh instance. The fresh
 * instance must match the fuzzed one in parameter values, saved bytes and active MIDI mappings,
 * and must pass checkProcessor once prepared.
 */
#include "FuzzTargets.h"

namespace grelvane::fuzz
{
namespace
{
class StateBlobTarget final : public FuzzTarget
{
public:
    std::string run(const std::uint8_t* data, std::size_t size) override
    {
        fuzzed.reset();
        auto& processor = fuzzed.processor;

        // setStateInformation takes an int size; inputs longer than INT32_MAX bytes are cut to
        // that length rather than wrapping to a negative size.
        processor.setStateInformation(data, static_cast<int>(std::min<std::size_t>(size, INT32_MAX)));
        if (auto failure = checkProcessor(processor); !failure.empty())
            return "after the restore: " + failure;

        // Whatever was accepted saves as a state that a fresh instance
        // restores to the same parameters, mappings and saved bytes.
        juce::MemoryBlock saved;
        processor.getStateInformation(saved);
        KSGrelvaneAudioProcessor fresh;
        fresh.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        if (auto difference = differenceBetween(processor, fresh); !difference.empty())
            return "a fresh instance restores the saved state differently: " + difference;
        // The saved bytes hold the tree's mappings child; this compares the lists the managers
        // actually route from.
        if (fresh.midiLearn.mappings != processor.midiLearn.mappings)
            return "a fresh instance restores other active MIDI mappings from the saved state";

        // The fresh instance is prepared only here, since checkOutput processes a block and needs
        // a prepared processor.
        fresh.prepareToPlay(48000.0, 64);
        if (auto failure = checkProcessor(fresh); !failure.empty())
            return "after restoring the saved state: " + failure;
        return {};
    }

private:
    FuzzedProcessor fuzzed;
};
} // namespace

std::unique_ptr<FuzzTarget> makeStateBlobTarget()
{
    return std::make_unique<StateBlobTarget>();
}
} // namespace grelvane::fuzz
