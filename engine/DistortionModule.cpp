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

// The value the smoother gives for the last of the next n samples, having
// advanced exactly as n calls of getNextValue() would.
float advance(DistortionModule::Smoother& smoother, std::size_t numSamples) noexcept
{
    if (!smoother.isSmoothing())
        return smoother.getTargetValue();

    float value = smoother.getCurrentValue();
    for (std::size_t n = 0; n < numSamples; ++n)
        value = smoother.getNextValue();
    return value;
}

// Calls processFrame(n, drive, mix, output) for each of the block's frames:
// the smoothers advance once per frame, shared by the channels; settled, their
// targets stand for the whole block.
template <typename ProcessFrame>
void forEachFrame(DistortionModule::Smoother& driveGain, DistortionModule::Smoother& mixAmount,
                  DistortionModule::Smoother& outputGain, std::size_t numSamples,
                  ProcessFrame&& processFrame) noexcept
{
    if (driveGain.isSmoothing() || mixAmount.isSmoothing() || outputGain.isSmoothing())
    {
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

    for (auto& bank : tapeEq)
        bank.updateCoefficients(sampleRate);

    prepared = true;
    updateBandFilters();
    selectAntiderivativeTable();
    reset();
}

void DistortionModule::reset() noexcept
{
    for (auto* smoother : {&driveGain, &mixAmount, &outputGain})
        smoother->reset(sampleRate, rampSeconds);

    crossover.reset();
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
    requestedLowHz = lowHz;
    requestedHighHz = highHz;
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
    std::tie(bandLowHz, bandHighHz) = applyBandRule(sampleRate, requestedLowHz, requestedHighHz);
    if (prepared)
        crossover.setEdges(sampleRate, bandLowHz, bandHighHz);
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
    lastBand.fill(0.0f);
}

bool DistortionModule::hasFiniteState() const noexcept
{
    if (!crossover.isFinite())
        return false;

    // An equaliser not in use keeps the state it was last checked with.
    for (std::size_t c = 0; c < maxChannels; ++c)
        if (!std::isfinite(previousInput[c]) || !std::isfinite(previousIntegral[c]) ||
            (usesTapeEq() && !tapeEq[c].hasFiniteState()))
            return false;
    return true;
}

namespace
{
// The channels of a block that a module processes: at most two.
struct Channels
{
    explicit Channels(juce::dsp::AudioBlock<float>& block) noexcept
        : count(std::min<std::size_t>(block.getNumChannels(), DistortionModule::maxChannels))
        , numSamples(block.getNumSamples())
    {
        for (std::size_t c = 0; c < count; ++c)
            pointers[c] = block.getChannelPointer(c);
    }

    std::array<float*, DistortionModule::maxChannels> pointers{};
    std::size_t count;
    std::size_t numSamples;
};
} // namespace

void DistortionModule::process(juce::dsp::AudioBlock<float>& block) noexcept
{
    const Channels channels(block);
    if (channels.count == 2)
#if GRELVANE_SSE2
        processStereo(channels.pointers[0], channels.pointers[1], channels.numSamples);
#else
        processFrames<2>(channels.pointers.data(), channels.numSamples);
#endif
    else if (channels.count == 1)
        processFrames<1>(channels.pointers.data(), channels.numSamples);
}

template <int numChannels>
void DistortionModule::processFrames(float* const* channels, std::size_t numSamples) noexcept
{
    if (midpointsPrevail)
        processFrameLoop<numChannels, true>(channels, numSamples);
    else
        processFrameLoop<numChannels, false>(channels, numSamples);
}

template <int numChannels, bool midpointsMostly>
void DistortionModule::processFrameLoop(float* const* channels, std::size_t numSamples) noexcept
{
    // The per-sample state lives in locals for the block, where the compiler
    // can keep it in registers; the two channels run side by side. When most
    // steps take the midpoint, the antiderivative of a sample is looked up
    // only once a later step needs it for the difference quotient.
    const auto& table = *antiderivativeTable;
    const bool studioTape = usesTapeEq();
    std::array<BandCrossover::ChannelState, numChannels> band;
    for (int c = 0; c < numChannels; ++c)
        band[static_cast<std::size_t>(c)] = crossover.getChannelState(c);
    const auto& midpoint = table.getMidpointShaper();
    const bool exactMidpoint = exactMidpoints;
    auto previous = previousInput;
    auto integralOfPrevious = previousIntegral;
    std::array<bool, numChannels> integralKnown{}; // whether integralOfPrevious is that of previous yet
    integralKnown.fill(true);
    std::size_t midpointSteps = 0;

    const auto processFrame = [&](std::size_t n, float drive, float mix, float output)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const auto ch = static_cast<std::size_t>(c);
            float& sample = channels[c][n];
            const float x = sample;

            const float clean = crossover.processSample(band[ch], x);
            const float equalised = studioTape ? static_cast<float>(tapeEq[ch].processSample(clean)) : clean;
            const float driven = equalised * drive;
            float integral = 0.0f;
            if constexpr (!midpointsMostly)
                integral = table.lookup(driven);

            // First-order antiderivative anti-aliasing; two driven samples too
            // close for the difference quotient take the model at their
            // midpoint.
            float shaped = 0.0f;
            const float delta = driven - previous[ch];
            if (std::abs(delta) > grelvane::AntiderivativeTable::minimumDifference)
            {
                if constexpr (midpointsMostly)
                {
                    if (!integralKnown[ch])
                        integralOfPrevious[ch] = table.lookup(previous[ch]);
                    integral = table.lookup(driven);
                    integralKnown[ch] = true;
                }
                shaped = (integral - integralOfPrevious[ch]) / delta;
            }
            else
            {
                const float at = (previous[ch] + driven) * 0.5f;
                shaped = exactMidpoint ? table.evaluate(at) : midpoint.evaluate(at);
                integralKnown[ch] = !midpointsMostly;
                ++midpointSteps;
            }
            previous[ch] = driven;
            integralOfPrevious[ch] = integral;

            sample = ((shaped - clean) * mix + x) * output;
        }
    };

    forEachFrame(driveGain, mixAmount, outputGain, numSamples, processFrame);

    for (std::size_t c = 0; c < numChannels; ++c)
        if (!integralKnown[c])
            integralOfPrevious[c] = table.lookup(previous[c]);
    for (int c = 0; c < numChannels; ++c)
        crossover.setChannelState(c, band[static_cast<std::size_t>(c)]);
    previousInput = previous;
    previousIntegral = integralOfPrevious;
    midpointsPrevail = 2 * midpointSteps > numChannels * numSamples;
}

