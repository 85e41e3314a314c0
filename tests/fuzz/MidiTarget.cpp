#include "FuzzTargets.h"

namespace grelvane::fuzz
{
namespace
{
// Input layout: a flags byte (bit 0: learning waits for a controller during
// the first block), the index of the parameter a captured controller is bound
// to, then events, each a sample position, a length (0 to 15) and that many
// bytes, taken by the MIDI buffer as a host's wrapper hands them over.
class MidiTarget final : public FuzzTarget
{
public:
    std::string run(const std::uint8_t* data, std::size_t size) override
    {
        if (size < 2)
            return {};

        fuzzed.reset();
        auto& processor = fuzzed.processor;
        auto& learn = processor.midiLearn;

        const bool learning = (data[0] & 1) != 0;
        const auto& parameters = processor.getParameters();
        const auto& learnTarget =
            dynamic_cast<juce::RangedAudioParameter&>(*parameters[data[1] % parameters.size()]);
        const auto midi = readEvents(data + 2, size - 2);

        if (learning)
            learn.startLearning();

        for (int block = 0; block < 2; ++block)
        {
            juce::AudioBuffer<float> buffer(2, blockSize);
            buffer.clear();
            auto blockMidi = midi;
            processor.processBlock(buffer, blockMidi);
            learn.timerCallback();

            if (learn.learnState == MidiLearnManager::WaitingForControl)
                learn.assignLearnedTo(learnTarget.paramID);

            if (auto failure = checkProcessor(processor); !failure.empty())
                return "after block " + std::to_string(block + 1) + ": " + failure;
        }
        return {};
    }

private:
    static constexpr int blockSize = 64;

    static juce::MidiBuffer readEvents(const std::uint8_t* data, std::size_t size)
    {
        juce::MidiBuffer midi;
        std::size_t i = 0;
        while (i + 2 <= size)
        {
            const int position = data[i];
            const auto length = std::min<std::size_t>(data[i + 1] & 0x0f, size - i - 2);
            if (length > 0) // the buffer reads the first byte of any event it is given
                midi.addEvent(data + i + 2, static_cast<int>(length), position);
            i += 2 + length;
        }
        return midi;
    }

    FuzzedProcessor fuzzed;
};
} // namespace

std::unique_ptr<FuzzTarget> makeMidiTarget()
{
    return std::make_unique<MidiTarget>();
}
} // namespace grelvane::fuzz
