#include "processor/KSGrelvaneAudioProcessor.h"

#include "editor/KSGrelvaneAudioProcessorEditor.h"
#include "processor/ParameterIDs.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginState.h"
#include "processor/ResourceFolder.h"

#include <algorithm>
#include <cmath>

// Passes latency changes on to the host from the message thread: the change
// itself may happen on the audio thread, where neither telling the host nor
// posting a message is safe (both lock), so the timer collects it instead.
class KSGrelvaneAudioProcessor::LatencyReporter final : private juce::Timer
{
public:
    explicit LatencyReporter(KSGrelvaneAudioProcessor& owner)
        : processor(owner)
    {
        startTimer(20);
    }
    ~LatencyReporter() override { stopTimer(); }

private:
    void timerCallback() override { processor.passOnPendingLatency(); }

    KSGrelvaneAudioProcessor& processor;
};

// A host may send a parameter a normalised value that is no number (a NaN).
// The parameter objects take it as it comes, so this sets the parameter back
// to the last value it was given, which gives it exactly the value it had. It
// listens to every parameter and, registered after the parameter tree, hears
// of a change before the tree does (the framework calls a parameter's
// listeners from the last added to the first): the tree, the engine and the
// saved state never see the NaN.
class KSGrelvaneAudioProcessor::NonFiniteValueGuard final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit NonFiniteValueGuard(const juce::Array<juce::AudioProcessorParameter*>& parametersToGuard)
        : parameters(parametersToGuard)
        , lastValues(static_cast<std::size_t>(parameters.size()))
    {
        for (int i = 0; i < parameters.size(); ++i)
        {
            lastValues[static_cast<std::size_t>(i)].store(parameters[i]->getValue());
            parameters[i]->addListener(this);
        }
    }

    ~NonFiniteValueGuard() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener(this);
    }

private:
    void parameterValueChanged(int index, float newValue) override
    {
        if (!juce::isPositiveAndBelow(index, parameters.size()))
            return;

        auto& last = lastValues[static_cast<std::size_t>(index)];
        if (std::isfinite(newValue))
            last.store(newValue);
        else
            parameters[index]->setValueNotifyingHost(last.load());
    }

    void parameterGestureChanged(int, bool) override {}

    const juce::Array<juce::AudioProcessorParameter*> parameters;
    // The normalised value each parameter was last given, by parameter index.
    std::vector<std::atomic<float>> lastValues;
};

KSGrelvaneAudioProcessor::KSGrelvaneAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    , parameters(*this, nullptr, "PARAMETERS", grelvane::createParameterLayout())
{
    using namespace grelvane;

    // Runs on the thread that changed "oversample"; only the notice is stored here.
    engine.onLatencyChanged = [this] { latencyChangePending.store(true); };

    for (int m = 0; m < 6; ++m)
    {
        routes.push_back({moduleDriveID(m), Target::drive, m});
        routes.push_back({moduleMixID(m), Target::mix, m});
        routes.push_back({moduleOutID(m), Target::output, m});
        routes.push_back({moduleLoID(m), Target::band, m});
        routes.push_back({moduleHiID(m), Target::band, m});
        routes.push_back({moduleVarID(m), Target::model, m});

        moduleValues[static_cast<std::size_t>(m)] = {parameters.getRawParameterValue(moduleDriveID(m)),
                                                     parameters.getRawParameterValue(moduleMixID(m)),
                                                     parameters.getRawParameterValue(moduleOutID(m)),
                                                     parameters.getRawParameterValue(moduleLoID(m)),
                                                     parameters.getRawParameterValue(moduleHiID(m)),
                                                     parameters.getRawParameterValue(moduleVarID(m))};
    }

    routes.push_back({lowCutID, Target::lowCut, 0});
    routes.push_back({highCutID, Target::highCut, 0});
    routes.push_back({toneID, Target::tone, 0});
    routes.push_back({focusID, Target::focus, 0});
    routes.push_back({oversampleID, Target::oversample, 0});

    lowCutValue = parameters.getRawParameterValue(lowCutID);
    highCutValue = parameters.getRawParameterValue(highCutID);
    toneValue = parameters.getRawParameterValue(toneID);
    focusValue = parameters.getRawParameterValue(focusID);
    oversampleValue = parameters.getRawParameterValue(oversampleID);

    for (const auto& r : routes)
        parameters.addParameterListener(r.parameterID, this);

    nonFiniteValueGuard = std::make_unique<NonFiniteValueGuard>(getParameters());
    latencyReporter = std::make_unique<LatencyReporter>(*this);
}