void DistortionModule::processIdle(juce::dsp::AudioBlock<float>& block) noexcept
{
    const Channels channels(block);
    if (channels.numSamples == 0)
        return;

    if (channels.count == 2)
#if GRELVANE_SSE2
        processIdleStereo(channels.pointers[0], channels.pointers[1], channels.numSamples);
#else
        processIdleFrames<2>(channels.pointers.data(), channels.numSamples);
#endif
    else if (channels.count == 1)
        processIdleFrames<1>(channels.pointers.data(), channels.numSamples);

    applyOutputGain(channels.pointers.data(), channels.count, channels.numSamples);
}

template <int numChannels>
void DistortionModule::processIdleFrames(float* const* channels, std::size_t numSamples) noexcept
{
    std::array<BandCrossover::ChannelState, numChannels> band;
    for (std::size_t c = 0; c < numChannels; ++c)
        band[c] = crossover.getChannelState(static_cast<int>(c));
    std::array<float, maxChannels> clean{};
    std::array<float, maxChannels> equalised{};

    if (usesTapeEq())
    {
        for (std::size_t n = 0; n < numSamples; ++n)
            for (std::size_t c = 0; c < numChannels; ++c)
            {
                clean[c] = crossover.processSample(band[c], channels[c][n]);
                equalised[c] = static_cast<float>(tapeEq[c].processSample(clean[c]));
            }
    }
    else
    {
        for (std::size_t n = 0; n < numSamples; ++n)
            for (std::size_t c = 0; c < numChannels; ++c)
                clean[c] = crossover.processSample(band[c], channels[c][n]);
        equalised = clean;
    }

    for (std::size_t c = 0; c < numChannels; ++c)
        crossover.setChannelState(static_cast<int>(c), band[c]);
    lastBand = clean;
    keepShaperInStep(equalised, advanceDrive(numSamples), numChannels);
}

