#include "engine/DistortionModule.h"

#include "engine/WaveshaperModels.h"

#include <algorithm>

namespace
{
// Starts a fresh ramp to the value even when it is already the target, as a
// change that was made and undone since the last block still restarts it.
void restartRamp(DistortionModule::Smoother& smoother, float value) noexcept
{
    if (value == smoother.getTargetValue())
        smoother.setTargetValue(value == 0.0f ? 1.0f : 0.0f);
    smoother.setTargetValue(value);
}
} // namespace

DistortionModule::DistortionModule()
{
    selectAntiderivativeTable();
    clearShaperState();
}

void DistortionModule::setAlgorithm(int newAlgorithm)
{
    algorithm = newAlgorithm;
    model = applyModelRule(algorithm, model);
    selectAntiderivativeTable();
    clearShaperState();
}

void DistortionModule::prepare(const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    bandLowFilter.prepare(spec);
    bandHighFilter.prepare(spec);

    for (auto* smoother : {&driveGain, &mixAmount, &outputGain})
        smoother->reset(sampleRate, rampSeconds);

    for (auto& bank : tapeEq)
        bank.updateCoefficients(sampleRate);

    prepared = true;
    updateBandFilters();
    selectAntiderivativeTable();
    bandLowFilter.reset();
    bandHighFilter.reset();
    clearShaperState();
}

void DistortionModule::setDriveTarget(float gain) noexcept
{
    restartRamp(driveGain, gain);
}

void DistortionModule::setMixTarget(float amount) noexcept
{
    restartRamp(mixAmount, amount);
}

void DistortionModule::setOutputTarget(float gain) noexcept
{
    restartRamp(outputGain, gain);
}

void DistortionModule::setBand(float lowHz, float highHz) noexcept
{
    bandLowHz = lowHz;
    bandHighHz = highHz;
    updateBandFilters();
}

void DistortionModule::setModel(int newModel) noexcept
{
    model = newModel;
    selectAntiderivativeTable();

    // The last driven samples stay; their antiderivatives come from the new curve.
    for (std::size_t c = 0; c < maxChannels; ++c)
        previousIntegral[c] = antiderivativeTable->lookup(previousInput[c]);
}

void DistortionModule::updateBandFilters() noexcept
{
    if (!prepared)
        return;

    const auto [low, high] = applyBandRule(sampleRate, bandLowHz, bandHighHz);
    bandLowFilter.setCutoffFrequency(low);
    bandHighFilter.setCutoffFrequency(high);
}

std::pair<float, float> DistortionModule::applyBandRule(double moduleRate, float lowHz, float highHz) noexcept
{
    const auto nyquist = static_cast<float>(moduleRate * 0.5);
    const float low = lowHz < 20.0f ? 20.0f : std::min(0.9f * nyquist, lowHz);
    const float high = highHz < 1.05f * low ? 1.05f * low : std::min(0.95f * nyquist, highHz);
    return {low, high};
}

int DistortionModule::applyModelRule(int algorithm, int model) noexcept
{
    return model < 0 ? 0 : std::min(model, grelvane::getNumModels(algorithm) - 1);
}

void DistortionModule::selectAntiderivativeTable() noexcept
{
    antiderivativeTable = &grelvane::getAntiderivativeTable(algorithm, model);
}

void DistortionModule::clearShaperState() noexcept
{
    for (auto& bank : tapeEq)
        bank.clearState();

    previousInput.fill(0.0f);
    previousIntegral.fill(antiderivativeTable->lookup(0.0f));
}

void DistortionModule::process(juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = block.getNumSamples();
    std::array<float*, maxChannels> channels{};
    const auto numChannels = std::min<std::size_t>(block.getNumChannels(), maxChannels);

    for (std::size_t c = 0; c < numChannels; ++c)
        channels[c] = block.getChannelPointer(c);

    if (numChannels == 2)
        processFrames<2>(channels.data(), numSamples);
    else if (numChannels == 1)
        processFrames<1>(channels.data(), numSamples);
}

template <int numChannels>
void DistortionModule::processFrames(float* const* channels, std::size_t numSamples) noexcept
{
    // The per-sample state lives in locals for the block: the crossovers are
    // calls the compiler cannot see into, and would make it reload every member.
    const auto& table = *antiderivativeTable;
    const bool studioTape = algorithm == 1 && model == 1;
    auto previous = previousInput;
    auto integralOfPrevious = previousIntegral;

    const auto processFrame = [&](std::size_t n, float drive, float mix, float output)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const auto ch = static_cast<std::size_t>(c);
            float& sample = channels[c][n];
            const float x = sample;

            // Fourth-order high-pass at the low edge, then low-pass at the high edge.
            float unusedLow = 0.0f;
            float aboveLowEdge = 0.0f;
            float band = 0.0f;
            float unusedHigh = 0.0f;
            bandLowFilter.processSample(c, x, unusedLow, aboveLowEdge);
            bandHighFilter.processSample(c, aboveLowEdge, band, unusedHigh);

            const float equalised = studioTape ? static_cast<float>(tapeEq[ch].processSample(band)) : band;
            const float driven = equalised * drive;
            const float integral = table.lookup(driven);
            const float shaped = table.shapeStep(previous[ch], integralOfPrevious[ch], driven, integral);
            previous[ch] = driven;
            integralOfPrevious[ch] = integral;

            sample = ((shaped - band) * mix + x) * output;
        }
    };

    if (driveGain.isSmoothing() || mixAmount.isSmoothing() || outputGain.isSmoothing())
    {
        // The smoothers advance once per frame, shared by the channels.
        for (std::size_t n = 0; n < numSamples; ++n)
        {
            const float drive = driveGain.getNextValue();
            const float mix = mixAmount.getNextValue();
            const float output = outputGain.getNextValue();
            processFrame(n, drive, mix, output);
        }
    }
    else
    {
        const float drive = driveGain.getTargetValue();
        const float mix = mixAmount.getTargetValue();
        const float output = outputGain.getTargetValue();
        for (std::size_t n = 0; n < numSamples; ++n)
            processFrame(n, drive, mix, output);
    }

    previousInput = previous;
    previousIntegral = integralOfPrevious;
}
