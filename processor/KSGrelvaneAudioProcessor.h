#pragma once

#include "editor/ImageSet.h"
#include "engine/DistortionEngine.h"
#include "midilearn/MidiLearnManager.h"
#include "processor/LevelMeters.h"
#include "processor/SpectrumAnalyser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

// The object the host talks to: buses, parameters, the engine, level meters,
// the analyser's capture, latency reporting and the plug-in state.
//
// Threads. Parameter changes may arrive on any thread, the audio thread
// included; they reach the engine through its setters, which are safe from any
// thread, and the routing neither allocates nor locks. Latency changes that
// follow a change of "oversample" are handed to the message thread, which tells
// the host.
class KSGrelvaneAudioProcessor final : public juce::AudioProcessor,
                                       public juce::AudioProcessorValueTreeState::Listener
{
public:
    KSGrelvaneAudioProcessor();
    ~KSGrelvaneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // Clears the engine's state (filters, oversamplers, modules), as a host
    // expects when its transport stops and starts again; the settings stay.
    // Real-time safe and callable from any thread: it takes effect at the
    // start of the next block.
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // The parameter tree's listener: routes one change to the engine while prepared.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // Hands every routed parameter's current value to the engine.
    void pushAllParameters();

    // The editor's pictures, read from the resources folder on the first call;
    // later calls (later editors) read nothing. Message thread.
    ImageSet& getImageSet();

    juce::AudioProcessorValueTreeState parameters;
    DistortionEngine engine;
    SpectrumAnalyser analyser;
    // Written by prepareToPlay and releaseResources, read on other threads.
    std::atomic<bool> prepared{false};
    std::atomic<double> currentSampleRate{44100.0};
    LevelMeters meters;
    ImageSet images;
    MidiLearnManager midiLearn{parameters};

private:
    enum class Target
    {
        lowCut,
        highCut,
        tone,
        focus,
        oversample,
        drive,
        mix,
        output,
        band,
        model
    };

    struct Route
    {
        juce::String parameterID;
        Target target;
        int module;
    };

    // The parameter tree's live values, as getRawParameterValue gives them.
    struct ModuleValues
    {
        std::atomic<float>* drive;
        std::atomic<float>* mix;
        std::atomic<float>* output;
        std::atomic<float>* low;
        std::atomic<float>* high;
        std::atomic<float>* model;
    };

    class LatencyReporter;
    class NonFiniteValueGuard;

    void processAudio(juce::AudioBuffer<float>& buffer);
    void route(Target target, int module, float value);
    void passOnPendingLatency();

    // Made once by the constructor, so that routing a change builds no string.
    std::vector<Route> routes;
    std::array<ModuleValues, 6> moduleValues{};
    std::atomic<float>* lowCutValue = nullptr;
    std::atomic<float>* highCutValue = nullptr;
    std::atomic<float>* toneValue = nullptr;
    std::atomic<float>* focusValue = nullptr;
    std::atomic<float>* oversampleValue = nullptr;

    // Set when the engine's latency changed, until the message thread passes
    // the new latency on.
    std::atomic<bool> latencyChangePending{false};
    std::unique_ptr<LatencyReporter> latencyReporter;
    std::unique_ptr<NonFiniteValueGuard> nonFiniteValueGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KSGrelvaneAudioProcessor)
};
