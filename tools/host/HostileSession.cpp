/*
 * Drives a prepared plug-in through the format's own audio-processor interface on a thread of its
 * own, as a careless host would, while the calling thread keeps messages going and may change
 * parameters itself. Session's constructor, on the message thread, picks the parameters to change
 * and sizes every buffer and list, so the audio thread's processAll only fills and reuses them.
 * Each call chooses a block size, copies the next slice of the audio in, adds parameter points and
 * events, calls process, checks the output for non-finite samples and writes it back in place. The
 * audio thread raises finished and signals finishedEvent; run's loop sees that and joins it. Each
 * thread writes its own fields of the report, which is read only after the join.
 */
#include "tools/host/HostileSession.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wnon-virtual-dtor", "-Wshadow")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace grelvane::host
{
namespace
{
using namespace Steinberg;

// The format's interfaces have no virtual destructors; nothing here is
// destroyed through them.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wnon-virtual-dtor")

// The host's side of an interface it lends the plug-in for the length of one
// call: it lives in the session, so counting references has nothing to do.
template <typename Interface>
class Lent : public Interface
{
public:
    virtual ~Lent() = default;

    // Answers only for Interface itself and FUnknown, handing out this uncounted; any other id
    // gets null and kNoInterface.
    tresult PLUGIN_API queryInterface(const TUID wanted, void** object) override
    {
        if (FUnknownPrivate::iidEqual(wanted, Interface::iid.toTUID()) ||
            FUnknownPrivate::iidEqual(wanted, FUnknown::iid.toTUID()))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // A fixed count and no deletion: the object's lifetime is the session's, not the plug-in's.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// Fixed capacities: nothing here allocates while the audio thread runs.
class ParameterQueue final : public Lent<Vst::IParamValueQueue>
{
public:
    // Reuses a queue for another parameter; the old points stay in the arrays but fall outside
    // count.
    void reset(Vst::ParamID newId)
    {
        id = newId;
        count = 0;
    }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }

    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;
        sampleOffset = offsets[static_cast<std::size_t>(index)];
        value = values[static_cast<std::size_t>(index)];
        return kResultOk;
    }

    // Past 16 points a queue refuses with kResultFalse rather than growing; callers count only the
    // points it takes.
    tresult PLUGIN_API addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        if (count == static_cast<int32>(offsets.size()))
            return kResultFalse;
        index = count++;
        offsets[static_cast<std::size_t>(index)] = sampleOffset;
        values[static_cast<std::size_t>(index)] = value;
        return kResultOk;
    }

private:
    Vst::ParamID id = 0;
    int32 count = 0;
    std::array<int32, 16> offsets{};
    std::array<Vst::ParamValue, 16> values{};
};

// Up to 64 queues, one per parameter, kept across calls and reset when a slot is reused.
class ParameterChanges final : public Lent<Vst::IParameterChanges>
{
public:
    void clear() { count = 0; }

    int32 PLUGIN_API getParameterCount() override { return count; }

    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < count ? &queues[static_cast<std::size_t>(index)] : nullptr;
    }

    // A parameter that already has a queue gets the same one back, so repeated additions append to
    // it; when all 64 slots are taken it returns null with index left at count.
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
    {
        for (index = 0; index < count; ++index)
            if (queues[static_cast<std::size_t>(index)].getParameterId() == id)
                return &queues[static_cast<std::size_t>(index)];

        if (count == static_cast<int32>(queues.size()))
            return nullptr;
        index = count++;
        queues[static_cast<std::size_t>(index)].reset(id);
        return &queues[static_cast<std::size_t>(index)];
    }

private:
    int32 count = 0;
    std::array<ParameterQueue, 64> queues;
};

// Up to 64 events, copied by value in and out.
class EventList final : public Lent<Vst::IEventList>
{
public:
    void clear() { count = 0; }

    int32 PLUGIN_API getEventCount() override { return count; }

    tresult PLUGIN_API getEvent(int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;
        e = events[static_cast<std::size_t>(index)];
        return kResultOk;
    }