#if GRELVANE_SSE2
namespace
{
__m128 loadPair(const float* left, const float* right, std::size_t n) noexcept
{
    return _mm_unpacklo_ps(_mm_load_ss(left + n), _mm_load_ss(right + n));
}

float lane1(__m128 v) noexcept
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}

__m128 pair(const std::array<float, DistortionModule::maxChannels>& values) noexcept
{
    return _mm_setr_ps(values[0], values[1], 0.0f, 0.0f);
}

void store(std::array<float, DistortionModule::maxChannels>& values, __m128 v) noexcept
{
    values[0] = _mm_cvtss_f32(v);
    values[1] = lane1(v);
}

__m128 select(__m128 mask, __m128 ifSet, __m128 ifClear) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

// AntiderivativeTable::lookup for the two lanes, each lane exactly as it
// would compute alone. Made once per block, it keeps the table's ends at
// hand: the loop would read them again after every sample it writes, as far
// as the compiler knows the samples might be the table's.
class StereoLookup
{
public:
    using Table = grelvane::AntiderivativeTable;

    explicit StereoLookup(const Table& tableToRead) noexcept
        : table(tableToRead)
        , lowSlope(_mm_set1_ps(table.getCurveAtLowEnd()))
        , lowStart(_mm_set1_ps(table.getEntry(0)))
        , highSlope(_mm_set1_ps(table.getCurveAtHighEnd()))
        , highStart(_mm_set1_ps(table.getEntry(Table::numEntries - 1)))
    {
    }

    // The antiderivatives at lanes 0 and 1 of v.
    GRELVANE_ALWAYS_INLINE __m128 operator()(__m128 v) const noexcept
    {
        const __m128 q = position(v);
        const __m128i truncated = _mm_cvttps_epi32(q);
        const auto clampIndex = [](int j)
        { return j < 0 ? 0 : (j > Table::numEntries - 2 ? Table::numEntries - 2 : j); };
        const int j0 = clampIndex(_mm_cvtsi128_si32(truncated));
        const int j1 = clampIndex(_mm_cvtsi128_si32(_mm_shuffle_epi32(truncated, _MM_SHUFFLE(1, 1, 1, 1))));
        const __m128 atJ = _mm_setr_ps(table.getEntry(j0), table.getEntry(j1), 0.0f, 0.0f);
        const __m128 atNext = _mm_setr_ps(table.getEntry(j0 + 1), table.getEntry(j1 + 1), 0.0f, 0.0f);
        return interpolate(v, q, _mm_setr_ps(static_cast<float>(j0), static_cast<float>(j1), 0.0f, 0.0f), atJ,
                           atNext);
    }

