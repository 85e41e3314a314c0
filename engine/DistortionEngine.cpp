#include "engine/DistortionEngine.h"

#include "engine/WaveshaperModels.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr float shelfQ = 0.707f;
constexpr float focusFrequency = 2000.0f;
constexpr float toneFrequency = 700.0f;
constexpr double twoPiTimesTenHz = 62.83185307179586;

int factorForChoice(int choice) noexcept
{
    return choice <= 0 ? 1 : (choice == 1 ? 2 : 4);
}

// The filters cannot take a cutoff at or above the Nyquist frequency, which a
// low host rate would otherwise hand them.
float limitBelowNyquist(float hz, double rate) noexcept
{
    return std::min(hz, 0.95f * static_cast<float>(rate * 0.5));
}

// Hands the published value to apply when it changed since the count last
// seen, or always.
template <typename Apply>
void takeChange(const grelvane::CountedValue& value, std::uint32_t& seen, bool always, Apply&& apply) noexcept
{
    const auto snapshot = value.load();
    if (always || snapshot.changes != seen)
    {
        seen = snapshot.changes;
        apply(snapshot.value);
    }
}

// True when the coefficients pass the input through unchanged from a state
// of 0, and leave the state at 0: b0 = 1, b1 = a1 and b2 = a2, exactly.
bool isNeutral(const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept
{
    if (coefficients.getFilterOrder() != 2)
        return false;
    const float* c = coefficients.getRawCoefficients();
    return c[0] == 1.0f && c[1] == c[3] && c[2] == c[4];
}

// True when no sample of the block is infinite or NaN.
bool allFinite(const juce::dsp::AudioBlock<float>& block) noexcept
{
    // On the bits, so that it vectorises: an all-ones exponent is Inf or NaN.
    constexpr std::uint32_t exponent = 0x7f800000u;
    std::uint32_t bad = 0;
    for (std::size_t c = 0; c < block.getNumChannels(); ++c)
    {
        const float* samples = block.getChannelPointer(c);
        for (std::size_t n = 0; n < block.getNumSamples(); ++n)
            bad |=
                static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(samples[n]) & exponent) == exponent);
    }
    return bad == 0;
}

std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler(int numChannels, int numStages)
{
    return std::make_unique<juce::dsp::Oversampling<float>>(
        static_cast<std::size_t>(numChannels), static_cast<std::size_t>(numStages),
        juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
}
} // namespace

DistortionEngine::DistortionEngine()
{
    for (std::size_t i = 0; i < modules.size(); ++i)
        modules[i].setAlgorithm(grelvane::moduleAlgorithms[i]);
}

DistortionEngine::~DistortionEngine() = default;

//==============================================================================
void DistortionEngine::prepare(double newSampleRate, int newMaxBlockSize, int newNumChannels)
{
    sampleRate = newSampleRate;
    // Some hosts announce a block size of 0; the pieces process() cuts must not be empty.
    maxBlockSize = std::max(newMaxBlockSize, 1);
    numChannels = std::max(newNumChannels, 1);

    oversampler2x = makeOversampler(numChannels, 1);
    oversampler4x = makeOversampler(numChannels, 2);
    oversampler2x->initProcessing(static_cast<std::size_t>(maxBlockSize));
    oversampler4x->initProcessing(static_cast<std::size_t>(maxBlockSize));

    const juce::dsp::ProcessSpec spec{sampleRate, static_cast<juce::uint32>(maxBlockSize),
                                      static_cast<juce::uint32>(numChannels)};
    lowCutFilter.prepare(spec);
    highCutFilter.prepare(spec);
    lowCutFilter.setType(juce::dsp::StateVariableTPTFilterType::highpass);
    highCutFilter.setType(juce::dsp::StateVariableTPTFilterType::lowpass);
    focusShelf.prepare(spec);
    toneLowShelf.prepare(spec);
    toneHighShelf.prepare(spec);

    dcCoefficient = static_cast<float>(1.0 - twoPiTimesTenHz / sampleRate);
    dcPrevInput.fill(0.0f);
    dcPrevOutput.fill(0.0f);
    focusAtRest = toneLowAtRest = toneHighAtRest = true;

    // Everything stored so far, the factor included, applies now; the state
    // is fresh, so a reset asked for before adds nothing.
    applied.resets = resetRequests.load(std::memory_order_acquire);
    applyPendingChanges(true);

    latency2x.store(juce::roundToInt(oversampler2x->getLatencyInSamples()));
    latency4x.store(juce::roundToInt(oversampler4x->getLatencyInSamples()));
    hostSampleRate.store(sampleRate);
    prepared.store(true);
}