    tresult PLUGIN_API addEvent(Vst::Event& e) override
    {
        if (count == static_cast<int32>(events.size()))
            return kResultFalse;
        events[static_cast<std::size_t>(count++)] = e;
        return kResultOk;
    }

private:
    int32 count = 0;
    std::array<Vst::Event, 64> events{};
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

struct Target
{
    // The parameter as the framework sees it (for setValueNotifyingHost) and as the format sees it
    // (for queues inside process calls).
    juce::AudioProcessorParameter* parameter;
    Vst::ParamID id;
    int numSteps; // 0 for a continuous parameter
};

// The format's id is the framework's parameter id read as an integer; a parameter not hosted
// through the framework's wrapper gets 0.
Vst::ParamID idOf(const juce::AudioProcessorParameter& parameter)
{
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*>(&parameter);
    return hosted != nullptr ? static_cast<Vst::ParamID>(hosted->getParameterID().getLargeIntValue()) : 0;
}

// A value the parameter can take, at random.
double randomValue(const Target& target, juce::Random& random)
{
    // A stepped parameter with 2 to 63 steps gets one of its step positions: 4 steps give 0, 1/3,
    // 2/3 or 1. Any other count gets a uniform value in [0, 1).
    if (target.numSteps > 1 && target.numSteps < 64)
        return random.nextInt(target.numSteps) / static_cast<double>(target.numSteps - 1);
    return random.nextDouble();
}

// Everything the audio thread needs, made on the message thread beforehand.
class Session
{
public:
    // The audio thread's random stream comes from the seed and the message thread's from seed + 1,
    // so the two never share a generator and a seed repeats a session.
    Session(HostedPlugin& pluginToUse, juce::AudioBuffer<float>& audioToUse,
            const HostileOptions& optionsToUse, AllocationCounter* counterToUse)
        : plugin(pluginToUse)
        , audio(audioToUse)
        , options(optionsToUse)
        , counter(counterToUse)
        , random(static_cast<juce::int64>(options.seed))
    {
        for (auto* p : plugin.getInstance().getParameters())
        {
            const auto name = p->getName(1024);
            // Only the four listed controller parameters are kept; every other "MIDI CC" parameter
            // is left out of both lists.
            if (name.startsWith("MIDI CC "))
            {
                // The controllers a host sends: a few, on the first and last channels.
                for (const auto* controller : {"MIDI CC 0|7", "MIDI CC 0|74", "MIDI CC 2|21", "MIDI CC 15|1"})
                    if (name == controller)
                        controllers.push_back({p, idOf(*p), 0});
            }
            else if (name == "Oversample")
            {
                // Held apart from the targets so that it is switched at fixed rates rather than
                // picked at random.
                if (options.switchOversampling)
                    oversample = Target{p, idOf(*p), p->getNumSteps()};
            }
            else if (p->isAutomatable() && name != "Bypass")
            {
                targets.push_back({p, idOf(*p), p->getNumSteps()});
            }
        }

        // Long enough for every listed size and for the random sizes, whose largest is four times
        // the announced size, plus one spare sample: announced 256 gives 1025 samples.
        int longest = options.announcedBlockSize * 4;
        for (const int size : options.blockSizes)
            longest = std::max(longest, size);

        input.setSize(options.numChannels, longest + 1);
        output.setSize(options.numChannels, longest + 1);
        // The pointer arrays hold two entries, which is why runHostileSession requires one or two
        // channels.
        for (int ch = 0; ch < options.numChannels; ++ch)
        {
            inputChannels[static_cast<std::size_t>(ch)] = input.getWritePointer(ch);
            outputChannels[static_cast<std::size_t>(ch)] = output.getWritePointer(ch);
        }

        // Tempo is valid from the start and the transport stopped; kPlaying is toggled later in
        // processAll.
        context.state = Vst::ProcessContext::kTempoValid;
        context.sampleRate = options.sampleRate;
        context.tempo = 120.0;
    }

    HostileReport run()
    {
        // Without the processor interface the session ends at once, marked refused, and no audio
        // thread is started.
        if (auto* component = plugin.getComponent())
            processor = FUnknownPtr<Vst::IAudioProcessor>(component);
        if (processor == nullptr)
        {
            report.processRefused = true;
            return report;
        }

        // The thread captures this, so the session must stay alive until the join below.
        std::thread audioThread([this] { processAll(); });
        juce::Random messageRandom(static_cast<juce::int64>(options.seed) + 1);

        while (!finished.load(std::memory_order_acquire))
        {
            dispatchPendingMessages();
            if (options.changesFromMessageThread && !targets.empty())
            {
                // With the oversampling switch present, every tenth change switches it, the first
                // change included.
                const bool switchFactor = oversample.has_value() && report.messageThreadChanges % 10 == 0;
                const auto& target = switchFactor ? *oversample
                                                  : targets[static_cast<std::size_t>(messageRandom.nextInt(
                                                        static_cast<int>(targets.size())))];
                target.parameter->setValueNotifyingHost(
                    static_cast<float>(randomValue(target, messageRandom)));
                ++report.messageThreadChanges;
            }
            // Sleeps about a millisecond between changes, returning early once the audio thread
            // signals.
            finishedEvent.wait(1);
        }

        audioThread.join();
        // Handles what the last process calls posted, such as latency notifications, before the
        // report is returned.
        dispatchPendingMessages();
        return report;
    }

private:
    int nextBlockSize()
    {
        // Listed sizes are used in turn by call number: {64, 512} gives 64, 512, 64, and so on.
        if (!options.blockSizes.empty())
            return options
                .blockSizes[static_cast<std::size_t>(report.processCalls) % options.blockSizes.size()];

        // Mostly what was announced or less, now and then empty, often longer.
        switch (random.nextInt(8))
        {
            // One draw in eight gives an empty block.
            case 0:
                return 0;
            // Two in eight run past the announced size: with 256, from 257 to 1024.
            case 1:
            case 2:
                return options.announcedBlockSize + 1 + random.nextInt(3 * options.announcedBlockSize);
            // The other five give 1 to the announced size.
            default:
                return 1 + random.nextInt(options.announcedBlockSize);
        }
    }

