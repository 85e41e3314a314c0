#pragma once

#include "engine/AntiderivativeTable.h"
#include "engine/TapeEqBank.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <utility>

// One distortion unit: it isolates a band between two Linkwitz-Riley
// crossovers, drives it into a model with antiderivative anti-aliasing, and adds
// the difference between the shaped and the clean band to its input, scaled by
// the mix; the output gain scales the whole sample. With mix 0 the input passes
// unchanged apart from the output gain.
//
// A module belongs to one thread at a time: the engine prepares it, changes it
// and runs it on the audio thread (or while the audio thread is stopped).
class DistortionModule
{
public:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    static constexpr int maxChannels = 2;
    static constexpr double rampSeconds = 0.02;

    DistortionModule();

    // Chooses the algorithm; the engine calls it once, right after construction.
    void setAlgorithm(int newAlgorithm);

    // For a spec whose rate and block size already include the oversampling
    // factor. Clears all filter, equaliser and anti-aliasing state, and lets
    // each smoother jump to its target. Allocates only when the channel count
    // grows.
    void prepare(const juce::dsp::ProcessSpec& spec);

    // Distorts the block in place; channels beyond the second are left alone.
    void process(juce::dsp::AudioBlock<float>& block) noexcept;

    // New smoother targets. Each call starts a fresh ramp to the value (or
    // applies it at once before the first prepare): callers pass only values
    // that differ from the last one they asked for.
    void setDriveTarget(float gain) noexcept;
    void setMixTarget(float amount) noexcept;
    void setOutputTarget(float gain) noexcept;

    // Edges that already went through the band rule.
    void setBand(float lowHz, float highHz) noexcept;

    // A model index that already went through the model rule. The
    // anti-aliasing state and the tape equaliser carry on.
    void setModel(int newModel) noexcept;

    // Hands the band edges to the crossovers, clamped by the band rule against
    // the current rate (a change of rate can leave stored edges above the new
    // Nyquist frequency); nothing before the first prepare.
    void updateBandFilters() noexcept;

    // The band rule: both edges clamped against the Nyquist frequency of the
    // module rate, the high edge kept at least 5 % above the low one.
    static std::pair<float, float> applyBandRule(double moduleRate, float lowHz, float highHz) noexcept;

    // The model rule: the index clamped into the algorithm's models.
    static int applyModelRule(int algorithm, int model) noexcept;

    int getAlgorithm() const noexcept { return algorithm; }
    int getModel() const noexcept { return model; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getBandLow() const noexcept { return bandLowHz; }
    float getBandHigh() const noexcept { return bandHighHz; }
    bool isPrepared() const noexcept { return prepared; }
    const Smoother& getDrive() const noexcept { return driveGain; }
    const Smoother& getMix() const noexcept { return mixAmount; }
    const Smoother& getOutput() const noexcept { return outputGain; }
    const grelvane::AntiderivativeTable& getAntiderivativeTable() const noexcept
    {
        return *antiderivativeTable;
    }

private:
    template <int numChannels>
    void processFrames(float* const* channels, std::size_t numSamples) noexcept;

    void selectAntiderivativeTable() noexcept;
    void clearShaperState() noexcept;

    int algorithm = 0;
    int model = 0;
    juce::dsp::LinkwitzRileyFilter<float> bandLowFilter;
    juce::dsp::LinkwitzRileyFilter<float> bandHighFilter;
    std::array<TapeEqBank, maxChannels> tapeEq{};
    Smoother driveGain{1.0f};
    Smoother mixAmount{0.0f};
    Smoother outputGain{1.0f};
    double sampleRate = 44100.0;
    float bandLowHz = 20.0f;
    float bandHighHz = 20000.0f;
    bool prepared = false;

    // The model's table is shared and never changes: swapping models swaps the pointer.
    const grelvane::AntiderivativeTable* antiderivativeTable = nullptr;

    // The last driven sample of each channel, and its antiderivative.
    std::array<float, maxChannels> previousInput{};
    std::array<float, maxChannels> previousIntegral{};
};
