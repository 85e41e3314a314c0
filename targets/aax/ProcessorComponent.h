#pragma once

#include "aax/effect/AAX_CEffectParameters.h"
#include "aax/host/AAX_ProcessContract.h"
#include "targets/aax/PluginMessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace grelvane::aax
{
// The fields of the component's processing context (see AAX_ProcessContract.h),
// in the order the description gives them.
enum ContextField : uint32_t
{
    inputChannelsField = 0,
    outputChannelsField = 1,
    bufferSizeField = 2,
    bypassField = 3,
    midiInputField = 4,
    instanceField = 5,
    preparedField = 6,
    meterTapsField = 7,
    sideChainField = 8,
};

// The processing context as the component's process procedure reads it.
struct ProcessContext
{
    float* const* inputChannels;
    float* const* outputChannels;
    const int32_t* bufferSize;
    const int32_t* bypass;
    const AAX_MidiStream* midiInput;
    struct InstanceInfo* instance;
    int32_t* prepared;
    float* const* meterTaps;
    int32_t* sideChain;
};

class ProcessorComponent;

// The private field through which the process procedure finds its component.
struct InstanceInfo
{
    ProcessorComponent* component;
};

// The effect-parameters component of GrelvaneAAX: it owns the plug-in's
// processor (the same class GrelvaneVST3 runs), publishes the processor's
// parameters and a "Master Bypass" of its own as AAX parameters, passes the
// host's confirmed values to the processor and the processor's own changes to
// the host as requests, reports latency through the controller, carries the
// processor's state in a chunk of its own ('juce') beside the library's
// controls chunk, and runs audio and MIDI through the processor.
class ProcessorComponent final : public AAX_CEffectParameters,
                                 private juce::AudioProcessorListener,
                                 private juce::AudioPlayHead
{
public:
    static constexpr uint32_t stateChunkType = AAX_FourCharacterCode("juce");
    // The block size the processor is prepared for; longer blocks are
    // processed all the same (the processor takes them in pieces).
    static constexpr int preparedBlockSize = 1024;

    // The creation function registered with the effect descriptor.
    static IACFUnknown* create();
    // The native process procedure registered with the component descriptors
    // of that many output channels (mono or stereo): an instance the host
    // processes before it is prepared knows its channels only from it.
    static AAX_NativeProcessProc processProcedure(int numOutputChannels);

    ProcessorComponent();
    ~ProcessorComponent() override;

    juce::AudioProcessor& getProcessor() const noexcept { return *processor; }
    // The processor's parameter index of an AAX identifier, -1 when none.
    int getParameterIndex(const char* identifier) const;
    // The AAX identifier of a processor parameter index; null when none.
    const char* getIdentifierOfIndex(int index) const;

    AAX_ResultCode EffectInit() override;
    AAX_ResultCode Uninitialize() override;
    AAX_ResultCode GetParameterNumberOfSteps(const char* identifier, int32_t* steps) const override;
    AAX_ResultCode GetParameterName(const char* identifier, AAX_IString* name) const override;
    AAX_ResultCode GetParameterNameOfLength(const char* identifier, AAX_IString* name,
                                            int32_t maxLength) const override;
    AAX_ResultCode GetParameterDefaultNormalizedValue(const char* identifier, double* value) const override;
    AAX_ResultCode GetParameterValueFromString(const char* identifier, double* value,
                                               const AAX_IString& text) const override;
    AAX_ResultCode GetParameterStringFromValue(const char* identifier, double value, AAX_IString* text,
                                               int32_t maxLength) const override;
    AAX_ResultCode GetParameterNormalizedValue(const char* identifier, double* value) const override;
    AAX_ResultCode SetParameterNormalizedValue(const char* identifier, double value) override;
    AAX_ResultCode SetParameterNormalizedRelative(const char* identifier, double delta) override;
    AAX_ResultCode UpdateParameterNormalizedValue(const char* identifier, double value,
                                                  int32_t source) override;
    AAX_ResultCode ResetFieldData(int32_t fieldIndex, void* data, uint32_t size) const override;
    AAX_ResultCode GetNumberOfChunks(int32_t* count) const override;
    AAX_ResultCode GetChunkIDFromIndex(int32_t index, uint32_t* type) const override;
    AAX_ResultCode GetChunkSize(uint32_t type, uint32_t* size) const override;
    AAX_ResultCode GetChunk(uint32_t type, AAX_ChunkRecord* chunk) const override;
    AAX_ResultCode SetChunk(uint32_t type, const AAX_ChunkRecord* chunk) override;
    AAX_ResultCode GetNumberOfChanges(int32_t* changes) const override;

private:
    juce::AudioProcessorParameter* findParameter(const char* identifier) const;
    void setProcessorParameter(const char* identifier, double value);
    void addParameters();
    AAX_ResultCode prepare();
    template <int numOutputChannels>
    static void processContexts(void* const instancesBegin[], const void* instancesEnd);
    void process(const float* const* inputs, float* const* outputs, int numOutputChannels, int numSamples,
                 bool bypassed, const AAX_MidiStream* midi);
    void processPrepared(const float* const* inputs, float* const* outputs, int numSamples,
                         const AAX_MidiStream* midi, bool bypassed);

    bool canTellHost(const HostCallScope& scope) const;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;
    juce::Optional<PositionInfo> getPosition() const override;

    juce::ScopedJuceInitialiser_GUI libraryInitialiser;
    juce::SharedResourcePointer<PluginMessageThread> messageThread;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorParameter> ownedBypass;

    // Filled by the first EffectInit, read from any thread afterwards.
    std::vector<std::string> identifiers;                   // by processor index, then the bypass
    std::vector<juce::AudioProcessorParameter*> parameters; // the same order
    std::unordered_map<std::string, int> indexOfIdentifier;

    double sampleRate = 44100.0;
    // Set (release) once the processor is prepared for the host's layout and
    // cleared before it is released; the audio thread reads it and gives
    // silence without it.
    std::atomic<bool> prepared{false};
    // Blocks on their way through process(); Uninitialize waits for them.
    std::atomic<int> blocksInProcess{0};
    juce::AudioProcessor::BusesLayout preparedLayout;
    // Changes the processor reported itself (any change, and once more for a
    // change of state beyond its parameters), added to the base's count.
    std::atomic<int32_t> processorChanges{0};

    // Audio thread only.
    juce::MidiBuffer midi;
    std::array<float*, 32> channels{};

    // The state blob between a size question and the chunk question that
    // follows it, one per asking thread (hosts may ask on several threads).
    struct PendingState
    {
        juce::MemoryBlock data;
        bool valid = false;
    };
    mutable juce::ThreadLocalValue<PendingState> pendingState;
};
} // namespace grelvane::aax
