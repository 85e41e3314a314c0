#pragma once

#include "engine/BandCrossover.h" // GRELVANE_SSE2
#include "engine/CurveTables.h"
#include "engine/WaveshaperModels.h"

#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

// The two-lane forms inline into the loops that call them, whatever the
// compiler's estimate of their size.
#if defined(__GNUC__)
#define GRELVANE_ALWAYS_INLINE inline __attribute__((always_inline))
#define GRELVANE_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
#elif defined(_MSC_VER)
#define GRELVANE_ALWAYS_INLINE __forceinline
#define GRELVANE_ALWAYS_INLINE_LAMBDA [[msvc::forceinline]]
#else
#define GRELVANE_ALWAYS_INLINE inline
#define GRELVANE_ALWAYS_INLINE_LAMBDA
#endif

namespace grelvane
{
struct TableChain;

// The model's value where two driven samples are too close for the
// anti-aliasing difference quotient and the step is shaped at its midpoint.
// Quiet, slow and DC-like material takes that branch at nearly every step,
// so it must cost little more than the quotient: each model has a form that
// evaluates two samples (the two channels) at once, inline, without a call.
//
// - Models whose arithmetic is cheap (the analog tube, Cubic, Triangle and
//   West Coast models) are computed as the model computes them, operation
//   for operation: the value is the model's, bit for bit.
// - The models made of two table lookups (Warm Tube, Console I to IV, UK 73
//   and UK 4K) are straight lines between kinks, as functions of the
//   position in the first table they read (for Console III and IV and the
//   UK models a ratio |z| / (|z| + 3)): kinks where that table's entries
//   lie and where the second one's position passes its entries. Each cell
//   of that position holds at most one kink, and the lines either side of
//   it: one lookup instead of two, and no double precision.
// - Soft Clip's Sine is its sine's series between -1 and 1 (its second
//   derivative jumps at either end, which no cubic curve follows closely).
// - The smooth models whose evaluation is dear (Magnetic and Studio Tape,
//   Tanh, the diodes, Sine Fold) read a piecewise cubic curve through the
//   values the antiderivative table samples the model at, the midpoints of
//   its steps, so the curve costs no evaluation of its own. Beyond the
//   curve, which spans the input -12..12 as the table does, they are the
//   model itself.
// - Magnetic Tape's curve passes through the Langevin function itself,
//   computed in double precision: near zero the model's single-precision
//   formula cancels, to steps of one rounding of 1/z that no curve could
//   follow, and the curve is the closer of the two to the function.
//
// Every quick form stays within 1e-6 of the model's output scale (its
// largest magnitude over -12..12), and gives 0 at 0 as every model does.
class MidpointShaper
{
public:
    enum class Kind
    {
        exact, // the model, one sample at a time
        curve,
        analogTube,
        cubicClip,
        sineClip,
        triangleFold,
        westCoastFold,
        pieces,     // Warm Tube, Console I and II
        ratioPieces // Console III and IV, UK 73 and UK 4K
    };

    // The grid the antiderivative table samples the model on: the midpoints
    // of its steps of 3/1024 across -12..12.
    static constexpr int tableSteps = 8192;
    static constexpr double tableRange = 12.0;

    // A cell of the fitted curve spans three of those steps: four
    // coefficients of a cubic in the distance from the cell's centre, in
    // units of 1/1024 of the model's (prescaled) input.
    static constexpr std::size_t stepsPerCell = 3;
    struct alignas(16) Cell
    {
        float c0, c1, c2, c3;
    };

    // A cell of a model made of table lookups: the line through the model's
    // value at `kink` with the slope below or above it.
    struct alignas(16) Piece
    {
        float kink, atKink, slopeAbove, slopeBelowLessAbove;
    };

#if GRELVANE_SSE2
    // The two-lane form, a small value to copy into the loop that calls it,
    // so that its constants can live in registers there. It reads the
    // shaper's cells, so the shaper must outlive it.
    class Pair
    {
    public:
        // The values at lanes 0 and 1 of x (lanes 2 and 3 of the result are
        // unspecified), for the kind of this model known at compile time.
        template <Kind k>
        __m128 evaluate(__m128 x) const noexcept;

