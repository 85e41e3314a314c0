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

        processor.setStateInformation(data, static_cast<int>(std::min<std::size_t>(size, INT32_MAX)));
        if (auto failure = checkProcessor(processor); !failure.empty())
            return "after the restore: " + failure;

        // Whatever was accepted saves as a state that restores to itself.
        juce::MemoryBlock saved;
        processor.getStateInformation(saved);
        processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        juce::MemoryBlock savedAgain;
        processor.getStateInformation(savedAgain);
        if (savedAgain != saved)
            return "the saved state does not restore to itself, " + firstDifference(saved, savedAgain);

        if (auto failure = checkProcessor(processor); !failure.empty())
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