//==============================================================================
int DistortionEngine::getLatencySamples() const noexcept
{
    switch (oversamplingFactor.get())
    {
        case 2:
            return latency2x.load();
        case 4:
            return latency4x.load();
        default:
            return 0;
    }
}

void DistortionEngine::reset() noexcept
{
    resetRequests.fetch_add(1, std::memory_order_release);
}

//==============================================================================
void DistortionEngine::setLowCut(float hz) noexcept
{
    lowCutHz.setIfChanged(hz < 20.0f ? 20.0f : std::min(hz, 2000.0f));
}

void DistortionEngine::setHighCut(float hz) noexcept
{
    highCutHz.setIfChanged(hz < 1000.0f ? 1000.0f : std::min(hz, 20000.0f));
}

void DistortionEngine::setTone(float amount) noexcept
{
    toneAmount.setIfChanged(amount < -100.0f ? -100.0f : std::min(amount, 100.0f));
}

void DistortionEngine::setFocus(float amount) noexcept
{
    focusAmount.setIfChanged(amount < 0.0f ? 0.0f : std::min(amount, 100.0f));
}

void DistortionEngine::setOversampling(int choice)
{
    const int factor = factorForChoice(choice);

    if (!oversamplingFactor.setIfChanged(factor))
        return;

    if (prepared.load() && onLatencyChanged)
        onLatencyChanged();
}

void DistortionEngine::setModuleDrive(int module, float dB) noexcept
{
    controls(module).driveGain.setIfChanged(juce::Decibels::decibelsToGain(dB));
}

void DistortionEngine::setModuleMix(int module, float amount) noexcept
{
    controls(module).mixAmount.setIfChanged(amount);
}

void DistortionEngine::setModuleOutput(int module, float dB) noexcept
{
    controls(module).outputGain.setIfChanged(juce::Decibels::decibelsToGain(dB));
}

void DistortionEngine::setModuleBand(int module, float loHz, float hiHz) noexcept
{
    auto& band = controls(module).band;
    const auto [storedLow, storedHigh] = band.load();

    if (grelvane::approximatelyEqual(loHz, storedLow) && grelvane::approximatelyEqual(hiHz, storedHigh))
        return;

    band.store(loHz, hiHz);
}

std::pair<float, float> DistortionEngine::getModuleBand(int module) const noexcept
{
    const auto [low, high] = controls(module).band.load();
    return DistortionModule::applyBandRule(moduleRateForBandRule(), low, high);
}

void DistortionEngine::setModuleModel(int module, int model) noexcept
{
    const int algorithm = grelvane::moduleAlgorithms[static_cast<std::size_t>(module)];
    controls(module).model.store(DistortionModule::applyModelRule(algorithm, model),
                                 std::memory_order_release);
}

double DistortionEngine::moduleRateForBandRule() const noexcept
{
    // The modules run at the oversampled rate once prepared.
    if (!prepared.load())
        return 44100.0;
    return hostSampleRate.load() * oversamplingFactor.get();
}

//==============================================================================
void DistortionEngine::applyPendingChanges(bool everything) noexcept
{
    // The factor first: re-preparing lets the smoothers jump to the targets
    // they had, and the changes below then ramp from there. Factor and count
    // come in one word, so one change re-prepares the modules exactly once.
    const auto factor = oversamplingFactor.load();
    if (everything || factor.changes != applied.oversamplingChanges)
    {
        applied.oversamplingChanges = factor.changes;
        applied.oversamplingFactor = factor.value;
        if (everything)
            for (int m = 0; m < numModules; ++m)
                applyModuleChanges(m, true);
        prepareModules();

        // The oversampler coming into use still holds the audio of its last use.
        if (auto* oversampler = activeOversampler())
            oversampler->reset();
    }

    takeChange(lowCutHz, applied.lowCut, everything, [this](float v) { updateLowCut(v); });
    takeChange(highCutHz, applied.highCut, everything, [this](float v) { updateHighCut(v); });
    takeChange(focusAmount, applied.focus, everything, [this](float v) { updateFocus(v); });
    takeChange(toneAmount, applied.tone, everything, [this](float v) { updateTone(v); });

    for (int m = 0; m < numModules; ++m)
        applyModuleChanges(m, false);

    // After the changes, so that the ramps they start land on their targets.
    if (const auto resets = resetRequests.load(std::memory_order_acquire); resets != applied.resets)
    {
        applied.resets = resets;
        clearState();
    }

    skipNeutralStages = shortcuts.load(std::memory_order_relaxed);
    const bool exact = exactMidpoints.load(std::memory_order_relaxed);
    for (auto& module : modules)
        module.setExactMidpoints(exact);
}