        // The same for whatever kind this is.
        __m128 evaluate(__m128 x) const noexcept;

    private:
        friend class MidpointShaper;

        __m128 exact(__m128 x) const noexcept;
        __m128 curve(__m128 x) const noexcept;
        __m128 analogTube(__m128 x) const noexcept;
        __m128 cubicClip(__m128 x) const noexcept;
        __m128 sineClip(__m128 x) const noexcept;
        __m128 triangleFold(__m128 x) const noexcept;
        __m128 westCoastFold(__m128 x) const noexcept;
        template <Kind k>
        __m128 piecewise(__m128 x) const noexcept;

        Kind kind = Kind::exact;
        ShaperFunction model = nullptr;

        // The curve, in cells numbered from its low end, in units of 1/1024
        // of the prescaled input.
        const Cell* cells = nullptr;
        float curveScale = 0.0f; // the prescale times 1024
        float curveLimit = 0.0f; // the end of the range
        float firstStart = 0.0f; // where the first cell starts
        float firstCentre = 0.0f;
        float cellWidth = 0.0f;
        float cellsPerUnit = 0.0f; // 1 / cellWidth
        float lastCell = 0.0f;

        // The table of an analog tube model.
        const std::array<float, 4097>* tubeCurve = nullptr;

        // The models made of table lookups, in cells of the position in
        // their first table; a negative input reads the cells from an offset.
        const Piece* pieces = nullptr;
        float pieceScale = 0.0f; // the position per |x|, or for a ratio z per |x|
        float piecesPerUnit = 0.0f;
        int negativeOffset = 0;
    };
#endif

    // For a model of an algorithm, from the model's values where the
    // antiderivative table samples it, at the midpoints of its steps. The
    // model index is clamped like the catalogue clamps it.
    void build(int algorithm, int model, std::span<const float> atStepMidpoints);

    Kind getKind() const noexcept
    {
        return form.kind;
    }

    // The value at x (for one channel, bit for bit what each lane of the
    // two-lane form gives).
    float evaluate(float x) const noexcept;

#if GRELVANE_SSE2
    Pair getPair() const noexcept
    {
        Pair pair = form;
        pair.cells = cells.data();
        pair.pieces = pieces.data();
        return pair;
    }
#endif

private:
#if GRELVANE_SSE2
    Pair form;
#else
    struct
    {
        Kind kind = Kind::exact;
        ShaperFunction model = nullptr;
    } form;
#endif

    // The curve: the model is a function of prescale * x as the model rounds
    // it, and the curve follows that function.
    void fitCurve(float prescale, const std::function<double(std::size_t)>& atNode);

    // The input at a node of the curve: the midpoint of step i of the
    // table's grid (i from 1 to tableSteps) is node i, and nodes 0 and
    // tableSteps + 1 lie one step beyond either end.
    static double nodeInput(std::size_t node) noexcept;

    // A model made of table lookups, as lines between its kinks, for
    // positive and negative inputs.
    void fillPieces(const TableChain& above, const TableChain& below);

    std::vector<Cell> cells;
    std::vector<Piece> pieces;
};

#if GRELVANE_SSE2
template <MidpointShaper::Kind k>
GRELVANE_ALWAYS_INLINE __m128 MidpointShaper::Pair::evaluate(__m128 x) const noexcept
{
    if constexpr (k == Kind::curve)
        return curve(x);
    else if constexpr (k == Kind::analogTube)
        return analogTube(x);
    else if constexpr (k == Kind::cubicClip)
        return cubicClip(x);
    else if constexpr (k == Kind::sineClip)
        return sineClip(x);
    else if constexpr (k == Kind::triangleFold)
        return triangleFold(x);
    else if constexpr (k == Kind::westCoastFold)
        return westCoastFold(x);
    else if constexpr (k == Kind::pieces || k == Kind::ratioPieces)
        return piecewise<k>(x);
    else
        return exact(x);
}

namespace midpoint_detail
{
inline __m128 select(__m128 mask, __m128 ifSet, __m128 ifClear) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

inline float lane1(__m128 v) noexcept
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}

inline int lane1(__m128i v) noexcept
{
    return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1)));
}

} // namespace midpoint_detail

