/*
 * Holds the checks and the starting processor that every fuzz target shares. checkProcessor runs
 * four checks in turn and returns the first failure's text: parameters, mappings, engine settings,
 * then a processed block. differenceBetween compares two processors first by raw parameter values,
 * then by their saved state bytes, and quotes the text around the first byte where they part.
 * FuzzedProcessor prepares an instance, binds controllers through the learn procedure and saves
 * that state, which reset() restores before each input.
 */
#include "FuzzTargets.h"

#include "midilearn/MidiLearnTestSupport.h"
#include "support/AudioChecks.h"

#include <cmath>

namespace grelvane::fuzz
{
namespace
{
bool isFinite(float value)
{
    return std::isfinite(value);
}

// Checks two views of each parameter: the normalised host value must lie in 0..1, and the raw
// value in the tree must lie within the range's start and end. Comparisons with NaN are all false,
// so the isFinite tests are what catch NaN.
std::string checkParameters(KSGrelvaneAudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        // A reference dynamic_cast throws std::bad_cast rather than returning null if a parameter
        // is not a RangedAudioParameter.
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&>(*p);
        const auto& range = parameter.getNormalisableRange();
        const float normalised = parameter.getValue();
        const float plain = processor.parameters.getRawParameterValue(parameter.paramID)->load();

        if (!isFinite(normalised) || normalised < 0.0f || normalised > 1.0f)
            return parameter.paramID.toStdString() + " has the normalised value " +
                   std::to_string(normalised);
        if (!isFinite(plain) || plain < range.start || plain > range.end)
            return parameter.paramID.toStdString() + " has the value " + std::to_string(plain);
    }
    return {};
}

std::string checkEngine(KSGrelvaneAudioProcessor& processor)
{
    const auto& engine = processor.engine;
    // The filter and module settings are folded into one flag, so a failure names no particular
    // setting.
    bool finite = isFinite(engine.getLowCut()) && isFinite(engine.getHighCut()) &&
                  isFinite(engine.getTone()) && isFinite(engine.getFocus());

    for (int m = 0; m < DistortionEngine::numModules; ++m)
    {
        const auto [low, high] = engine.getModuleBand(m);
        finite = finite && isFinite(engine.getModuleDrive(m)) && isFinite(engine.getModuleMix(m)) &&
                 isFinite(engine.getModuleOutput(m)) && isFinite(low) && isFinite(high);
    }
    return finite ? std::string{} : "the engine holds a setting that is not finite";
}

std::string checkMappings(KSGrelvaneAudioProcessor& processor)
{
    // A mapping passes only with controller 0..127, channel 1..16 and a parameter ID the tree
    // knows.
    for (const auto& m : processor.midiLearn.mappings)
        if (m.cc < 0 || m.cc > 127 || m.channel < 1 || m.channel > 16 ||
            processor.parameters.getParameter(m.paramID) == nullptr)
            return "an active MIDI mapping cannot be bound: " + m.paramID.toStdString();
    return {};
}

std::string checkOutput(KSGrelvaneAudioProcessor& processor)
{
    // The fixed seed 7 gives the same noise on every run, so a failing input reproduces. Samples
    // lie within -0.9..0.9.
    juce::AudioBuffer<float> buffer(2, 64);
    juce::Random random(7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(ch, i, 0.9f * (2.0f * random.nextFloat() - 1.0f));

    juce::MidiBuffer noMidi;
    // Empty MIDI keeps mapped controllers out of this block, so only the settings left by the
    // input shape the output.
    processor.processBlock(buffer, noMidi);

    if (!test::allFinite(buffer))
        return "the output is not finite";
    return {};
}
} // namespace

std::string checkProcessor(KSGrelvaneAudioProcessor& processor)
{
    // The first check that fails ends the loop, so later checks run only on a processor that
    // passed the earlier ones.
    for (const auto& check : {checkParameters, checkMappings, checkEngine, checkOutput})
        if (auto failure = check(processor); !failure.empty())
            return failure;
    return {};
}

namespace
{
// Where two saved states part, with some of the text of each around that place.
std::string firstDifference(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto size = std::min(a.getSize(), b.getSize());
    std::size_t at = 0;
    // Stops at the first differing byte or at the shorter size. When one state is a prefix of the
    // other, "at" is the shorter block's size.
    while (at < size && a[at] == b[at])
        ++at;

    const auto around = [at](const juce::MemoryBlock& block)
    {
        // A window of up to 40 bytes before the difference and 100 bytes in all. For example, at =
        // 100 quotes bytes 60 to 159, and at = 10 quotes from byte 0. Since start never exceeds
        // at, getSize() - start cannot wrap.
        const auto start = at > 40 ? at - 40 : 0;
        return std::string(static_cast<const char*>(block.getData()) + start,
                           std::min<std::size_t>(block.getSize() - start, 100));
    };
    return "at byte " + std::to_string(at) + ": [" + around(a) + "] then [" + around(b) + "]";
}
} // namespace

std::string differenceBetween(KSGrelvaneAudioProcessor& a, KSGrelvaneAudioProcessor& b)
{
    // Looks each of a's parameter IDs up in b, with an exact float comparison, so a and b must
    // share the same parameter layout.
    for (auto* p : a.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&>(*p).paramID;
        const float first = a.parameters.getRawParameterValue(id)->load();
        const float second = b.parameters.getRawParameterValue(id)->load();
        if (first != second)
            return id.toStdString() + " is " + std::to_string(first) + ", then " + std::to_string(second);
    }

    juce::MemoryBlock first, second;
    a.getStateInformation(first);
    b.getStateInformation(second);
    // The saved bytes catch what the parameter values do not show, such as the tree's MIDI
    // mappings child.
    if (first != second)
        return "the saved states differ " + firstDifference(first, second);
    return {};
}

// Controllers on the first and last channels, a choice, the integer parameter
// and a frequency among their targets.
const std::vector<MidiLearnManager::Mapping> FuzzedProcessor::boundControllers{{1, 1, "m1drive"},
                                                                               {7, 1, "oversample"},
                                                                               {10, 16, "m3var"},
                                                                               {74, 2, "currentPresetIndex"},
                                                                               {11, 1, "highCut"}};

FuzzedProcessor::FuzzedProcessor()
{
    // Prepared at 48 kHz with 64-sample blocks before binding, so the saved state is that of a
    // ready instance.
    processor.prepareToPlay(48000.0, 64);

    for (const auto& m : boundControllers)
        test::bind(processor.midiLearn, m.channel, m.cc, m.paramID);
    // Binding through learning leaves the learn state behind; cancelling ends it, so inputs start
    // with learning not waiting.
    processor.midiLearn.cancelLearning();

    // Saved last, so startState holds the bound mappings.
    processor.getStateInformation(startState);
}

void FuzzedProcessor::reset()
{
    // Drains the MIDI values queued by the last input before the restore, so none of them is
    // applied on top of the starting state.
    processor.midiLearn.timerCallback();
    processor.midiLearn.cancelLearning();
    processor.setStateInformation(startState.getData(), static_cast<int>(startState.getSize()));
    // Preparing again after the restore clears filter and smoother memory, as the header requires.
    processor.prepareToPlay(48000.0, 64);
}
} // namespace grelvane::fuzz