KSGrelvaneAudioProcessor::~KSGrelvaneAudioProcessor()
{
    latencyReporter.reset();
    nonFiniteValueGuard.reset();

    for (const auto& r : routes)
        parameters.removeParameterListener(r.parameterID, this);
}

const juce::String KSGrelvaneAudioProcessor::getName() const
{
    return "Grelvane";
}

void KSGrelvaneAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate.store(sampleRate, std::memory_order_relaxed);
    engine.prepare(sampleRate, maximumExpectedSamplesPerBlock, getTotalNumInputChannels());

    // Set before the values are handed over, so that a change made meanwhile on
    // another thread is routed like any other instead of being dropped.
    // Release: a thread that sees the flag set also sees the prepared engine.
    prepared.store(true, std::memory_order_release);
    pushAllParameters();

    // The latency reported here supersedes any change still waiting for the timer.
    latencyChangePending.store(false);
    setLatencySamples(engine.getLatencySamples());
}

void KSGrelvaneAudioProcessor::releaseResources()
{
    prepared.store(false, std::memory_order_release);
}

void KSGrelvaneAudioProcessor::reset()
{
    engine.reset();
}

void KSGrelvaneAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    midiLearn.processMidi(midiMessages);
    processAudio(buffer);
}

void KSGrelvaneAudioProcessor::processAudio(juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = std::min(buffer.getNumChannels(), 2);

    for (int ch = 0; ch < numChannels; ++ch)
        meters.inputRms[static_cast<std::size_t>(ch)].store(buffer.getRMSLevel(ch, 0, numSamples));

    engine.process(buffer);

    float peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        meters.outputRms[static_cast<std::size_t>(ch)].store(buffer.getRMSLevel(ch, 0, numSamples));
        peak = std::max(peak, buffer.getMagnitude(ch, 0, numSamples));
    }

    meters.clipFlag.store(peak >= 0.999f);
    meters.peakHold.store(juce::jlimit(0.0f, 1.0f, std::max(peak, 0.85f * meters.peakHold.load())));

    if (buffer.getNumChannels() >= 1 && numSamples >= 1)
    {
        const float* first = buffer.getReadPointer(0);
        const float* second = buffer.getNumChannels() > 1 ? buffer.getReadPointer(1) : first;

        for (int i = 0; i < numSamples; ++i)
            analyser.pushNextSampleIntoFifo((second[i] + first[i]) * 0.5f);
    }
}

double KSGrelvaneAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool KSGrelvaneAudioProcessor::acceptsMidi() const
{
    return false;
}

bool KSGrelvaneAudioProcessor::producesMidi() const
{
    return false;
}

bool KSGrelvaneAudioProcessor::isMidiEffect() const
{
    return false;
}

ImageSet& KSGrelvaneAudioProcessor::getImageSet()
{
    if (!images.loaded)
        images.loadFromFolder(grelvane::findResourceFolder());
    return images;
}

juce::AudioProcessorEditor* KSGrelvaneAudioProcessor::createEditor()
{
    return new KSGrelvaneAudioProcessorEditor(*this, parameters);
}

bool KSGrelvaneAudioProcessor::hasEditor() const
{
    return true;
}

int KSGrelvaneAudioProcessor::getNumPrograms()
{
    return 1;
}

