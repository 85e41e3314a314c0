#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// Binds MIDI controllers (controller number and channel) to parameters of the
// tree it is made on. The audio thread reads the controllers of every block,
// a 16 ms message-thread timer applies the values it queued, and the editor
// drives the learn procedure. The mapping list lives in the tree as the child
// "MIDI_MAPPINGS", so it travels with the plug-in state and preset files.
class MidiLearnManager : public juce::Timer
{
public:
    struct Mapping
    {
        int cc = -1;      // 0..127
        int channel = -1; // 1..16
        juce::String paramID;

        bool operator==(const Mapping&) const = default;
    };

    struct PendingChange
    {
        juce::RangedAudioParameter* param = nullptr; // not owned
        float normalisedValue = 0.0f;
    };

    enum LearnState
    {
        Idle = 0,
        WaitingForMidi = 1,    // learning has started, no controller has arrived yet
        WaitingForControl = 2, // a controller is captured; the user has to click a control
        Assigned = 3           // the controller has just been bound
    };

    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;
    static constexpr int queueSize = 512; // holds at most queueSize - 1 entries

    // A restored list longer than the number of controller/channel pairs cannot
    // be meaningful; entries beyond it are skipped.
    static constexpr int maxRestoredMappings = numChannels * numControllers;

    explicit MidiLearnManager(juce::AudioProcessorValueTreeState& parameterTree);
    ~MidiLearnManager() override;

    // Audio thread, once per block. Reads the block's controller messages and
    // leaves the buffer unchanged; never locks, waits or allocates.
    void processMidi(const juce::MidiBuffer& midi);

    // Message thread, every 16 ms: applies the queued values and promotes a
    // controller captured while learning.
    void timerCallback() override;

    // Message thread: the learn procedure and the mapping list.
    void startLearning();
    void cancelLearning();
    void setLearnState(int state);
    void assignLearnedTo(const juce::String& paramID);
    void clearAllMappings();

    // Makes the tree's "MIDI_MAPPINGS" child the active mappings, after the
    // host has replaced the tree. Writes nothing back and leaves the learn
    // state alone. Entries that cannot be bound are skipped.
    void readFromState();

    // A mapping as a stored state holds it (the "cc", "ch" and "param" of one
    // entry of the "MIDI_MAPPINGS" child), when it can be bound: both numbers
    // decimal, a bindable controller and channel, a parameter of the tree.
    static std::optional<Mapping> readStoredMapping(const juce::var& cc, const juce::var& channel,
                                                    const juce::String& paramID,
                                                    const juce::AudioProcessorValueTreeState& parameterTree);

    // The "MIDI_MAPPINGS" child holding these mappings, as the manager writes it.
    static juce::ValueTree makeStateChild(const std::vector<Mapping>& mappingsToStore);

    // Held while the mapping list or its tree child changes. The tree's own lock
    // is private, so whoever copies or replaces the tree on another thread (state
    // save and restore) holds this one around it. Never taken on the audio thread.
    juce::CriticalSection& getStateLock() noexcept { return stateLock; }

    // Read directly by the editor and the learn overlay on the message thread.
    std::function<void()> onStateChange;
    std::vector<Mapping> mappings;
    int learnState = Idle;
    juce::String lastParamID;
    int learnedCC = -1;
    int learnedChannel = -1;

private:
    void rebuildLookupTable();
    void writeToState();
    void notifyStateChange();

    // The audio thread is the queue's only producer, the timer its only consumer.
    void pushChange(juce::RangedAudioParameter* param, float value) noexcept;
    void applyPendingChanges();

    juce::AudioProcessorValueTreeState& tree;
    juce::CriticalSection stateLock;

    // [channel - 1][cc]. Each slot goes straight from its old to its new
    // parameter when the list changes, so the audio thread never meets a slot
    // that a rebuild has emptied on the way.
    std::array<std::array<std::atomic<juce::RangedAudioParameter*>, numControllers>, numChannels>
        lookupTable{};

    juce::AbstractFifo pendingFifo{queueSize};
    std::array<PendingChange, queueSize> pendingChanges{};

    // Capture hand-off: the audio thread writes the controller and channel, then
    // sets the flag (release); the timer reads the flag (acquire), then the values.
    std::atomic<bool> ccCaptured{false};
    std::atomic<int> capturedCC{-1};
    std::atomic<int> capturedChannel{-1};

    // The audio thread's copy of learnState, read once per block.
    std::atomic<int> audioLearnState{Idle};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiLearnManager)
};