    // The antiderivatives at all four lanes of v: two pairs for the price of
    // little more than one. Clamping the position before truncating it gives
    // the index that clamping after gives, for every position inside the
    // table (the others take the lines beyond its ends).
    GRELVANE_ALWAYS_INLINE __m128 four(__m128 v) const noexcept
    {
        const __m128 q = position(v);
        const __m128i j = _mm_cvttps_epi32(_mm_min_ps(
            _mm_max_ps(q, _mm_setzero_ps()), _mm_set1_ps(static_cast<float>(Table::numEntries - 2))));
        alignas(16) std::array<int, 4> index{};
        _mm_store_si128(reinterpret_cast<__m128i*>(index.data()), j);
        const __m128 atJ = _mm_setr_ps(table.getEntry(index[0]), table.getEntry(index[1]),
                                       table.getEntry(index[2]), table.getEntry(index[3]));
        const __m128 atNext = _mm_setr_ps(table.getEntry(index[0] + 1), table.getEntry(index[1] + 1),
                                          table.getEntry(index[2] + 1), table.getEntry(index[3] + 1));
        return interpolate(v, q, _mm_cvtepi32_ps(j), atJ, atNext);
    }

private:
    // The position of v in the table, in steps from its low end.
    static __m128 position(__m128 v) noexcept
    {
        return _mm_div_ps(_mm_add_ps(v, _mm_set1_ps(Table::range)), _mm_set1_ps(Table::step));
    }

    // Between the entries at index j and the next one, or the lines beyond the ends.
    GRELVANE_ALWAYS_INLINE __m128 interpolate(__m128 v, __m128 q, __m128 j, __m128 atJ,
                                              __m128 atNext) const noexcept
    {
        const __m128 range = _mm_set1_ps(Table::range);
        const __m128 belowLow = _mm_cmpngt_ps(v, _mm_set1_ps(-Table::range)); // NaN too, as in lookup()
        const __m128 aboveHigh = _mm_cmpge_ps(v, range);
        const __m128 low = _mm_add_ps(_mm_mul_ps(_mm_add_ps(v, range), lowSlope), lowStart);
        const __m128 high = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(v, range), highSlope), highStart);
        const __m128 w = _mm_sub_ps(q, j);
        const __m128 inside =
            _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), w), atJ), _mm_mul_ps(w, atNext));
        return select(belowLow, low, select(aboveHigh, high, inside));
    }

    const Table& table;
    __m128 lowSlope, lowStart, highSlope, highStart;
};
} // namespace

void DistortionModule::processStereo(float* left, float* right, std::size_t numSamples) noexcept
{
    // One loop per kind of midpoint shaping, so that the model's two-lane
    // form inlines into it.
    using Kind = grelvane::MidpointShaper::Kind;
    if (exactMidpoints)
        return processStereoWith<Kind::exact>(left, right, numSamples);

    switch (antiderivativeTable->getMidpointShaper().getKind())
    {
        case Kind::curve:
            return processStereoWith<Kind::curve>(left, right, numSamples);
        case Kind::analogTube:
            return processStereoWith<Kind::analogTube>(left, right, numSamples);
        case Kind::cubicClip:
            return processStereoWith<Kind::cubicClip>(left, right, numSamples);
        case Kind::sineClip:
            return processStereoWith<Kind::sineClip>(left, right, numSamples);
        case Kind::triangleFold:
            return processStereoWith<Kind::triangleFold>(left, right, numSamples);
        case Kind::westCoastFold:
            return processStereoWith<Kind::westCoastFold>(left, right, numSamples);
        case Kind::pieces:
            return processStereoWith<Kind::pieces>(left, right, numSamples);
        case Kind::ratioPieces:
            return processStereoWith<Kind::ratioPieces>(left, right, numSamples);
        default:
            return processStereoWith<Kind::exact>(left, right, numSamples);
    }
}

template <grelvane::MidpointShaper::Kind kind>
void DistortionModule::processStereoWith(float* left, float* right, std::size_t numSamples) noexcept
{
    if (midpointsPrevail)
        processStereoLoop<kind, true>(left, right, numSamples);
    else
        processStereoLoop<kind, false>(left, right, numSamples);
}