int KSGrelvaneAudioProcessor::getCurrentProgram()
{
    return 0;
}

void KSGrelvaneAudioProcessor::setCurrentProgram(int) {}

const juce::String KSGrelvaneAudioProcessor::getProgramName(int index)
{
    // Hosts list programs by name, and the format wants every program named:
    // the one program is the default state, as the preset manager calls it.
    return index == 0 ? juce::String("Default") : juce::String();
}

void KSGrelvaneAudioProcessor::changeProgramName(int, const juce::String&) {}

void KSGrelvaneAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // The MIDI learn manager rewrites its child of the tree on the message
    // thread, while a host may save from another one.
    juce::ValueTree state;
    {
        const juce::ScopedLock lock(midiLearn.getStateLock());
        state = parameters.copyState();
    }
    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void KSGrelvaneAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = grelvane::readStateBlob(data, sizeInBytes);

    // The tree is read from here on: a preset file loaded on the message
    // thread replaces it under the same lock.
    const juce::ScopedLock lock(midiLearn.getStateLock());
    const auto state = grelvane::parameterStateFromXml(xml.get(), parameters);
    if (!state.isValid())
        return;

    parameters.replaceState(state);
    pushAllParameters();
    midiLearn.readFromState();
}

bool KSGrelvaneAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void KSGrelvaneAudioProcessor::parameterChanged(const juce::String& parameterID, float newValue)
{
    // Acquire: pairs with prepareToPlay's release, so the engine seen here is prepared.
    if (!prepared.load(std::memory_order_acquire) || !std::isfinite(newValue))
        return;

    for (const auto& r : routes)
    {
        if (r.parameterID == parameterID)
        {
            route(r.target, r.module, newValue);
            return;
        }
    }
}

void KSGrelvaneAudioProcessor::pushAllParameters()
{
    route(Target::lowCut, 0, lowCutValue->load());
    route(Target::highCut, 0, highCutValue->load());
    route(Target::tone, 0, toneValue->load());
    route(Target::focus, 0, focusValue->load());
    route(Target::oversample, 0, oversampleValue->load());

    for (int m = 0; m < 6; ++m)
    {
        const auto& values = moduleValues[static_cast<std::size_t>(m)];
        route(Target::drive, m, values.drive->load());
        route(Target::mix, m, values.mix->load());
        route(Target::output, m, values.output->load());
        route(Target::band, m, 0.0f);
        route(Target::model, m, values.model->load());
    }
}

void KSGrelvaneAudioProcessor::route(Target target, int module, float value)
{
    switch (target)
    {
        case Target::lowCut:
            engine.setLowCut(value);
            break;
        case Target::highCut:
            engine.setHighCut(value);
            break;
        case Target::tone:
            engine.setTone(value);
            break;
        case Target::focus:
            engine.setFocus(value);
            break;
        case Target::oversample:
            engine.setOversampling(juce::roundToInt(value));
            break;
        case Target::drive:
            engine.setModuleDrive(module, value);
            break;
        case Target::mix:
            engine.setModuleMix(module, juce::jlimit(0.0f, 1.0f, value * 0.01f));
            break;
        case Target::output:
            engine.setModuleOutput(module, value);
            break;
        case Target::model:
            engine.setModuleModel(module, juce::roundToInt(value));
            break;
        case Target::band:
        {
            // Both edges come from the tree, whichever of them changed.
            const auto& values = moduleValues[static_cast<std::size_t>(module)];
            engine.setModuleBand(module, values.low->load(), values.high->load());
            break;
        }
    }
}

void KSGrelvaneAudioProcessor::passOnPendingLatency()
{
    // The engine's latency as it is now: of two changes made at once on
    // different threads, the notice of the earlier one may arrive last.
    if (latencyChangePending.exchange(false))
        setLatencySamples(engine.getLatencySamples());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KSGrelvaneAudioProcessor();
}
