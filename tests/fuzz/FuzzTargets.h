#pragma once

#include "processor/KSGrelvaneAudioProcessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace grelvane::fuzz
{
// One outside input of the plug-in, fed with arbitrary bytes. Each input starts
// from the same processor state, so that an input that fails fails again when
// replayed alone; after it the processor is checked.
class FuzzTarget
{
public:
    virtual ~FuzzTarget() = default;

    // Runs one input: empty when every check holds afterwards, else what failed.
    virtual std::string run(const std::uint8_t* data, std::size_t size) = 0;
};

// The bytes as a state blob handed to setStateInformation.
std::unique_ptr<FuzzTarget> makeStateBlobTarget();

// The bytes as the MIDI events of processBlock, with controllers mapped and,
// as the first byte says, MIDI learn waiting for a controller.
std::unique_ptr<FuzzTarget> makeMidiTarget();

// The bytes as a state chunk that the host hands to GrelvaneAAX (the built
// bundle, loaded by our AAX host): the first byte picks the chunk's type, the
// rest is its data.
std::unique_ptr<FuzzTarget> makeAaxChunkTarget();

// The user preset file that the preset manager loads. The manager makes its
// folder under the user's Documents: point HOME elsewhere first.
std::unique_ptr<FuzzTarget> makePresetFileTarget();

// The processor every input starts from: a fresh instance, prepared, with
// controllers bound through the learn procedure as a user binds them. Its
// state is kept so that reset() can return to it.
class FuzzedProcessor
{
public:
    FuzzedProcessor();

    // Back to the starting point: the queued MIDI values are dropped, learning
    // ends, the saved state is restored and the processor prepared again, so
    // that no filter or smoother carries anything over from the last input.
    void reset();

    KSGrelvaneAudioProcessor processor;

    // The controllers bound in the starting state: {controller, channel, parameter}.
    static const std::vector<MidiLearnManager::Mapping> boundControllers;

private:
    juce::MemoryBlock startState;
};

// How two processors differ in their parameters' values, their tree's MIDI
// mappings or their saved states: empty when they do not.
std::string differenceBetween(KSGrelvaneAudioProcessor& a, KSGrelvaneAudioProcessor& b);

// What every target checks after each input: every parameter is finite and
// within its range, the engine holds finite settings, the MIDI mappings can all
// be bound, and a block processed now comes out finite. Empty when all holds.
std::string checkProcessor(KSGrelvaneAudioProcessor& processor);
} // namespace grelvane::fuzz