GRELVANE_ALWAYS_INLINE __m128 MidpointShaper::Pair::curve(__m128 x) const noexcept
{
    using namespace midpoint_detail;
    // The position: the model's own rounding of the prescaled input, times a
    // power of two, so exact.
    const __m128 s = _mm_mul_ps(x, _mm_set1_ps(curveScale));
    const __m128 outside =
        _mm_cmpnle_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), s), _mm_set1_ps(curveLimit)); // NaN too

    // The cell: rounding may pick a neighbour for a position at a boundary,
    // whose cubic holds there as well. Cells are centred on multiples of 1/4,
    // so the distance from the centre is exact.
    const __m128 cell = _mm_min_ps(
        _mm_mul_ps(_mm_sub_ps(s, _mm_set1_ps(firstStart)), _mm_set1_ps(cellsPerUnit)), _mm_set1_ps(lastCell));
    const __m128i index = _mm_cvttps_epi32(_mm_andnot_ps(outside, cell));
    const __m128 t = _mm_sub_ps(
        s, _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(index), _mm_set1_ps(cellWidth)), _mm_set1_ps(firstCentre)));

    const __m128 cell0 = _mm_load_ps(&cells[_mm_cvtsi128_si32(index)].c0);
    const __m128 cell1 = _mm_load_ps(&cells[lane1(index)].c0);
    const __m128 low = _mm_unpacklo_ps(cell0, cell1);  // c0 c0 c1 c1
    const __m128 high = _mm_unpackhi_ps(cell0, cell1); // c2 c2 c3 c3
    __m128 v = _mm_add_ps(_mm_mul_ps(_mm_movehl_ps(high, high), t), high);
    v = _mm_add_ps(_mm_mul_ps(v, t), _mm_movehl_ps(low, low));
    v = _mm_add_ps(_mm_mul_ps(v, t), low);

    if (const int lanes = _mm_movemask_ps(outside) & 3; lanes != 0)
    {
        const float v0 = (lanes & 1) != 0 ? model(_mm_cvtss_f32(x)) : _mm_cvtss_f32(v);
        const float v1 = (lanes & 2) != 0 ? model(lane1(x)) : lane1(v);
        v = _mm_setr_ps(v0, v1, 0.0f, 0.0f);
    }
    return v;
}

GRELVANE_ALWAYS_INLINE __m128 MidpointShaper::Pair::analogTube(__m128 x) const noexcept
{
    using namespace midpoint_detail;
    const auto& table = *tubeCurve;
    const __m128 belowLow = _mm_cmple_ps(x, _mm_set1_ps(-12.0f));
    const __m128 aboveHigh = _mm_cmpge_ps(x, _mm_set1_ps(12.0f));
    const __m128 p = _mm_mul_ps(_mm_add_ps(x, _mm_set1_ps(12.0f)), _mm_set1_ps(170.66667f));
    // Just below 12, p can round up to 4096; a NaN lands there as well.
    const __m128 inside =
        _mm_andnot_ps(_mm_or_ps(belowLow, aboveHigh), _mm_cmplt_ps(p, _mm_set1_ps(4096.0f)));
    const __m128 position = _mm_and_ps(inside, p);
    const __m128i index = _mm_cvttps_epi32(position);
    const auto i0 = static_cast<std::size_t>(_mm_cvtsi128_si32(index));
    const auto i1 = static_cast<std::size_t>(lane1(index));
    const __m128 atIndex = _mm_setr_ps(table[i0], table[i1], 0.0f, 0.0f);
    const __m128 atNext = _mm_setr_ps(table[i0 + 1], table[i1 + 1], 0.0f, 0.0f);
    const __m128 between = _mm_add_ps(
        atIndex, _mm_mul_ps(_mm_sub_ps(atNext, atIndex), _mm_sub_ps(position, _mm_cvtepi32_ps(index))));
    return select(belowLow, _mm_set1_ps(table[0]), select(inside, between, _mm_set1_ps(table[4096])));
}

