#include "engine/MidpointShaper.h"

#include <algorithm>

namespace grelvane
{
namespace
{
[[maybe_unused]] float sineOf(float z) noexcept
{
    return std::sin(z);
}

// The cubic through four points (t, y), as coefficients of 1, t, t^2, t^3.
[[maybe_unused]] std::array<double, 4> cubicThrough(const std::array<double, 4>& t,
                                                    const std::array<double, 4>& y) noexcept
{
    // Newton's divided differences, then expanded.
    std::array<double, 4> d = y;
    for (std::size_t order = 1; order < 4; ++order)
        for (std::size_t k = 3; k >= order; --k)
            d[k] = (d[k] - d[k - 1]) / (t[k] - t[k - order]);

    // p(t) = d0 + (t - t0) (d1 + (t - t1) (d2 + (t - t2) d3)), expanded from
    // the innermost factor out; coefficients lowest first.
    std::array<double, 4> p{d[3], 0.0, 0.0, 0.0};
    for (std::size_t k = 3; k-- > 0;)
    {
        std::array<double, 4> q{};
        for (std::size_t i = 0; i + 1 < 4; ++i)
        {
            q[i] -= t[k] * p[i];
            q[i + 1] += p[i];
        }
        q[0] += d[k];
        p = q;
    }
    return p;
}
} // namespace

void MidpointShaper::build(int algorithm, int modelIndex)
{
    const int clamped = std::clamp(modelIndex, 0, getNumModels(algorithm) - 1);
    form = {};
    form.model = getModelFunction(algorithm, clamped);
    auto& kind = form.kind;
    inner = form.model;
    prescale = 1.0f;
    limit = 0.0f;
    cells.clear();

#if GRELVANE_SSE2
    const auto& powers = getModelPowersOfTen();
    form.sqrt10 = powers.sqrt10;
    const auto channel = [&](Kind channelKind, bool hotCore, double channelTrim)
    {
        kind = channelKind;
        form.channelCore = hotCore ? 1.0 : powers.invSqrt10;
        form.channelShrink = 1.0 / (form.channelCore * 1.5);
        form.makeUp = powers.e2325 * channelTrim;
    };

    switch (algorithm)
    {
        case 0:
            if (clamped == 0)
                channel(Kind::warmTube, false, 1.2732);
            else
            {
                kind = Kind::analogTube;
                form.tubeCurve =
                    clamped == 1 ? &analogTube1Curve : (clamped == 2 ? &analogTube2Curve : &analogTube3Curve);
            }
            break;
        case 1:
            kind = clamped == 0 ? Kind::exact : Kind::curve;
            break;
        case 2:
            switch (clamped)
            {
                case 0:
                    kind = Kind::console1;
                    form.makeUp = powers.e2575;
                    break;
                case 1:
                    kind = Kind::console2;
                    form.makeUp = powers.e29;
                    break;
                case 2:
                    kind = Kind::consoleRatio;
                    form.ratioTable = &ratioCurveA;
                    form.makeUp = powers.e2725;
                    break;
                case 3:
                    kind = Kind::consoleRatio;
                    form.ratioTable = &ratioCurveB;
                    form.makeUp = powers.e28;
                    break;
                case 4:
                    channel(Kind::uk73, true, 0.8852);
                    break;
                default:
                    channel(Kind::uk4k, false, 1.1065);
                    break;
            }
            break;
        case 3:
            kind = clamped == 0 ? Kind::cubicClip : Kind::curve;
            break;
        case 4:
            kind = Kind::curve;
            break;
        case 5:
            if (clamped == 0)
                kind = Kind::triangleFold;
            else if (clamped == 2)
                kind = Kind::westCoastFold;
            else
            {
                // sin(1.5 x): the curve follows the sine of the product as
                // the model rounds it.
                kind = Kind::curve;
                inner = sineOf;
                prescale = 1.5f;
            }
            break;
        default:
            break;
    }

    if (kind != Kind::curve)
        return;

    // The range the engine drives a model with: -12 .. 12 before the prescale.
    limit = 12.0f * prescale;
    const auto numCells = static_cast<std::size_t>(2.0f * limit * cellsPerUnit);
    cells.resize(numCells);
    form.cellScale = prescale * cellsPerUnit;
    form.centreCell = limit * cellsPerUnit;
    form.lastCell = static_cast<float>(numCells - 1);
    const double width = 1.0 / cellsPerUnit;
    double startValue = inner(-limit);
    for (std::size_t j = 0; j < numCells; ++j)
    {
        const double start = -static_cast<double>(limit) + static_cast<double>(j) * width;
        std::array<double, 4> t{};
        std::array<double, 4> y{};
        t[0] = 0.0;
        y[0] = startValue;
        for (std::size_t k = 1; k < 4; ++k)
        {
            const auto z = static_cast<float>(start + static_cast<double>(k) * width / 3.0);
            t[k] = (static_cast<double>(z) - start) * cellsPerUnit;
            y[k] = inner(z);
        }
        startValue = y[3];

        const auto c = cubicThrough(t, y);
        cells[j] = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                    static_cast<float>(c[3])};
    }
#endif // without the two-lane forms every midpoint is the model itself
}

#if GRELVANE_SSE2
__m128 MidpointShaper::Pair::evaluate(__m128 x) const noexcept
{
    switch (kind)
    {
        case Kind::curve:
            return evaluate<Kind::curve>(x);
        case Kind::analogTube:
            return evaluate<Kind::analogTube>(x);
        case Kind::cubicClip:
            return evaluate<Kind::cubicClip>(x);
        case Kind::triangleFold:
            return evaluate<Kind::triangleFold>(x);
        case Kind::westCoastFold:
            return evaluate<Kind::westCoastFold>(x);
        case Kind::warmTube:
            return evaluate<Kind::warmTube>(x);
        case Kind::uk73:
            return evaluate<Kind::uk73>(x);
        case Kind::uk4k:
            return evaluate<Kind::uk4k>(x);
        case Kind::console1:
            return evaluate<Kind::console1>(x);
        case Kind::console2:
            return evaluate<Kind::console2>(x);
        case Kind::consoleRatio:
            return evaluate<Kind::consoleRatio>(x);
        default:
            return evaluate<Kind::exact>(x);
    }
}

float MidpointShaper::evaluate(float x) const noexcept
{
    return _mm_cvtss_f32(getPair().evaluate(_mm_set_ss(x)));
}
#else
float MidpointShaper::evaluate(float x) const noexcept
{
    return form.model(x);
}
#endif
} // namespace grelvane