    // Adds points for one parameter at non-decreasing offsets.
    void addPoints(const Target& target, int numSamples, int numPoints)
    {
        int32 index = 0;
        auto* queue = inputChanges.addParameterData(target.id, index);
        if (queue == nullptr)
            return;

        // Points in the order of their places in the block.
        int offset = 0;
        for (int i = 0; i < numPoints; ++i)
        {
            // Each step moves forward by less than half of what is left, so points never pass the
            // block's end: in a 100-sample block a first point at 30 lets the next land from 30 to
            // 64. Equal offsets are possible, and in an empty block every point sits at 0.
            offset += numSamples > offset ? random.nextInt(std::max(1, (numSamples - offset) / 2)) : 0;
            if (queue->addPoint(offset, randomValue(target, random), index) == kResultOk)
                ++report.parameterPoints;
        }
    }

    void addMidi(int numSamples)
    {
        // Two changes per call on randomly chosen controllers, possibly the same one twice, each a
        // 7-bit value from 0 to 127 mapped onto 0 to 1.
        for (int i = 0; i < 2 && !controllers.empty(); ++i)
        {
            const auto& controller =
                controllers[static_cast<std::size_t>(random.nextInt(static_cast<int>(controllers.size())))];
            int32 index = 0;
            if (auto* queue = inputChanges.addParameterData(controller.id, index))
                if (queue->addPoint(numSamples > 0 ? random.nextInt(numSamples) : 0,
                                    random.nextInt(128) / 127.0, index) == kResultOk)
                    ++report.midiEvents;
        }

        // A note on and its note off: the plug-in has no use for them, but they
        // arrive all the same.
        for (const auto type : {Vst::Event::kNoteOnEvent, Vst::Event::kNoteOffEvent})
        {
            Vst::Event e{};
            e.sampleOffset = numSamples > 0 ? random.nextInt(numSamples) : 0;
            e.type = static_cast<uint16>(type);
            e.noteOn.channel = static_cast<int16>(random.nextInt(16));
            e.noteOn.pitch = static_cast<int16>(random.nextInt(128));
            e.noteOn.velocity = 0.5f;
            e.noteOn.noteId = -1;
            if (events.addEvent(e) == kResultOk)
                ++report.midiEvents;
        }
    }

    // Only the plug-in's call is bracketed by enter and leave. The first bracketed call fixes
    // allocationsInFirstCall; later ones report the cumulative count minus that: 12 in the first
    // call and 15 in total give 3.
    void callPlugin(auto&& call)
    {
        if (counter != nullptr)
            counter->enter();
        call();
        if (counter != nullptr)
        {
            counter->leave();
            if (!report.allocationsInFirstCall)
                report.allocationsInFirstCall = counter->count();
            report.allocationsLater = counter->count() - *report.allocationsInFirstCall;
        }
    }

