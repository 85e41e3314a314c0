#include "targets/aax/ProcessorComponent.h"

#include "aax/acf/ACFModule.h"
#include "aax/host/AAX_VController.h"
#include "aax/host/AAX_VTransport.h"
#include "aax/parameters/AAX_CLinearTaperDelegate.h"
#include "aax/parameters/AAX_CNumberDisplayDelegate.h"
#include "aax/parameters/AAX_CParameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace grelvane::aax
{
namespace
{
// The frame rates of the transport's timecode answers, by code.
juce::Optional<juce::AudioPlayHead::FrameRate> frameRateOf(int32_t code)
{
    using FrameRate = juce::AudioPlayHead::FrameRate;
    switch (code)
    {
        case 1:
            return FrameRate().withBaseRate(24);
        case 2:
            return FrameRate().withBaseRate(25);
        case 3:
            return FrameRate().withBaseRate(30).withPullDown();
        case 4:
            return FrameRate().withBaseRate(30).withPullDown().withDrop();
        case 5:
            return FrameRate().withBaseRate(30);
        case 6:
            return FrameRate().withBaseRate(30).withDrop();
        case 7:
            return FrameRate().withBaseRate(24).withPullDown();
        case 8:
            return FrameRate().withBaseRate(48).withPullDown();
        case 9:
            return FrameRate().withBaseRate(48);
        case 10:
            return FrameRate().withBaseRate(50);
        case 11:
            return FrameRate().withBaseRate(60).withPullDown();
        case 12:
            return FrameRate().withBaseRate(60).withPullDown().withDrop();
        case 13:
            return FrameRate().withBaseRate(60);
        case 14:
            return FrameRate().withBaseRate(60).withDrop();
        case 15:
            return FrameRate().withBaseRate(100);
        case 16:
            return FrameRate().withBaseRate(120).withPullDown();
        case 17:
            return FrameRate().withBaseRate(120).withPullDown().withDrop();
        case 18:
            return FrameRate().withBaseRate(120);
        case 19:
            return FrameRate().withBaseRate(120).withDrop();
        default:
            return {};
    }
}

// Set while a value confirmed by the host is handed to the processor, so that
// the processor's change notice for it does not go back to the host.
thread_local bool inHostConfirmation = false;

constexpr int32_t invertedOrientation = 19;
// Control surfaces of some hosts cannot take more steps than this.
constexpr int32_t maximumSteps = 2048;

juce::AudioChannelSet channelSetOfLayout(int32_t layout)
{
    switch (layout)
    {
        case AAX_ChannelLayoutNone:
            return juce::AudioChannelSet::disabled();
        case AAX_ChannelLayoutMono:
            return juce::AudioChannelSet::mono();
        case AAX_ChannelLayoutStereo:
            return juce::AudioChannelSet::stereo();
        default:
            return {};
    }
}

int32_t safeNumberOfSteps(const juce::AudioProcessorParameter& parameter)
{
    return std::min(parameter.getNumSteps(), maximumSteps);
}
} // namespace

IACFUnknown* ProcessorComponent::create()
{
    AAX_IEffectParameters* made = new ProcessorComponent();
    return made;
}

ProcessorComponent::ProcessorComponent()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_AAX;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_AAX);
    processor.reset(createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    processor->setPlayHead(this);
    processor->addListener(this);
}

ProcessorComponent::~ProcessorComponent()
{
    // The processor's timers run on the plug-in's message thread: it goes
    // while that thread is held still.
    const juce::MessageManagerLock lock;
    processor->removeListener(this);
    processor->setPlayHead(nullptr);
    processor.reset();
    ownedBypass.reset();
}

int ProcessorComponent::getParameterIndex(const char* identifier) const
{
    if (identifier == nullptr)
        return -1;
    const auto found = indexOfIdentifier.find(identifier);
    return found != indexOfIdentifier.end() ? found->second : -1;
}

const char* ProcessorComponent::getIdentifierOfIndex(int index) const
{
    return juce::isPositiveAndBelow(index, static_cast<int>(identifiers.size()))
               ? identifiers[static_cast<size_t>(index)].c_str()
               : nullptr;
}

juce::AudioProcessorParameter* ProcessorComponent::findParameter(const char* identifier) const
{
    const int index = getParameterIndex(identifier);
    return index >= 0 ? parameters[static_cast<size_t>(index)] : nullptr;
}