GRELVANE_ALWAYS_INLINE __m128 MidpointShaper::Pair::cubicClip(__m128 x) const noexcept
{
    using namespace midpoint_detail;
    const __m128 half = _mm_mul_ps(_mm_set1_ps(0.5f), x);
    const __m128 curve = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(1.5f), x), _mm_mul_ps(_mm_mul_ps(half, x), x));
    return select(_mm_cmpge_ps(x, _mm_set1_ps(1.0f)), _mm_set1_ps(1.0f),
                  select(_mm_cmple_ps(x, _mm_set1_ps(-1.0f)), _mm_set1_ps(-1.0f), curve));
}

GRELVANE_ALWAYS_INLINE __m128 MidpointShaper::Pair::sineClip(__m128 x) const noexcept
{
    using namespace midpoint_detail;
    // sin z for the model's z = 1.5707964 x, between -1 and 1 of x: its series
    // to z^11, within 6e-8 up to pi / 2. The model's second derivative jumps
    // at either end, where no cubic curve would follow it closely enough.
    const __m128 z = _mm_mul_ps(_mm_set1_ps(1.5707964f), x);
    const __m128 z2 = _mm_mul_ps(z, z);
    __m128 p = _mm_set1_ps(-1.0f / 39916800.0f);
    for (const float coefficient : {1.0f / 362880.0f, -1.0f / 5040.0f, 1.0f / 120.0f, -1.0f / 6.0f, 1.0f})
        p = _mm_add_ps(_mm_mul_ps(p, z2), _mm_set1_ps(coefficient));
    return select(_mm_cmpge_ps(x, _mm_set1_ps(1.0f)), _mm_set1_ps(1.0f),
                  select(_mm_cmple_ps(x, _mm_set1_ps(-1.0f)), _mm_set1_ps(-1.0f), _mm_mul_ps(p, z)));
}

GRELVANE_ALWAYS_INLINE __m128 MidpointShaper::Pair::triangleFold(__m128 x) const noexcept
{
    using namespace midpoint_detail;
    // fmod(x, 4) is exact, and so is x - 4 * trunc(x / 4) while the quotient
    // fits an int; its zero takes the sign of x, as fmod's does.
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 magnitude = _mm_andnot_ps(signBit, x);

    // Within one of zero, fmod leaves x as it is; a negative x then goes
    // round through x + 4.
    if ((_mm_movemask_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(1.0f))) & 3) == 3)
        return select(_mm_cmplt_ps(x, _mm_setzero_ps()),
                      _mm_sub_ps(_mm_add_ps(x, _mm_set1_ps(4.0f)), _mm_set1_ps(4.0f)), x);

    const __m128 large = _mm_cmpnlt_ps(magnitude, _mm_set1_ps(16777216.0f)); // NaN too
    if ((_mm_movemask_ps(large) & 3) != 0)
        return exact(x);

    const __m128 quotient = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(x, _mm_set1_ps(0.25f))));
    __m128 a = _mm_sub_ps(x, _mm_mul_ps(quotient, _mm_set1_ps(4.0f)));
    a = select(_mm_cmpeq_ps(a, _mm_setzero_ps()), _mm_and_ps(signBit, x), a);
    a = select(_mm_cmplt_ps(a, _mm_setzero_ps()), _mm_add_ps(a, _mm_set1_ps(4.0f)), a);
    return select(_mm_cmplt_ps(a, _mm_set1_ps(1.0f)), a,
                  select(_mm_cmplt_ps(a, _mm_set1_ps(3.0f)), _mm_sub_ps(_mm_set1_ps(2.0f), a),
                         _mm_sub_ps(a, _mm_set1_ps(4.0f))));
}