    void processAll()
    {
        int position = 0;
        int idleCalls = 0;

        // Ends when the audio is used up, or after 64 empty calls in a row, since empty sizes can
        // repeat without moving position.
        while (position < audio.getNumSamples() && idleCalls < 64)
        {
            const int call = report.processCalls;
            const int numSamples = std::min(nextBlockSize(), audio.getNumSamples() - position);
            idleCalls = numSamples == 0 ? idleCalls + 1 : 0;

            // Never before call 0, so the first bracketed call is always a process call.
            if (options.processingOffOnEvery > 0 && call > 0 && call % options.processingOffOnEvery == 0)
            {
                callPlugin(
                    [this]
                    {
                        processor->setProcessing(false);
                        processor->setProcessing(true);
                    });
                ++report.processingRestarts;
            }

            // Extra plug-in channels repeat the audio's last channel, so mono audio feeds both
            // channels of a stereo plug-in.
            for (int ch = 0; ch < options.numChannels; ++ch)
                input.copyFrom(ch, 0, audio, std::min(ch, audio.getNumChannels() - 1), position, numSamples);
            // The bad sample goes in the middle of the first channel: a 100-sample block gets it
            // at index 50.
            if (call == options.badSampleAtCall && numSamples > 0)
                input.setSample(0, numSamples / 2, options.badSample);

            // Lists start empty for every call; what the plug-in writes to outputChanges is not
            // read.
            inputChanges.clear();
            outputChanges.clear();
            events.clear();
            if (options.automate && !targets.empty())
            {
                for (int i = 0; i < 3; ++i)
                    addPoints(
                        targets[static_cast<std::size_t>(random.nextInt(static_cast<int>(targets.size())))],
                        numSamples, 1 + random.nextInt(3));
                if (oversample && call % 50 == 49)
                    addPoints(*oversample, numSamples, 1);
            }
            if (options.midi)
                addMidi(numSamples);

            // Every other call in place, as some hosts do.
            const bool inPlace = call % 2 == 1;
            // On odd calls the output buffers are filled with the input first and handed over as
            // the input bus too, so the plug-in reads and writes the same memory.
            if (inPlace)
                for (int ch = 0; ch < options.numChannels; ++ch)
                    output.copyFrom(ch, 0, input, ch, 0, numSamples);
            auto** inputs = inPlace ? outputChannels.data() : inputChannels.data();

            Vst::AudioBusBuffers inputBus;
            inputBus.numChannels = options.numChannels;
            inputBus.channelBuffers32 = inputs;
            Vst::AudioBusBuffers outputBus;
            outputBus.numChannels = options.numChannels;
            outputBus.channelBuffers32 = outputChannels.data();

            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = numSamples;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inputBus;
            data.outputs = &outputBus;
            data.inputParameterChanges = &inputChanges;
            data.outputParameterChanges = &outputChanges;
            data.inputEvents = &events;
            data.processContext = &context;

            tresult result = kResultOk;
            callPlugin([&] { result = processor->process(data); });
            // One refused call marks the whole session.
            report.processRefused = report.processRefused || result != kResultOk;

            bool finite = true;
            // Only the block's own samples are checked, not the spare tail of the buffers.
            for (int ch = 0; ch < options.numChannels; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    finite = finite && std::isfinite(output.getSample(ch, i));
            if (!finite)
            {
                ++report.callsWithNonFiniteOutput;
                if (options.badSampleAtCall >= 0 && call > options.badSampleAtCall)
                    ++report.nonFiniteCallsAfterBadSample;
            }

            // Written back in place; audio channels beyond the plug-in's take its last output
            // channel.
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                audio.copyFrom(ch, position, output, std::min(ch, options.numChannels - 1), 0, numSamples);

            // The transport starts and stops now and then: a controller takes
            // the host's changes only while it is stopped.
            if (call % 100 == 99)
                context.state ^= Vst::ProcessContext::kPlaying;

            position += numSamples;
            // Both clocks advance by the samples just processed, so the next block's context
            // follows on from this one.
            context.projectTimeSamples += numSamples;
            context.continousTimeSamples += numSamples;
            ++report.processCalls;
            report.longestCall = std::max(report.longestCall, numSamples);
            if (numSamples > options.announcedBlockSize)
                ++report.callsLongerThanAnnounced;
        }

        // The release store pairs with run's acquire load so the report written here is visible
        // after the loop; the signal cuts its wait short.
        finished.store(true, std::memory_order_release);
        finishedEvent.signal();
    }

    HostedPlugin& plugin;
    juce::AudioBuffer<float>& audio;
    const HostileOptions& options;
    AllocationCounter* counter;

    IPtr<Vst::IAudioProcessor> processor;
    std::vector<Target> targets, controllers;
    std::optional<Target> oversample;
    juce::AudioBuffer<float> input, output;
    std::array<float*, 2> inputChannels{}, outputChannels{};
    ParameterChanges inputChanges, outputChanges;
    EventList events;
    Vst::ProcessContext context{};
    juce::Random random;

    HostileReport report;
    std::atomic<bool> finished{false};
    juce::WaitableEvent finishedEvent;
};
} // namespace

HostileReport runHostileSession(HostedPlugin& plugin, juce::AudioBuffer<float>& audio,
                                const HostileOptions& options, AllocationCounter* counter)
{
    jassert(options.numChannels >= 1 && options.numChannels <= 2 && options.announcedBlockSize > 0);
    // The session is a temporary that lives until run returns, and run joins the audio thread
    // before returning.
    return Session(plugin, audio, options, counter).run();
}
} // namespace grelvane::host
