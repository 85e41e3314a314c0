#include "FuzzTargets.h"

#include "presets/PresetManager.h"

namespace grelvane::fuzz
{
namespace
{
// The bytes as a user preset file that the preset manager loads. A file that
// was accepted then saves as one that loads to the same state.
class PresetFileTarget final : public FuzzTarget
{
public:
    PresetFileTarget()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("grelvane-fuzz-presets-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~PresetFileTarget() override { folder.deleteRecursively(); }

    std::string run(const std::uint8_t* data, std::size_t size) override
    {
        fuzzed.reset();
        auto& processor = fuzzed.processor;

        const auto file = folder.getChildFile("Fuzzed.grv");
        if (!file.replaceWithData(data, size))
            return "the input could not be written to " + file.getFullPathName().toStdString();

        manager.loadFromFile(file);
        if (auto failure = checkProcessor(processor); !failure.empty())
            return "after loading the file: " + failure;

        juce::MemoryBlock loaded;
        processor.getStateInformation(loaded);

        const auto saved = folder.getChildFile("Saved.grv");
        manager.saveToFile(saved);
        manager.loadFromFile(saved);
        juce::MemoryBlock loadedAgain;
        processor.getStateInformation(loadedAgain);
        if (loadedAgain != loaded)
            return "the saved file does not load to the same state, " + firstDifference(loaded, loadedAgain);

        if (auto failure = checkProcessor(processor); !failure.empty())
            return "after loading the saved file: " + failure;
        return {};
    }

private:
    juce::File folder;
    FuzzedProcessor fuzzed;
    PresetManager manager{fuzzed.processor};
};
} // namespace

std::unique_ptr<FuzzTarget> makePresetFileTarget()
{
    return std::make_unique<PresetFileTarget>();
}
} // namespace grelvane::fuzz