GRELVANE_ALWAYS_INLINE __m128 MidpointShaper::Pair::westCoastFold(__m128 x) const noexcept
{
    using namespace midpoint_detail;
    const __m128 z = _mm_mul_ps(_mm_set1_ps(3.0f), x);
    const __m128 a = _mm_andnot_ps(_mm_set1_ps(-0.0f), z);
    __m128 c = _mm_mul_ps(_mm_set1_ps(5.0f), z);

    // Up to the first fold, no stage joins in.
    if ((_mm_movemask_ps(_mm_cmpgt_ps(a, _mm_set1_ps(0.6f))) & 3) == 0)
        return _mm_mul_ps(c, _mm_set1_ps(0.29481f));

    const __m128 s = select(_mm_cmplt_ps(z, _mm_setzero_ps()), _mm_set1_ps(-1.0f), _mm_set1_ps(1.0f));

    const auto stage = [&](float threshold, float slope, float offset, float gain, bool add)
    {
        const __m128 term =
            _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(z, _mm_set1_ps(slope)), _mm_mul_ps(s, _mm_set1_ps(offset))),
                       _mm_set1_ps(gain));
        c = select(_mm_cmpgt_ps(a, _mm_set1_ps(threshold)), add ? _mm_add_ps(c, term) : _mm_sub_ps(c, term),
                   c);
    };
    stage(0.6f, 0.8333f, 0.5f, 12.0f, false);
    stage(2.994f, 0.3768f, 1.1281f, 27.777f, false);
    stage(5.46f, 0.2829f, 1.5446f, 21.428f, false);
    stage(1.8f, 0.5743f, 1.0338f, 17.647f, true);
    stage(4.08f, 0.2673f, 1.0907f, 36.363f, true);
    return _mm_mul_ps(c, _mm_set1_ps(0.29481f));
}

template <MidpointShaper::Kind k>
GRELVANE_ALWAYS_INLINE __m128 MidpointShaper::Pair::piecewise(__m128 x) const noexcept
{
    using namespace midpoint_detail;
    // The position in the first table, at most its last entry (a NaN too,
    // which reads the last entry as the model does).
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 magnitude = _mm_andnot_ps(signBit, x);
    __m128 v;
    if constexpr (k == Kind::ratioPieces)
    {
        const __m128 z = _mm_mul_ps(magnitude, _mm_set1_ps(pieceScale));
        v = _mm_mul_ps(_mm_div_ps(z, _mm_add_ps(z, _mm_set1_ps(3.0f))),
                       _mm_set1_ps(static_cast<float>(shortCurveScale)));
    }
    else
    {
        v = _mm_mul_ps(magnitude, _mm_set1_ps(pieceScale));
    }
    v = _mm_min_ps(v, _mm_set1_ps(199.0f));

    // The cell, from the other half for a negative input (sign bit set).
    __m128i index = _mm_cvttps_epi32(_mm_mul_ps(v, _mm_set1_ps(piecesPerUnit)));
    index = _mm_add_epi32(
        index, _mm_and_si128(_mm_srai_epi32(_mm_castps_si128(x), 31), _mm_set1_epi32(negativeOffset)));
    const __m128 piece0 = _mm_load_ps(&pieces[_mm_cvtsi128_si32(index)].kink);
    const __m128 piece1 = _mm_load_ps(&pieces[lane1(index)].kink);
    const __m128 low = _mm_unpacklo_ps(piece0, piece1);  // kink kink atKink atKink
    const __m128 high = _mm_unpackhi_ps(piece0, piece1); // slopes above, below less above
    const __m128 below = _mm_cmplt_ps(v, low);
    const __m128 slope = _mm_add_ps(high, _mm_and_ps(below, _mm_movehl_ps(high, high)));
    const __m128 y = _mm_add_ps(_mm_movehl_ps(low, low), _mm_mul_ps(_mm_sub_ps(v, low), slope));
    return _mm_or_ps(y, _mm_and_ps(signBit, x));
}

GRELVANE_ALWAYS_INLINE __m128 MidpointShaper::Pair::exact(__m128 x) const noexcept
{
    return _mm_setr_ps(model(_mm_cvtss_f32(x)), model(midpoint_detail::lane1(x)), 0.0f, 0.0f);
}
#endif
} // namespace grelvane
