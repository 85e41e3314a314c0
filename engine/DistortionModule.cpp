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

// Calls processFrame(n, drive, mix, output, settled) for each of the block's
// frames: the smoothers advance once per frame, shared by the channels;
// settled (a std::bool_constant, so that a loop may keep the values in
// registers), their targets stand for the whole block.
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
            processFrame(n, drive, mix, output, std::false_type{});
        }
    }
    else
    {
        const float drive = driveGain.getTargetValue();
        const float mix = mixAmount.getTargetValue();
        const float output = outputGain.getTargetValue();
        for (std::size_t n = 0; n < numSamples; ++n)
            processFrame(n, drive, mix, output, std::true_type{});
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

    const auto processFrame = [&](std::size_t n, float drive, float mix, float output, auto /*settled*/)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const auto ch = static_cast<std::size_t>(c);
            float& sample = channels[c][n];
            const float x = sample;

            const float clean = crossover.processSample(band[ch], x);
            const float equalised = studioTape ? static_cast<float>(tapeEq[ch].processSample(clean)) : clean;
            const float driven = equalised * drive;
            double integral = 0.0;
            if constexpr (!midpointsMostly)
                integral = table.lookup(driven);

            // First-order antiderivative anti-aliasing; two driven samples too
            // close for the difference quotient take the model at their
            // midpoint. The quotient is taken in double precision.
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
                shaped =
                    static_cast<float>((integral - integralOfPrevious[ch]) /
                                       (static_cast<double>(driven) - static_cast<double>(previous[ch])));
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

__m128d pair(const std::array<double, DistortionModule::maxChannels>& values) noexcept
{
    return _mm_loadu_pd(values.data());
}

void store(std::array<double, DistortionModule::maxChannels>& values, __m128d v) noexcept
{
    _mm_storeu_pd(values.data(), v);
}

__m128d select(__m128d mask, __m128d ifSet, __m128d ifClear) noexcept
{
    return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, ifClear));
}

__m128 select(__m128 mask, __m128 ifSet, __m128 ifClear) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

// AntiderivativeTable::lookup for the two lanes, each lane exactly as it
// would compute alone, in the two lanes of a double register. Made once per
// block, it keeps the table's ends at hand: the loop would read them again
// after every sample it writes, as far as the compiler knows the samples
// might be the table's.
class StereoLookup
{
public:
    using Table = grelvane::AntiderivativeTable;

    StereoLookup(const Table& tableToRead, bool kinksAreDense) noexcept
        : nodes(tableToRead.getNodes())
        , kinkIndex(tableToRead.getKinkIndex())
        , kinks(tableToRead.getKinks())
        , kinkPairs(tableToRead.getKinkPairs())
        , denseKinks(kinksAreDense && kinkPairs != nullptr)
        , lowSlope(_mm_set1_pd(tableToRead.getCurveAtLowEnd()))
        , highSlope(_mm_set1_pd(tableToRead.getCurveAtHighEnd()))
        , highStart(_mm_set1_pd(tableToRead.getIntegralAtHighEnd()))
    {
    }