void DistortionEngine::applyModuleChanges(int m, bool everything) noexcept
{
    auto& module = modules[static_cast<std::size_t>(m)];
    auto& published = controls(m);
    auto& seen = applied.modules[static_cast<std::size_t>(m)];

    takeChange(published.driveGain, seen.drive, everything, [&module](float v) { module.setDriveTarget(v); });
    takeChange(published.mixAmount, seen.mix, everything, [&module](float v) { module.setMixTarget(v); });
    takeChange(published.outputGain, seen.output, everything,
               [&module](float v) { module.setOutputTarget(v); });

    const auto bandWord = published.band.loadWord();
    if (everything || bandWord != seen.band)
    {
        seen.band = bandWord;
        const auto [low, high] = grelvane::SharedBand::unpack(bandWord);
        module.setBand(low, high);
    }

    const int model = published.model.load(std::memory_order_acquire);
    if (model != module.getModel())
        module.setModel(model);
}

void DistortionEngine::updateLowCut(float hz) noexcept
{
    lowCutFilter.setCutoffFrequency(limitBelowNyquist(hz, sampleRate));
}

void DistortionEngine::updateHighCut(float hz) noexcept
{
    highCutFilter.setCutoffFrequency(limitBelowNyquist(hz, sampleRate));
}

void DistortionEngine::updateFocus(float amount) noexcept
{
    const float gainDb = amount / 100.0f * 6.0f;
    *focusShelf.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf(
        sampleRate, focusFrequency, shelfQ, juce::Decibels::decibelsToGain(gainDb));
}

void DistortionEngine::updateTone(float amount) noexcept
{
    // Positive tone lowers the lows and raises the highs by the same amount.
    const float gainDb = amount / 100.0f * 6.0f;
    *toneLowShelf.state = juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf(
        sampleRate, toneFrequency, shelfQ, juce::Decibels::decibelsToGain(-gainDb));
    *toneHighShelf.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf(
        sampleRate, toneFrequency, shelfQ, juce::Decibels::decibelsToGain(gainDb));
}

void DistortionEngine::prepareModules() noexcept
{
    const int factor = applied.oversamplingFactor;
    const juce::dsp::ProcessSpec spec{sampleRate * factor, static_cast<juce::uint32>(maxBlockSize * factor),
                                      static_cast<juce::uint32>(numChannels)};
    for (auto& module : modules)
        module.prepare(spec);
}

void DistortionEngine::clearState() noexcept
{
    lowCutFilter.reset();
    highCutFilter.reset();
    for (auto* shelf : {&focusShelf, &toneLowShelf, &toneHighShelf})
        shelf->reset();
    focusAtRest = toneLowAtRest = toneHighAtRest = true;
    for (auto* oversampler : {oversampler2x.get(), oversampler4x.get()})
        if (oversampler != nullptr)
            oversampler->reset();
    for (auto& module : modules)
        module.reset();
    dcPrevInput.fill(0.0f);
    dcPrevOutput.fill(0.0f);
}

juce::dsp::Oversampling<float>* DistortionEngine::activeOversampler() const noexcept
{
    switch (applied.oversamplingFactor)
    {
        case 2:
            return oversampler2x.get();
        case 4:
            return oversampler4x.get();
        default:
            return nullptr;
    }
}

//==============================================================================
void DistortionEngine::process(juce::AudioBuffer<float>& buffer) noexcept
{
    // The filters keep their state as it is at the end of a block (the sound
    // must not depend on where blocks end), so denormals are flushed instead.
    const juce::ScopedNoDenormals noDenormals;
    applyPendingChanges(false);

    const int channels = std::min({buffer.getNumChannels(), numChannels, maxChannels});
    const int total = buffer.getNumSamples();
    if (channels <= 0 || total <= 0)
        return;

    const juce::dsp::AudioBlock<float> whole(buffer.getArrayOfWritePointers(),
                                             static_cast<std::size_t>(channels),
                                             static_cast<std::size_t>(total));

    // Hosts may send more than they announced; the oversamplers hold no more.
    for (int start = 0; start < total; start += maxBlockSize)
        processPiece(whole.getSubBlock(static_cast<std::size_t>(start),
                                       static_cast<std::size_t>(std::min(maxBlockSize, total - start))));
}