// Initialisation ---------------------------------------------------------------------

AAX_ResultCode ProcessorComponent::EffectInit()
{
    float rate = 0.0f;
    Controller()->GetSampleRate(&rate);
    if (rate > 0.0f)
        sampleRate = rate;
    if (const AAX_ResultCode result = prepare(); result != AAX_SUCCESS)
        return result;
    addParameters();
    return AAX_SUCCESS;
}

void ProcessorComponent::addParameters()
{
    // The tables, the bypass and its packet are made in the first life and
    // outlive Uninitialize, so that what the editor and the plug-in's threads
    // read from them never changes; only the published parameters go.
    if (identifiers.empty())
    {
        for (auto* parameter : processor->getParameters())
        {
            const auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter);
            identifiers.push_back(withID != nullptr ? withID->getParameterID().toStdString()
                                                    : std::to_string(parameter->getParameterIndex()));
            parameters.push_back(parameter);
        }
        // The processor has no bypass parameter of its own: the host gets one here.
        ownedBypass = std::make_unique<juce::AudioParameterBool>(juce::ParameterID{masterBypassIdentifier, 1},
                                                                 "Master Bypass", false);
        identifiers.emplace_back(masterBypassIdentifier);
        parameters.push_back(ownedBypass.get());
        for (size_t index = 0; index < identifiers.size(); ++index)
            indexOfIdentifier.emplace(identifiers[index], static_cast<int>(index));

        mPacketDispatcher.RegisterPacket(
            masterBypassIdentifier, bypassField,
            AAX_CPacketHandler<AAX_CPacketDispatcher>(&mPacketDispatcher,
                                                      &AAX_CPacketDispatcher::GenerateSingleValuePacket));
    }
    else
    {
        // A later life starts with the bypass off, as its published parameter
        // does, and the host hears so with the next coefficients.
        ownedBypass->setValue(ownedBypass->getDefaultValue());
        mPacketDispatcher.SetDirty(masterBypassIdentifier);
    }

    for (size_t index = 0; index < parameters.size(); ++index)
    {
        const juce::AudioProcessorParameter& parameter = *parameters[index];
        const char* identifier = identifiers[index].c_str();

        auto* published = new AAX_CParameter<float>(
            identifier, AAX_CString(parameter.getName(31).toRawUTF8()), parameter.getDefaultValue(),
            AAX_CLinearTaperDelegate<float, 0>(0.0f, 1.0f), AAX_CNumberDisplayDelegate<float, 3, 0>(),
            parameter.isAutomatable());
        published->AddShortenedName(AAX_CString(parameter.getName(4).toRawUTF8()));
        published->SetNumberOfSteps(static_cast<uint32_t>(safeNumberOfSteps(parameter)));
        published->SetType(parameter.isDiscrete() ? 0 : 1);
        published->SetOrientation(parameter.isOrientationInverted() ? invertedOrientation : 0);
        // At the processor's value: in a later life the one the earlier life
        // left, which the host reads and the chunks carry. Without an
        // automation delegate yet, it is taken at once and nothing is sent.
        published->SetNormalizedValue(static_cast<double>(parameter.getValue()));
        mParameterManager.AddParameter(published);
    }
}