    // The antiderivatives at lanes 0 and 1 of v; counts the lookups where
    // either lane's step holds a kink.
    GRELVANE_ALWAYS_INLINE __m128d operator()(__m128 v, std::size_t& kinkedSteps) const noexcept
    {
        const __m128d x = _mm_cvtps_pd(v);
        const __m128d range = _mm_set1_pd(Table::range);
        // At or beyond either end, or NaN, as in lookup().
        const __m128d outside = _mm_cmpnlt_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), x), range);

        // Outside the table the position is 0, so that the index stays
        // inside; inside, it stays below the last step's end (12 less one
        // rounding of a float, times 1024 / 3).
        const __m128d q =
            _mm_andnot_pd(outside, _mm_mul_pd(_mm_add_pd(x, range), _mm_set1_pd(Table::stepsPerUnit)));
        const __m128i truncated = _mm_cvttpd_epi32(q);
        const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(truncated));
        const auto j0 = static_cast<std::uint32_t>(both);
        const auto j1 = static_cast<std::uint32_t>(both >> 32);
        const __m128d t = _mm_sub_pd(q, _mm_cvtepi32_pd(truncated));

        // The kinks of a step that holds some change its end node; where
        // every step takes its kinks, a step's pair holds that node as they
        // change it, to be read in place of the next node.
        const auto* n0 = &nodes[j0].integral;
        const auto* n1 = &nodes[j1].integral;
        const auto* e0 = n0 + 2;
        const auto* e1 = n1 + 2;
        const Table::KinkPair* pair0 = nullptr;
        const Table::KinkPair* pair1 = nullptr;
        if (denseKinks)
        {
            const auto i0 = kinkIndex[j0];
            const auto i1 = kinkIndex[j1];
            pair0 = &kinkPairs[i0];
            pair1 = &kinkPairs[i1];
            e0 = i0 != 0 ? &pair0->end.integral : e0;
            e1 = i1 != 0 ? &pair1->end.integral : e1;
        }
        const __m128d start0 = _mm_load_pd(n0);
        const __m128d start1 = _mm_load_pd(n1);
        const __m128d end0 = _mm_load_pd(e0);
        const __m128d end1 = _mm_load_pd(e1);
        const __m128d startIntegral = _mm_unpacklo_pd(start0, start1);
        const __m128d startSlope = _mm_unpackhi_pd(start0, start1);
        __m128d endIntegral = _mm_unpacklo_pd(end0, end1);
        __m128d endSlope = _mm_unpackhi_pd(end0, end1);

        // A step without kinks would add exactly 0, so where most steps hold
        // none, only those that do take them. Where many do, every step
        // takes them, both lanes' pairs in one register: a kink that does
        // not jump adds d (0 + d c), which d (d c) equals but for the sign of
        // a zero, and adding the empty slots' 0 before summing, as
        // kinkTerms() does, makes every zero positive.
        __m128d kinked = _mm_setzero_pd();
        if (denseKinks)
        {
            const __m128 first0 = _mm_load_ps(pair0->at.data());
            const __m128 first1 = _mm_load_ps(pair1->at.data());
            const __m128 at = _mm_shuffle_ps(first0, first1, _MM_SHUFFLE(1, 0, 1, 0));
            const __m128 curvature = _mm_shuffle_ps(first0, first1, _MM_SHUFFLE(3, 2, 3, 2));
            const __m128 tf = _mm_cvtpd_ps(t);
            const __m128 past = _mm_sub_ps(_mm_unpacklo_ps(tf, tf), at);
            const __m128 d = _mm_and_ps(_mm_cmpgt_ps(past, _mm_setzero_ps()), past);
            const __m128 term = _mm_add_ps(_mm_mul_ps(d, _mm_mul_ps(d, curvature)), _mm_setzero_ps());
            const __m128 sums = _mm_add_ps(term, _mm_shuffle_ps(term, term, _MM_SHUFFLE(2, 3, 0, 1)));
            kinked = _mm_cvtps_pd(_mm_shuffle_ps(sums, sums, _MM_SHUFFLE(2, 0, 2, 0)));
            // An empty slot lies beyond the step. (Counted from the slots: a
            // count from the indices would lead the compiler to branch on it.)
            kinkedSteps += _mm_movemask_ps(_mm_cmplt_ps(at, _mm_set1_ps(1.5f))) != 0 ? 1 : 0;
        }
        else if (kinkIndex != nullptr)
        {
            const auto i0 = kinkIndex[j0];
            const auto i1 = kinkIndex[j1];
            if ((i0 | i1) != 0)
            {
                ++kinkedSteps;
                const auto& k0 = kinks[i0];
                const auto& k1 = kinks[i1];
                endIntegral = _mm_sub_pd(endIntegral, _mm_setr_pd(k0.atEnd, k1.atEnd));
                endSlope = _mm_sub_pd(endSlope, _mm_setr_pd(k0.slopeAtEnd, k1.slopeAtEnd));
                const __m128 tf = _mm_cvtpd_ps(t);
                kinked = _mm_setr_pd(kinkTerms(k0, _mm_shuffle_ps(tf, tf, _MM_SHUFFLE(0, 0, 0, 0))),
                                     kinkTerms(k1, _mm_shuffle_ps(tf, tf, _MM_SHUFFLE(1, 1, 1, 1))));
            }
        }

        // Table::cubic, operation for operation.
        const __m128d rise = _mm_sub_pd(endIntegral, startIntegral);
        const __m128d two = _mm_set1_pd(2.0);
        const __m128d quadratic =
            _mm_sub_pd(_mm_sub_pd(_mm_mul_pd(_mm_set1_pd(3.0), rise), _mm_mul_pd(two, startSlope)), endSlope);
        const __m128d cubic = _mm_sub_pd(_mm_add_pd(startSlope, endSlope), _mm_mul_pd(two, rise));
        __m128d inside = _mm_add_pd(quadratic, _mm_mul_pd(t, cubic));
        inside = _mm_add_pd(startSlope, _mm_mul_pd(t, inside));
        inside = _mm_add_pd(startIntegral, _mm_mul_pd(t, inside));
        // Without kinks the terms are 0, and adding 0 would change nothing:
        // the integral at a node is never -0, so neither is the cubic.
        if (kinkIndex != nullptr)
            inside = _mm_add_pd(inside, kinked);
        // Beyond the ends the lines, rarely needed.
        if (_mm_movemask_pd(outside) == 0)
            return inside;

        const __m128d belowLow = _mm_cmpngt_pd(x, _mm_set1_pd(-Table::range)); // NaN too, as in lookup()
        const __m128d aboveHigh = _mm_cmpge_pd(x, range);
        const __m128d low = _mm_mul_pd(_mm_add_pd(x, range), lowSlope);
        const __m128d high = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(x, range), highSlope), highStart);
        return select(belowLow, low, select(aboveHigh, high, inside));
    }

