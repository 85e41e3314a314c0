/*
 * Test helpers for the MIDI learn tests: a bare processor holding the plug-in's parameter tree, a
 * listener that records parameter change notifications, and builders that turn controller triples
 * into a MidiBuffer and drive the learn procedure. learn calls startLearning, processMidi and
 * timerCallback in that order, and bind follows it with assignLearnedTo. ChangeRecorder keeps a
 * reference to its processor and removes itself in its destructor, so it must not outlive that
 * processor.
 */
#pragma once

#include "midilearn/MidiLearnManager.h"
#include "processor/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <vector>

namespace grelvane::test
{
// A bare processor carrying the plug-in's parameter tree; the MIDI learn
// manager needs nothing else from a processor.
class TreeProcessor final : public juce::AudioProcessor
{
public:
    // The tree state has no undo manager and is built from the plug-in's own layout, so
    // identifiers such as m1drive resolve as they do in the plug-in.
    TreeProcessor()
        : parameters(*this, nullptr, "PARAMETERS", createParameterLayout())
    {
    }

    // Precondition: id must exist in the layout, because the result of getParameter is
    // dereferenced without a check.
    juce::RangedAudioParameter& param(const juce::String& id) { return *parameters.getParameter(id); }

    const juce::String getName() const override { return "TreeProcessor"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    // No MIDI input is declared because the tests feed MidiBuffers straight to the manager through
    // processMidi.
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::AudioProcessorValueTreeState parameters;
};

// Every notified parameter change, in order, as {parameter identifier, normalised value}.
class ChangeRecorder final : public juce::AudioProcessorListener
{
public:
    struct Change
    {
        juce::String id;
        float value;
        bool operator==(const Change&) const = default;
    };

    explicit ChangeRecorder(juce::AudioProcessor& p)
        : processor(p)
    {
        processor.addListener(this);
    }
    ~ChangeRecorder() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor* p, int index, float value) override
    {
        // Finds the changed parameter by its index in the processor's list and records its
        // paramID; the cast assumes every parameter is a RangedAudioParameter.
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(p->getParameters()[index]);
        changes.push_back({param->paramID, value});
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<Change> changes;

private:
    juce::AudioProcessor& processor;
};

struct ControllerEvent
{
    int channel; // 1..16
    int cc;
    int value;
};

inline juce::MidiBuffer controllers(std::initializer_list<ControllerEvent> events)
{
    juce::MidiBuffer midi;
    // Each event gets its own sample position (0, 1, 2, …), which keeps the buffer in the listed
    // order; {{16, 0, 64}} gives one CC 0 message on channel 16 at position 0.
    int position = 0;
    for (const auto& e : events)
        midi.addEvent(juce::MidiMessage::controllerEvent(e.channel, e.cc, e.value), position++);
    return midi;
}

// Runs the learn procedure for one controller the way the audio thread and
// the timer do, ready for assignLearnedTo.
inline void learn(MidiLearnManager& manager, int channel, int cc)
{
    manager.startLearning();
    // The controller value sent is 0; callers check only the channel and controller number
    // afterwards.
    manager.processMidi(controllers({{channel, cc, 0}}));
    // After the timer tick the manager is in WaitingForControl, which the overlay test asserts
    // right after this same sequence.
    manager.timerCallback();
}

inline void bind(MidiLearnManager& manager, int channel, int cc, const juce::String& paramID)
{
    learn(manager, channel, cc);
    manager.assignLearnedTo(paramID);
}
} // namespace grelvane::test