AAX_ResultCode ProcessorComponent::prepare()
{
    int32_t inputLayout = AAX_ChannelLayoutNone;
    int32_t outputLayout = AAX_ChannelLayoutNone;
    Controller()->GetInputChannelLayout(&inputLayout);
    Controller()->GetOutputChannelLayout(&outputLayout);
    bool audioSuite = false;
    Controller()->GetInstanceFlag(&audioSuite);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(channelSetOfLayout(inputLayout));
    layout.outputBuses.add(channelSetOfLayout(outputLayout));
    if (!processor->checkBusesLayoutSupported(layout))
    {
        if (prepared.exchange(false, std::memory_order_acq_rel))
            processor->releaseResources();
        return AAX_ERROR_UNIMPLEMENTED;
    }

    const bool layoutChanged = layout != processor->getBusesLayout();
    if (layoutChanged && !processor->setBusesLayout(layout))
        return AAX_ERROR_UNIMPLEMENTED;
    if (layoutChanged || !prepared)
    {
        if (prepared)
            processor->releaseResources();
        processor->setRateAndBufferSizeDetails(sampleRate, preparedBlockSize);
        processor->prepareToPlay(sampleRate, preparedBlockSize);
        midi.ensureSize(2048);
        midi.clear();
    }
    Controller()->SetSignalLatency(processor->getLatencySamples());
    prepared.store(true, std::memory_order_release);
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::Uninitialize()
{
    const HostCallScope scope(*this, HostCallScope::Mode::exclusive);
    // Refused from inside another call, as the base's is.
    if (!scope.Entered())
        return AAX_ERROR_UNIMPLEMENTED;
    // A block that found the processor prepared runs to its end before the
    // processor is released: the next one gives silence (see process()).
    const bool wasPrepared = prepared.exchange(false, std::memory_order_seq_cst);
    while (blocksInProcess.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    if (wasPrepared)
        processor->releaseResources();
    TearDown();
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::ResetFieldData(int32_t fieldIndex, void* data, uint32_t size) const
{
    if (data == nullptr)
        return AAX_SUCCESS;
    switch (fieldIndex)
    {
        case instanceField:
            if (size >= sizeof(InstanceInfo))
                new (data) InstanceInfo{const_cast<ProcessorComponent*>(this)};
            break;
        case preparedField:
        {
            if (const HostCallScope scope(*this); !scope.TornDown() && Controller() != nullptr)
                const_cast<ProcessorComponent*>(this)->prepare();
            const int32_t one = 1;
            for (uint32_t offset = 0; offset + sizeof one <= size; offset += sizeof one)
                std::memcpy(static_cast<char*>(data) + offset, &one, sizeof one);
            break;
        }
        case meterTapsField:
            std::memset(data, 0, size);
            break;
        default:
            break;
    }
    return AAX_SUCCESS;
}

// Parameters ------------------------------------------------------------------------

AAX_ResultCode ProcessorComponent::GetParameterNumberOfSteps(const char* identifier, int32_t* steps) const
{
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    if (const auto* parameter = findParameter(identifier))
        *steps = safeNumberOfSteps(*parameter);
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::GetParameterName(const char* identifier, AAX_IString* name) const
{
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    if (const auto* parameter = findParameter(identifier))
        *name = parameter->getName(31).toRawUTF8();
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::GetParameterNameOfLength(const char* identifier, AAX_IString* name,
                                                            int32_t maxLength) const
{
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    if (const auto* parameter = findParameter(identifier))
        *name = parameter->getName(maxLength).toRawUTF8();
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::GetParameterDefaultNormalizedValue(const char* identifier,
                                                                      double* value) const
{
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    const auto* parameter = findParameter(identifier);
    *value = parameter != nullptr ? static_cast<double>(parameter->getDefaultValue()) : 0.0;
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::GetParameterValueFromString(const char* identifier, double* value,
                                                               const AAX_IString& text) const
{
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    if (const auto* parameter = findParameter(identifier))
    {
        // The framework reads "nan" as a number; the host gets no such value.
        const float read = parameter->getValueForText(juce::String::fromUTF8(text.Text()));
        if (std::isnan(read))
            return AAX_ERROR_INVALID_STRING_CONVERSION;
        *value = static_cast<double>(read);
        return AAX_SUCCESS;
    }
    return AAX_CEffectParameters::GetParameterValueFromString(identifier, value, text);
}

AAX_ResultCode ProcessorComponent::GetParameterStringFromValue(const char* identifier, double value,
                                                               AAX_IString* text, int32_t maxLength) const
{
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    if (const auto* parameter = findParameter(identifier))
    {
        // A value that is no number has no text (a choice's would come from
        // turning it into an index); others are taken within 0..1.
        if (std::isnan(value))
            return AAX_ERROR_INVALID_STRING_CONVERSION;
        *text = parameter->getText(static_cast<float>(std::clamp(value, 0.0, 1.0)), maxLength).toRawUTF8();
    }
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::GetParameterNormalizedValue(const char* identifier, double* value) const
{
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    const auto* parameter = findParameter(identifier);
    *value = parameter != nullptr ? static_cast<double>(parameter->getValue()) : 0.0;
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::SetParameterNormalizedValue(const char* identifier, double value)
{
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    // A value that is no number changes nothing, here or in the host.
    if (std::isnan(value))
        return AAX_SUCCESS;
    const double limited = std::clamp(value, 0.0, 1.0);
    if (AAX_IParameter* published = mParameterManager.GetParameterByID(identifier))
        published->SetValueWithFloat(static_cast<float>(limited));
    setProcessorParameter(identifier, limited);
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::SetParameterNormalizedRelative(const char* identifier, double delta)
{
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    if (std::isnan(delta))
        return AAX_SUCCESS;
    if (const auto* parameter = findParameter(identifier))
    {
        const float value = juce::jlimit(0.0f, 1.0f, parameter->getValue() + static_cast<float>(delta));
        setProcessorParameter(identifier, value);
        if (AAX_IParameter* published = mParameterManager.GetParameterByID(identifier))
            published->SetValueWithFloat(value);
    }
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::UpdateParameterNormalizedValue(const char* identifier, double value,
                                                                  int32_t source)
{
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    const AAX_ResultCode result =
        AAX_CEffectParameters::UpdateParameterNormalizedValue(identifier, value, source);
    setProcessorParameter(identifier, value);
    return result;
}

void ProcessorComponent::setProcessorParameter(const char* identifier, double value)
{
    auto* parameter = findParameter(identifier);
    // The processor takes a normalised value within 0..1, as the published
    // parameter holds it; one that is no number leaves it as it is.
    if (parameter == nullptr || std::isnan(value))
        return;
    const auto newValue = static_cast<float>(std::clamp(value, 0.0, 1.0));
    if (newValue == parameter->getValue())
        return;
    parameter->setValue(newValue);
    inHostConfirmation = true;
    parameter->sendValueChangedMessageToListeners(newValue);
    inHostConfirmation = false;
}

// The processor's own changes reach the host as host calls do, so that
// Uninitialize cannot take the host's wrappers away meanwhile. They come with
// the framework's parameter lock held, which a host call takes in turn when it
// hands a value to the processor: they never wait for the host-call lock, and
// one that comes while Initialize or Uninitialize runs on another thread, or
// while the instance has no wrappers (not yet or no longer initialised), is
// not passed on (Initialize reports the latency itself).
bool ProcessorComponent::canTellHost(const HostCallScope& scope) const
{
    return scope.Entered() && !scope.TornDown() && Controller() != nullptr;
}

void ProcessorComponent::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value)
{
    if (inHostConfirmation)
        return;
    const HostCallScope scope(*this, HostCallScope::Mode::sharedWithoutWaiting);
    if (const char* identifier = getIdentifierOfIndex(index); identifier != nullptr && canTellHost(scope))
        SetParameterNormalizedValue(identifier, static_cast<double>(value));
}

void ProcessorComponent::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    const HostCallScope scope(*this, HostCallScope::Mode::sharedWithoutWaiting);
    if (const char* identifier = getIdentifierOfIndex(index); identifier != nullptr && canTellHost(scope))
        TouchParameter(identifier);
}

void ProcessorComponent::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    const HostCallScope scope(*this, HostCallScope::Mode::sharedWithoutWaiting);
    if (const char* identifier = getIdentifierOfIndex(index); identifier != nullptr && canTellHost(scope))
        ReleaseParameter(identifier);
}

void ProcessorComponent::audioProcessorChanged(juce::AudioProcessor* changed, const ChangeDetails& details)
{
    const HostCallScope scope(*this, HostCallScope::Mode::sharedWithoutWaiting);
    // Counted apart from the base's count of confirmed values: this runs on the
    // plug-in's message thread while the host may be confirming values.
    ++processorChanges;
    if (details.latencyChanged && canTellHost(scope))
        Controller()->SetSignalLatency(changed->getLatencySamples());
    if (details.nonParameterStateChanged)
        ++processorChanges;
}

AAX_ResultCode ProcessorComponent::GetNumberOfChanges(int32_t* changes) const
{
    const AAX_ResultCode result = AAX_CEffectParameters::GetNumberOfChanges(changes);
    *changes += processorChanges.load();
    return result;
}

// Chunks ------------------------------------------------------------------------------

AAX_ResultCode ProcessorComponent::GetNumberOfChunks(int32_t* count) const
{
    int32_t own = 0;
    AAX_CEffectParameters::GetNumberOfChunks(&own);
    // The state chunk is the last one.
    *count = own + 1;
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::GetChunkIDFromIndex(int32_t index, uint32_t* type) const
{
    int32_t count = 0;
    GetNumberOfChunks(&count);
    if (index != count - 1)
        return AAX_CEffectParameters::GetChunkIDFromIndex(index, type);
    *type = stateChunkType;
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::GetChunkSize(uint32_t type, uint32_t* size) const
{
    if (type != stateChunkType)
        return AAX_CEffectParameters::GetChunkSize(type, size);
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    PendingState& pending = pendingState.get();
    pending.data.reset();
    processor->getStateInformation(pending.data);
    pending.valid = true;
    *size = static_cast<uint32_t>(pending.data.getSize());
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::GetChunk(uint32_t type, AAX_ChunkRecord* chunk) const
{
    if (type != stateChunkType)
        return AAX_CEffectParameters::GetChunk(type, chunk);
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;
    PendingState& pending = pendingState.get();
    // Without a size question on this thread first there is nothing to hand over.
    if (!pending.valid)
        return 20700;
    chunk->size = static_cast<int32_t>(pending.data.getSize());
    pending.data.copyTo(AAX_ChunkData(chunk), 0, pending.data.getSize());
    pending.valid = false;
    return AAX_SUCCESS;
}

AAX_ResultCode ProcessorComponent::SetChunk(uint32_t type, const AAX_ChunkRecord* chunk)
{
    if (type != stateChunkType)
        return AAX_CEffectParameters::SetChunk(type, chunk);
    const HostCallScope scope(*this);
    if (scope.TornDown())
        return AAX_ERROR_NOT_INITIALIZED;

    // A size that cannot be a block's is refused before anything is read.
    if (chunk->size > 0)
        processor->setStateInformation(AAX_ChunkData(chunk), chunk->size);

    // The host learns every restored value (the bypass is the host's own).
    for (size_t index = 0; index + 1 < parameters.size(); ++index)
        SetParameterNormalizedValue(identifiers[index].c_str(), parameters[index]->getValue());
    return AAX_SUCCESS;
}

// Processing -------------------------------------------------------------------------

AAX_NativeProcessProc ProcessorComponent::processProcedure(int numOutputChannels)
{
    // The layouts this client describes are mono and stereo.
    jassert(numOutputChannels == 1 || numOutputChannels == 2);
    return numOutputChannels == 1 ? &processContexts<1> : &processContexts<2>;
}

template <int numOutputChannels>
void ProcessorComponent::processContexts(void* const instancesBegin[], const void* instancesEnd)
{
    for (auto* const* context = instancesBegin; context < instancesEnd; ++context)
    {
        const auto& fields = *static_cast<const ProcessContext*>(*context);
        fields.instance->component->process(fields.inputChannels, fields.outputChannels, numOutputChannels,
                                            *fields.bufferSize, *fields.bypass != 0, fields.midiInput);
    }
}

void ProcessorComponent::process(const float* const* inputs, float* const* outputs, int numOutputChannels,
                                 int numSamples, bool bypassed, const AAX_MidiStream* midiInput)
{
    if (numSamples <= 0)
        return;
    // Counted while it runs, so that Uninitialize can wait for it without the
    // block ever waiting: either this block finds the flag cleared, or
    // Uninitialize finds the block counted (both sequentially consistent).
    blocksInProcess.fetch_add(1, std::memory_order_seq_cst);
    // A host that processes before Initialize, after Uninitialize (or after a
    // layout the processor refused) gets silence: the processor is not ready
    // to run.
    if (!prepared.load(std::memory_order_seq_cst))
    {
        for (int channel = 0; channel < numOutputChannels; ++channel)
            std::memset(outputs[channel], 0, sizeof(float) * static_cast<size_t>(numSamples));
        blocksInProcess.fetch_sub(1, std::memory_order_release);
        return;
    }
    processPrepared(inputs, outputs, numSamples, midiInput, bypassed);
    blocksInProcess.fetch_sub(1, std::memory_order_release);
}

void ProcessorComponent::processPrepared(const float* const* inputs, float* const* outputs, int numSamples,
                                         const AAX_MidiStream* midiInput, bool bypassed)
{
    const int numIns = processor->getTotalNumInputChannels();
    const int numOuts = processor->getTotalNumOutputChannels();
    const int numChannels = std::min(std::max(numIns, numOuts), static_cast<int>(channels.size()));
    if (numChannels == 0)
        return;

    for (int channel = 0; channel < numOuts && channel < numChannels; ++channel)
    {
        channels[static_cast<size_t>(channel)] = outputs[channel];
        if (channel < numIns)
        {
            if (outputs[channel] != inputs[channel])
                std::memcpy(outputs[channel], inputs[channel],
                            sizeof(float) * static_cast<size_t>(numSamples));
        }
        else
            std::memset(outputs[channel], 0, sizeof(float) * static_cast<size_t>(numSamples));
    }

    midi.clear();
    if (midiInput != nullptr && midiInput->packets != nullptr)
        for (uint32_t i = 0; i < midiInput->count; ++i)
        {
            const AAX_MidiPacket& packet = midiInput->packets[i];
            // A packet holds at most four bytes; a longer claim is not read.
            if (packet.length == 0 || packet.length > sizeof packet.data)
                continue;
            midi.addEvent(
                packet.data, static_cast<int>(packet.length),
                std::min(static_cast<int>(std::min<uint32_t>(packet.timestamp, 0x7FFFFFFF)), numSamples - 1));
        }

    juce::AudioBuffer<float> buffer(channels.data(), numChannels, numSamples);
    if (processor->isSuspended())
        buffer.clear();
    else if (bypassed && processor->getBypassParameter() == nullptr)
        processor->processBlockBypassed(buffer, midi);
    else
        processor->processBlock(buffer, midi);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ProcessorComponent::getPosition() const
{
    const AAX_VTransport* transport = Transport();
    if (transport == nullptr)
        return {};
    auto& host = const_cast<AAX_VTransport&>(*transport);

    PositionInfo info;
    if (double bpm = 0.0; host.GetTempo(&bpm) == AAX_SUCCESS)
        info.setBpm(bpm);
    int32_t numerator = 4, denominator = 4;
    const bool hasMeter = host.GetMeter(&numerator, &denominator) == AAX_SUCCESS;
    if (hasMeter)
        info.setTimeSignature(TimeSignature{numerator, denominator});
    bool playing = false;
    info.setIsPlaying(host.IsPlaying(&playing) == AAX_SUCCESS && playing);

    int64_t samples = 0;
    const bool hasSamples = (!info.getIsPlaying() && host.GetStoppedPosition(&samples) == AAX_SUCCESS) ||
                            host.GetSamplePosition(&samples) == AAX_SUCCESS;
    if (hasSamples)
    {
        info.setTimeInSamples(samples);
        info.setTimeInSeconds(static_cast<double>(samples) / sampleRate);
    }

    int64_t ticks = 0;
    constexpr double ticksPerQuarterNote = 960000.0;
    const bool hasTicks =
        (info.getIsPlaying() && host.GetTickPositionOfSample(&ticks, samples) == AAX_SUCCESS) ||
        host.GetTickPosition(&ticks) == AAX_SUCCESS;
    if (hasTicks)
        info.setPpqPosition(static_cast<double>(ticks) / ticksPerQuarterNote);

    bool looping = false;
    int64_t loopStart = 0, loopEnd = 0;
    if (host.GetLoop(&looping, &loopStart, &loopEnd) == AAX_SUCCESS)
    {
        info.setIsLooping(looping);
        info.setLoopPoints(LoopPoints{static_cast<double>(loopStart) / ticksPerQuarterNote,
                                      static_cast<double>(loopEnd) / ticksPerQuarterNote});
    }

    int32_t frameRateCode = 0;
    int64_t origin = 0;
    if (host.GetTimecodeV3(&frameRateCode, &origin) == AAX_SUCCESS ||
        host.GetTimecode(&frameRateCode, &origin) == AAX_SUCCESS)
    {
        info.setFrameRate(frameRateOf(frameRateCode));
        const double effectiveRate = info.getFrameRate() ? info.getFrameRate()->getEffectiveRate() : 0.0;
        info.setEditOriginTime(static_cast<double>(origin) / (effectiveRate != 0.0 ? effectiveRate : 1.0));
    }

    int32_t bar = 0, beat = 0;
    int64_t beatTicks = 0;
    if (hasSamples && host.GetBarAndBeat(&bar, &beat, &beatTicks, samples) == AAX_SUCCESS)
    {
        info.setBarCount(bar);
        if (hasMeter && hasTicks && denominator != 0)
        {
            const int64_t sinceBar = ((beat - 1) * 4 * 960000LL) / denominator + beatTicks;
            if (sinceBar <= ticks)
                info.setPpqPositionOfLastBarStart(static_cast<double>(ticks - sinceBar) /
                                                  ticksPerQuarterNote);
        }
    }
    return info;
}
} // namespace grelvane::aax
