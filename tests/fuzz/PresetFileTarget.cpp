#include "FuzzTargets.h"

#include "presets/PresetManager.h"

namespace grelvane::fuzz
{
namespace
{
// The bytes as a user preset file that the preset manager loads. A file that
// was accepted then saves as one that loads into a fresh instance to the same
// state.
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

        // Saved as a file again, it loads into a fresh instance to the same
        // parameters, mappings and saved state.
        const auto saved = folder.getChildFile("Saved.grv");
        manager.saveToFile(saved);
        KSGrelvaneAudioProcessor fresh;
        PresetManager freshManager(fresh);
        freshManager.loadFromFile(saved);
        if (auto difference = differenceBetween(processor, fresh); !difference.empty())
            return "the saved file loads into a fresh instance differently: " + difference;

        fresh.prepareToPlay(48000.0, 64);
        if (auto failure = checkProcessor(fresh); !failure.empty())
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