template <grelvane::MidpointShaper::Kind kind, bool midpointsMostly>
void DistortionModule::processStereoLoop(float* left, float* right, std::size_t numSamples) noexcept
{
    // As processFrames(), both channels in the lanes of one register. Where
    // both steps of a frame take the midpoint, the antiderivative of its
    // sample is needed only if a later step takes the difference quotient:
    // when most frames are like that, the lookup waits until a step needs
    // it, and then looks up both ends of the step at once. Otherwise every
    // frame looks it up at once, which costs least when most steps need it.
    //
    // A frame is shaped only once the crossovers have taken the two after
    // it: its shaping then runs alongside their filtering instead of after
    // it, and its branches depend on values known well before, so that a
    // mispredicted one (as on noise whose steps straddle the threshold)
    // discards little work. (One frame later gains less; three, nothing more.)
    const auto& table = *antiderivativeTable;
    const StereoLookup lookup(table);
    const auto midpoint = table.getMidpointShaper().getPair();
    const bool studioTape = usesTapeEq();
    const auto lowEdge = crossover.lowEdgeStereo();
    const auto highEdge = crossover.highEdgeStereo();
    auto band = crossover.loadStereo();
    __m128 previous = pair(previousInput);
    __m128 integralOfPrevious = pair(previousIntegral);
    bool integralKnown = true; // whether integralOfPrevious is that of previous yet
    std::size_t midpointFrames = 0;
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 threshold = _mm_set1_ps(grelvane::AntiderivativeTable::minimumDifference);

    // A filtered frame waiting to be shaped.
    struct Frame
    {
        std::size_t n = 0;
        __m128 x, clean, driven;
        float mix = 0.0f, output = 0.0f;
    };

    const auto shapeFrame = [&](const Frame& frame) GRELVANE_ALWAYS_INLINE_LAMBDA
    {
        const std::size_t n = frame.n;
        const __m128 x = frame.x;
        const __m128 clean = frame.clean;
        const __m128 driven = frame.driven;
        const float mix = frame.mix;
        const float output = frame.output;

        // A lane whose step is too short takes the model at its midpoint.
        const __m128 delta = _mm_sub_ps(driven, previous);
        const __m128 quotient = _mm_cmpgt_ps(_mm_andnot_ps(signBit, delta), threshold);
        const int quotientLanes = _mm_movemask_ps(quotient) & 3;
        __m128 shaped = _mm_setzero_ps();
        if constexpr (midpointsMostly)
        {
            if (quotientLanes != 0)
            {
                const __m128 both = lookup.four(_mm_movelh_ps(previous, driven));
                const __m128 integral = _mm_movehl_ps(both, both);
                shaped = _mm_div_ps(_mm_sub_ps(integral, both), delta);
                integralOfPrevious = integral;
            }
            else
            {
                ++midpointFrames;
            }
            integralKnown = quotientLanes != 0;
        }
        else
        {
            const __m128 integral = lookup(driven);
            shaped = _mm_div_ps(_mm_sub_ps(integral, integralOfPrevious), delta);
            integralOfPrevious = integral;
            if (quotientLanes == 0)
                ++midpointFrames;
        }
        // When midpoints prevail, nearly every frame needs one: no branch. A
        // lane that takes the quotient is shaped at 0 instead, where every
        // form is quick: beyond the fitted curves' range the form is the
        // model itself, which a loud step would otherwise pay for in vain.
        if (midpointsMostly || quotientLanes != 3)
        {
            const __m128 at =
                _mm_andnot_ps(quotient, _mm_mul_ps(_mm_add_ps(previous, driven), _mm_set1_ps(0.5f)));
            shaped = select(quotient, shaped, midpoint.template evaluate<kind>(at));
        }
        previous = driven;

        const __m128 out = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(shaped, clean), _mm_set1_ps(mix)), x),
                                      _mm_set1_ps(output));
        _mm_store_ss(left + n, out);
        right[n] = lane1(out);
    };

    // The last two filtered frames.
    Frame older{};
    Frame newer{};
    const auto processFrame = [&](std::size_t n, float drive, float mix, float output)
                                  GRELVANE_ALWAYS_INLINE_LAMBDA
    {
        const __m128 x = loadPair(left, right, n);
        const __m128 clean = BandCrossover::processStereo(lowEdge, highEdge, band, x);
        __m128 equalised = clean;
        if (studioTape)
            equalised = _mm_setr_ps(static_cast<float>(tapeEq[0].processSample(_mm_cvtss_f32(clean))),
                                    static_cast<float>(tapeEq[1].processSample(lane1(clean))), 0.0f, 0.0f);
        const __m128 driven = _mm_mul_ps(equalised, _mm_set1_ps(drive));
        if (n >= 2)
            shapeFrame(older);
        older = newer;
        newer = {n, x, clean, driven, mix, output};
    };

    forEachFrame(driveGain, mixAmount, outputGain, numSamples, processFrame);
    if (numSamples >= 2)
        shapeFrame(older);
    if (numSamples >= 1)
        shapeFrame(newer);

    if (!integralKnown)
        integralOfPrevious = lookup(previous);
    crossover.storeStereo(band);
    store(previousInput, previous);
    store(previousIntegral, integralOfPrevious);
    midpointsPrevail = 2 * midpointFrames > numSamples;
}

