#pragma once

// What the tests of the built bundle share: the bundle, loading it through our
// host, and the plug-in's state as the host sees it.

#include "support/LogFilter.h"
#include "support/MessageLoop.h"
#include "tools/host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace grelvane::host::test
{
using grelvane::test::runMessageLoopUntil;

inline const juce::File bundle{GRELVANE_VST3_BUNDLE};

class Vst3Bundle : public testing::Test
{
protected:
    std::unique_ptr<HostedPlugin> loadPlugin()
    {
        juce::String error;
        auto plugin = HostedPlugin::load(bundle, error);
        EXPECT_NE(plugin, nullptr) << error;
        return plugin;
    }

    // Every framework assertion fails the test, but for the expected note that
    // the plug-in called the host from its own message thread.
    grelvane::test::ScopedLogFilter assertions{isCallFromPluginMessageThread};
};

// Runs audio through the plug-in in blocks while the host's message thread
// does its work, until done() holds or the timeout passes.
inline bool processUntil(HostedPlugin& plugin, int channels, int blockSize, const std::function<bool()>& done)
{
    juce::AudioBuffer<float> block(channels, blockSize);
    return runMessageLoopUntil(
        [&]
        {
            block.clear();
            plugin.process(block);
            return done();
        },
        5000);
}

// The plug-in's state blob and what the format's client appends behind it.
inline std::pair<juce::MemoryBlock, juce::MemoryBlock> splitState(const juce::MemoryBlock& state)
{
    const auto blobSize = 9 + juce::ByteOrder::littleEndianInt(static_cast<const char*>(state.getData()) + 4);
    return {
        juce::MemoryBlock(state.getData(), blobSize),
        juce::MemoryBlock(static_cast<const char*>(state.getData()) + blobSize, state.getSize() - blobSize)};
}

inline double shownValue(HostedPlugin& plugin, const juce::String& name)
{
    auto* p = plugin.findParameter(name);
    return p->getText(p->getValue(), 1024).getDoubleValue();
}

// The plug-in's state with the given MIDI mappings (the element's XML text) in
// place of any it had.
inline juce::MemoryBlock withMidiMappings(const juce::MemoryBlock& state, const char* mappings)
{
    const auto [blob, trailer] = splitState(state);
    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    xml->deleteAllChildElementsWithTagName("MIDI_MAPPINGS");
    xml->addChildElement(juce::parseXML(mappings).release());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    result.append(trailer.getData(), trailer.getSize());
    return result;
}
} // namespace grelvane::host::test