private:
    // Table::kinkTerms for the fraction t in every lane.
    static double kinkTerms(const Table::Kinks& k, __m128 t) noexcept
    {
        const __m128 past = _mm_sub_ps(t, _mm_load_ps(k.at.data()));
        const __m128 d = _mm_and_ps(_mm_cmpgt_ps(past, _mm_setzero_ps()), past);
        const __m128 term = _mm_mul_ps(
            d, _mm_add_ps(_mm_load_ps(k.jump.data()), _mm_mul_ps(d, _mm_load_ps(k.curvature.data()))));
        const __m128 pairs = _mm_add_ps(term, _mm_movehl_ps(term, term)); // 0 + 2, 1 + 3
        return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1))));
    }

    const Table::Node* nodes;
    const std::uint16_t* kinkIndex;
    const Table::Kinks* kinks;
    const Table::KinkPair* kinkPairs;
    const bool denseKinks;
    __m128d lowSlope, highSlope, highStart;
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
    // it. Otherwise every frame looks it up at once, which costs least when
    // most steps need it.
    //
    // The two crossovers share one register (BandCrossover::Pipeline), the
    // high edge a few frames behind the low one. A frame is shaped only once
    // the crossovers have taken the two after it: its shaping then runs
    // alongside their filtering instead of after it, and its branches depend
    // on values known well before, so that a mispredicted one (as on noise
    // whose steps straddle the threshold) discards little work. (One frame
    // later gains less; three, nothing more.) Its input sample is read again
    // then, rather than kept, which leaves more registers to the rest.
    const auto& table = *antiderivativeTable;
    const StereoLookup lookup(table, kinksPrevail);
    std::size_t kinkedSteps = 0; // lookups where either lane's step holds a kink
    const auto midpoint = table.getMidpointShaper().getPair();
    const bool studioTape = usesTapeEq();
    using Pipeline = BandCrossover::Pipeline;
    Pipeline bands(crossover);
    Pipeline::Waiting waiting;
    __m128 previous = pair(previousInput);
    __m128d previousWide = _mm_cvtps_pd(previous); // in double precision
    __m128d integralOfPrevious = pair(previousIntegral);
    bool integralKnown = true; // whether integralOfPrevious is that of previous yet
    std::size_t midpointFrames = 0;
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 threshold = _mm_set1_ps(grelvane::AntiderivativeTable::minimumDifference);

    // A filtered frame waiting to be shaped, with its mix and output gain
    // while they ramp.
    struct Frame
    {
        std::size_t n = 0;
        __m128 clean, driven;
        float mix = 0.0f, output = 0.0f;
    };

    const auto shapeFrame = [&](const Frame& frame, __m128 mix, __m128 output) GRELVANE_ALWAYS_INLINE_LAMBDA
    {
        const std::size_t n = frame.n;
        const __m128 x = loadPair(left, right, n);
        const __m128 clean = frame.clean;
        const __m128 driven = frame.driven;

        // A lane whose step is too short takes the model at its midpoint;
        // the others take the difference quotient, in double precision.
        const __m128 delta = _mm_sub_ps(driven, previous);
        const __m128 quotient = _mm_cmpgt_ps(_mm_andnot_ps(signBit, delta), threshold);
        const int quotientLanes = _mm_movemask_ps(quotient) & 3;
        const auto differenceQuotient = [&](__m128d integral, __m128d integralBefore)
        {
            const __m128d span = _mm_sub_pd(_mm_cvtps_pd(driven), previousWide);
            return _mm_cvtpd_ps(_mm_div_pd(_mm_sub_pd(integral, integralBefore), span));
        };
        __m128 shaped = _mm_setzero_ps();
        if constexpr (midpointsMostly)
        {
            if (quotientLanes != 0)
            {
                if (!integralKnown)
                    integralOfPrevious = lookup(previous, kinkedSteps);
                const __m128d integral = lookup(driven, kinkedSteps);
                shaped = differenceQuotient(integral, integralOfPrevious);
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
            const __m128d integral = lookup(driven, kinkedSteps);
            shaped = differenceQuotient(integral, integralOfPrevious);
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
        previousWide = _mm_cvtps_pd(driven);

        const __m128 out = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(shaped, clean), mix), x), output);
        _mm_store_ss(left + n, out);
        right[n] = lane1(out);
    };

    // Settled, the mix and the output gain are held in registers for the block.
    const __m128 settledMix = _mm_set1_ps(mixAmount.getTargetValue());
    const __m128 settledOutput = _mm_set1_ps(outputGain.getTargetValue());
    const auto shape = [&](const Frame& frame, auto settled) GRELVANE_ALWAYS_INLINE_LAMBDA
    {
        if constexpr (decltype(settled)::value)
            shapeFrame(frame, settledMix, settledOutput);
        else
            shapeFrame(frame, _mm_set1_ps(frame.mix), _mm_set1_ps(frame.output));
    };

    // The last two filtered frames.
    Frame older{};
    Frame newer{};
    const auto processFrame = [&](std::size_t n, float drive, float mix, float output, auto settled)
                                  GRELVANE_ALWAYS_INLINE_LAMBDA
    {
        const __m128 clean = n + Pipeline::lag < numSamples
                                 ? bands.both(waiting, loadPair(left, right, n + Pipeline::lag), n)
                                 : bands.highOnly(waiting, n);
        __m128 equalised = clean;
        if (studioTape)
            equalised = _mm_setr_ps(static_cast<float>(tapeEq[0].processSample(_mm_cvtss_f32(clean))),
                                    static_cast<float>(tapeEq[1].processSample(lane1(clean))), 0.0f, 0.0f);
        const __m128 driven = _mm_mul_ps(equalised, _mm_set1_ps(drive));
        if (n >= 2)
            shape(older, settled);
        older = newer;
        newer = {n, clean, driven, mix, output};
    };

    for (std::size_t n = 0; n < std::min(numSamples, Pipeline::lag); ++n)
        bands.lowOnly(waiting, loadPair(left, right, n), n);
    forEachFrame(driveGain, mixAmount, outputGain, numSamples, processFrame);
    // Each frame holds the mix and output gain it was given, settled or not.
    if (numSamples >= 2)
        shape(older, std::false_type{});
    if (numSamples >= 1)
        shape(newer, std::false_type{});

    if (!integralKnown)
        integralOfPrevious = lookup(previous, kinkedSteps);
    bands.store(crossover);
    store(previousInput, previous);
    store(previousIntegral, integralOfPrevious);
    midpointsPrevail = 2 * midpointFrames > numSamples;
    kinksPrevail = 4 * kinkedSteps > numSamples;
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