void DistortionEngine::processPiece(juce::dsp::AudioBlock<float> block) noexcept
{
    processCutFilters(block);
    const juce::dsp::ProcessContextReplacing<float> context(block);
    processShelf(focusShelf, focusAtRest, context);

    if (auto* oversampler = activeOversampler())
    {
        auto upsampled =
            oversampler->processSamplesUp(block).getSubsetChannelBlock(0, block.getNumChannels());
        processModules(upsampled);
        oversampler->processSamplesDown(block);
    }
    else
    {
        processModules(block);
    }

    processShelf(toneLowShelf, toneLowAtRest, context);
    processShelf(toneHighShelf, toneHighAtRest, context);
    processDcBlocker(block);
    recoverFromNonFiniteValues(block);
}

void DistortionEngine::processShelf(Shelf& shelf, bool& atRest,
                                    const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (atRest && isNeutral(*shelf.state))
    {
        // From a state of 0 a neutral shelf gives its input back and stays at 0.
        if (!skipNeutralStages)
            shelf.process(context);
        return;
    }

    shelf.process(context);
    atRest = false;
}

void DistortionEngine::processModules(juce::dsp::AudioBlock<float>& block) noexcept
{
    if (!skipNeutralStages)
    {
        for (auto& module : modules)
            module.process(block);
        return;
    }

    // Which idle modules can take over the crossover state of an earlier one,
    // decided on the states as the block starts. Modules from runStart on all
    // see this block's content as their input: everything between them is
    // idle and transparent.
    std::array<int, numModules> leaderOf{};
    std::size_t runStart = 0;
    for (std::size_t k = 0; k < modules.size(); ++k)
    {
        leaderOf[k] = -1;
        if (!modules[k].isIdle())
        {
            runStart = k + 1;
            continue;
        }
        for (std::size_t j = runStart; j < k; ++j)
            if (leaderOf[j] < 0 && modules[k].canFollow(modules[j]))
            {
                leaderOf[k] = static_cast<int>(j);
                break;
            }
        if (!modules[k].isTransparent())
            runStart = k + 1;
    }

    for (std::size_t k = 0; k < modules.size(); ++k)
    {
        auto& module = modules[k];
        if (!module.isIdle())
            module.process(block);
        else if (leaderOf[k] >= 0)
            module.followIdle(modules[static_cast<std::size_t>(leaderOf[k])], block);
        else
            module.processIdle(block);
    }
}

void DistortionEngine::recoverFromNonFiniteValues(juce::dsp::AudioBlock<float>& block) noexcept
{
    // A value that is not finite reaches the block's output from wherever it
    // arose, unless it is still inside a module at the block's end or the
    // module is idle (its state never reaches the output): so both are checked.
    const bool modulesFinite = std::all_of(modules.begin(), modules.end(),
                                           [](const DistortionModule& m) { return m.hasFiniteState(); });
    if (modulesFinite && allFinite(block))
        return;

    clearState();
    for (std::size_t c = 0; c < block.getNumChannels(); ++c)
    {
        float* samples = block.getChannelPointer(c);
        for (std::size_t n = 0; n < block.getNumSamples(); ++n)
            if (!std::isfinite(samples[n]))
                samples[n] = 0.0f;
    }
}

void DistortionEngine::processCutFilters(juce::dsp::AudioBlock<float>& block) noexcept
{
    // Sample by sample across both filters and channels, rather than one
    // filter and channel at a time: the independent filter chains overlap.
    const auto channels = block.getNumChannels();
    std::array<float*, maxChannels> samples{};
    for (std::size_t c = 0; c < channels; ++c)
        samples[c] = block.getChannelPointer(c);

    for (std::size_t n = 0; n < block.getNumSamples(); ++n)
        for (std::size_t c = 0; c < channels; ++c)
        {
            const auto ch = static_cast<int>(c);
            samples[c][n] = highCutFilter.processSample(ch, lowCutFilter.processSample(ch, samples[c][n]));
        }
}

void DistortionEngine::processDcBlocker(juce::dsp::AudioBlock<float>& block) noexcept
{
    const float r = dcCoefficient;
    const auto channels = std::min<std::size_t>(block.getNumChannels(), maxChannels);

    for (std::size_t c = 0; c < channels; ++c)
    {
        float* samples = block.getChannelPointer(c);
        float x1 = dcPrevInput[c];
        float y1 = dcPrevOutput[c];

        for (std::size_t n = 0; n < block.getNumSamples(); ++n)
        {
            const float x = samples[n];
            const float y = r * y1 + (x - x1);
            samples[n] = y;
            x1 = x;
            y1 = y;
        }

        dcPrevInput[c] = x1;
        dcPrevOutput[c] = y1;
    }
}