void DistortionModule::processIdleStereo(float* left, float* right, std::size_t numSamples) noexcept
{
    const auto lowEdge = crossover.lowEdgeStereo();
    const auto highEdge = crossover.highEdgeStereo();
    auto band = crossover.loadStereo();
    __m128 clean = _mm_setzero_ps();
    std::array<float, maxChannels> equalised{};

    if (usesTapeEq())
    {
        for (std::size_t n = 0; n < numSamples; ++n)
        {
            clean = BandCrossover::processStereo(lowEdge, highEdge, band, loadPair(left, right, n));
            equalised[0] = static_cast<float>(tapeEq[0].processSample(_mm_cvtss_f32(clean)));
            equalised[1] = static_cast<float>(tapeEq[1].processSample(lane1(clean)));
        }
    }
    else
    {
        for (std::size_t n = 0; n < numSamples; ++n)
            clean = BandCrossover::processStereo(lowEdge, highEdge, band, loadPair(left, right, n));
        store(equalised, clean);
    }

    crossover.storeStereo(band);
    store(lastBand, clean);
    keepShaperInStep(equalised, advanceDrive(numSamples), maxChannels);
}
#endif

void DistortionModule::followIdle(const DistortionModule& leader,
                                  juce::dsp::AudioBlock<float>& block) noexcept
{
    const Channels channels(block);
    if (channels.numSamples == 0)
        return;

    crossover.copyStateFrom(leader.crossover);
    lastBand = leader.lastBand;
    keepShaperInStep(lastBand, advanceDrive(channels.numSamples), channels.count);
    applyOutputGain(channels.pointers.data(), channels.count, channels.numSamples);
}

float DistortionModule::advanceDrive(std::size_t numSamples) noexcept
{
    return advance(driveGain, numSamples);
}

void DistortionModule::keepShaperInStep(const std::array<float, maxChannels>& lastEqualised, float lastDrive,
                                        std::size_t numChannels) noexcept
{
    for (std::size_t c = 0; c < numChannels; ++c)
    {
        previousInput[c] = lastEqualised[c] * lastDrive;
        previousIntegral[c] = antiderivativeTable->lookup(previousInput[c]);
    }
}

void DistortionModule::applyOutputGain(float* const* channels, std::size_t numChannels,
                                       std::size_t numSamples) noexcept
{
    if (outputGain.isSmoothing())
    {
        for (std::size_t n = 0; n < numSamples; ++n)
        {
            const float gain = outputGain.getNextValue();
            for (std::size_t c = 0; c < numChannels; ++c)
                channels[c][n] *= gain;
        }
    }
    else if (const float gain = outputGain.getTargetValue(); gain != 1.0f)
    {
        for (std::size_t c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply(channels[c], gain, static_cast<int>(numSamples));
    }
}
