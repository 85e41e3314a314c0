#pragma once

#include "engine/AntiderivativeTable.h"
#include "engine/BandCrossover.h"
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
    // each smoother jump to its target.
    void prepare(const juce::dsp::ProcessSpec& spec);

    // Clears all filter, equaliser and anti-aliasing state and lets each
    // smoother jump to its target, keeping the rate and the settings.
    void reset() noexcept;

    // Distorts the block in place; channels beyond the second are left alone.
    void process(juce::dsp::AudioBlock<float>& block) noexcept;

    // While the mix rests at 0 the shaped band is multiplied by 0, so an idle
    // module only needs to keep its state in step: the crossovers and the
    // tape equaliser run, the drive advances and the last driven sample and
    // its antiderivative are kept, so that a mix rising later gives exactly
    // what full processing would. The samples are only scaled by the output
    // gain, and not touched at all when it rests at 1 (the module is then
    // transparent).
    bool isIdle() const noexcept { return !mixAmount.isSmoothing() && mixAmount.getTargetValue() == 0.0f; }
    bool isTransparent() const noexcept
    {
        return isIdle() && !outputGain.isSmoothing() && outputGain.getTargetValue() == 1.0f;
    }

    // Process(), for an idle module.
    void processIdle(juce::dsp::AudioBlock<float>& block) noexcept;

    // An idle module whose crossovers would run exactly as those of an idle
    // module before it in the block (same coefficients, same state, and the
    // same input because every module between them is transparent) takes over
    // the state that the other one's processIdle() just reached, instead of
    // computing it again. Not for Studio Tape, whose equaliser needs the band
    // sample by sample.
    bool canFollow(const DistortionModule& leader) const noexcept
    {
        return !usesTapeEq() && crossover.matches(leader.crossover);
    }
    void followIdle(const DistortionModule& leader, juce::dsp::AudioBlock<float>& block) noexcept;

    // Whether every filter, equaliser and anti-aliasing state is finite.
    bool hasFiniteState() const noexcept;

    // New smoother targets. Each call starts a fresh ramp to the value (or
    // applies it at once before the first prepare): callers pass only values
    // that differ from the last one they asked for.
    void setDriveTarget(float gain) noexcept;
    void setMixTarget(float amount) noexcept;
    void setOutputTarget(float gain) noexcept;

    // The requested band edges. The crossovers get them through the band rule
    // against the module's current rate, now and after every prepare, so the
    // edges in use never depend on whether the rate or the request came first.
    void setBand(float lowHz, float highHz) noexcept;

    // A model index that already went through the model rule. The
    // anti-aliasing state and the tape equaliser carry on.
    void setModel(int newModel) noexcept;

    // With true, every midpoint step takes the model itself (for tests and
    // measurements).
    void setExactMidpoints(bool exact) noexcept { exactMidpoints = exact; }

    // The band rule: both edges clamped against the Nyquist frequency of the
    // module rate, the high edge kept at least 5 % above the low one.
    static std::pair<float, float> applyBandRule(double moduleRate, float lowHz, float highHz) noexcept;

    // The model rule: the index clamped into the algorithm's models.
    static int applyModelRule(int algorithm, int model) noexcept;

    int getAlgorithm() const noexcept { return algorithm; }
    int getModel() const noexcept { return model; }
    double getSampleRate() const noexcept { return sampleRate; }
    // The edges in use: the requested ones after the band rule.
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
    template <int numChannels, bool midpointsMostly>
    void processFrameLoop(float* const* channels, std::size_t numSamples) noexcept;
    template <int numChannels>
    void processIdleFrames(float* const* channels, std::size_t numSamples) noexcept;
#if GRELVANE_SSE2
    void processStereo(float* left, float* right, std::size_t numSamples) noexcept;
    template <grelvane::MidpointShaper::Kind kind>
    void processStereoWith(float* left, float* right, std::size_t numSamples) noexcept;
    template <grelvane::MidpointShaper::Kind kind, bool midpointsMostly>
    void processStereoLoop(float* left, float* right, std::size_t numSamples) noexcept;
    void processIdleStereo(float* left, float* right, std::size_t numSamples) noexcept;
#endif

    bool usesTapeEq() const noexcept
    {
        return algorithm == 1 && model == 1;
    }
    float advanceDrive(std::size_t numSamples) noexcept;
    void applyOutputGain(float* const* channels, std::size_t numChannels, std::size_t numSamples) noexcept;
    void keepShaperInStep(const std::array<float, maxChannels>& lastEqualised, float lastDrive,
                          std::size_t numChannels) noexcept;
    void updateBandFilters() noexcept;
    void selectAntiderivativeTable() noexcept;
    void clearShaperState() noexcept;

    int algorithm = 0;
    int model = 0;
    BandCrossover crossover;
    std::array<TapeEqBank, maxChannels> tapeEq{};
    Smoother driveGain{1.0f};
    Smoother mixAmount{0.0f};
    Smoother outputGain{1.0f};
    double sampleRate = 44100.0;
    float requestedLowHz = 20.0f;
    float requestedHighHz = 20000.0f;
    float bandLowHz = 20.0f;
    float bandHighHz = 20000.0f;
    bool prepared = false;
    bool exactMidpoints = false;

    // The model's table is shared and never changes: swapping models swaps the pointer.
    const grelvane::AntiderivativeTable* antiderivativeTable = nullptr;

    // The last driven sample of each channel, and its antiderivative.
    std::array<float, maxChannels> previousInput{};
    std::array<double, maxChannels> previousIntegral{};

    // Whether most steps of the last block took the midpoint (in stereo, both
    // steps of most frames): how the next block is best computed; the output
    // is the same either way.
    bool midpointsPrevail = false;

    // Whether the steps of more than a quarter of the last block's frames
    // (in either channel) held a kink: then every step takes its kinks
    // without asking (where the table has them in pairs), which costs less
    // than guessing wrong which do. The output is the same either way.
    bool kinksPrevail = false;

    // The band of the last sample of the last idle block, for followers.
    std::array<float, maxChannels> lastBand{};
};
