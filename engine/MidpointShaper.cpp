#include "engine/MidpointShaper.h"

#include <algorithm>

namespace grelvane
{
namespace
{
// The Langevin function coth z - 1/z to double precision: near zero, where
// the difference cancels, by its series.
[[maybe_unused]] double langevin(double z) noexcept
{
    if (std::abs(z) < 0.125)
    {
        const double z2 = z * z;
        return z * (1.0 / 3.0 +
                    z2 * (-1.0 / 45.0 + z2 * (2.0 / 945.0 + z2 * (-1.0 / 4725.0 + z2 * (2.0 / 93555.0)))));
    }
    return 1.0 / std::tanh(z) - 1.0 / z;
}
} // namespace

void MidpointShaper::build(int algorithm, int modelIndex, std::span<const float> atStepMidpoints)
{
    const int clamped = std::clamp(modelIndex, 0, getNumModels(algorithm) - 1);
    form = {};
    form.model = getModelFunction(algorithm, clamped);
    auto& kind = form.kind;
    cells.clear();

#if GRELVANE_SSE2
    // The model's values at the nodes of the curve: the midpoints of the
    // table's steps and one more step's beyond either end.
    std::vector<double> atNodes;
    atNodes.reserve(atStepMidpoints.size() + 2);
    atNodes.push_back(form.model(static_cast<float>(nodeInput(0))));
    atNodes.insert(atNodes.end(), atStepMidpoints.begin(), atStepMidpoints.end());
    atNodes.push_back(form.model(static_cast<float>(nodeInput(tableSteps + 1))));
    float prescale = 1.0f;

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
            kind = Kind::curve;
            if (clamped == 0)
                for (std::size_t i = 0; i < atNodes.size(); ++i)
                    atNodes[i] = langevin(3.0 * nodeInput(i));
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
            kind = clamped == 0 ? Kind::cubicClip : (clamped == 1 ? Kind::sineClip : Kind::curve);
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
                prescale = 1.5f;
            }
            break;
        default:
            break;
    }

    if (kind == Kind::curve)
        fitCurve(prescale, atNodes);
#else // without the two-lane forms every midpoint is the model itself
    (void)atStepMidpoints;
#endif
}

double MidpointShaper::nodeInput(std::size_t node) noexcept
{
    // Midpoint i of the table's steps (from 1) lies at 3 i - 1.5 - 12288 in
    // units of 1/1024; nodes 0 and tableSteps + 1 continue the row.
    return (3.0 * static_cast<double>(node) - 1.5 - tableRange * 1024.0) / 1024.0;
}

#if GRELVANE_SSE2
void MidpointShaper::fitCurve(float prescale, const std::vector<double>& atNodes)
{
    // Cell c is centred on 9 c - 12285 in units of 1/1024 of the prescaled
    // input, one cell on 0, and its cubic passes through nodes 3 c to 3 c + 3,
    // at -4.5, -1.5, 1.5 and 4.5 from its centre: the cells cover the range
    // and a little more, and an odd model's cubic in the centre cell is odd,
    // so 0 gives 0 exactly.
    constexpr std::size_t numCells = (tableSteps + 2) / stepsPerCell;
    const double unit = static_cast<double>(prescale);
    const double width = 3.0 * stepsPerCell * unit;
    const double firstCentre = -static_cast<double>(numCells - 1) / 2.0 * width;

    cells.resize(numCells);
    form.curveScale = static_cast<float>(1024.0 * unit);
    form.curveLimit = static_cast<float>(tableRange * 1024.0 * unit);
    form.firstStart = static_cast<float>(firstCentre - 0.5 * width);
    form.firstCentre = static_cast<float>(firstCentre);
    form.cellWidth = static_cast<float>(width);
    form.cellsPerUnit = static_cast<float>(1.0 / width);
    form.lastCell = static_cast<float>(numCells - 1);

    for (std::size_t c = 0; c < numCells; ++c)
    {
        // From the even and odd parts at the inner nodes (h / 2 from the
        // centre, h = 3 units) and the outer ones (3 h / 2).
        const double* y = &atNodes[stepsPerCell * c];
        const double h = 3.0 * unit;
        const double evenInner = (y[2] + y[1]) * 0.5;
        const double evenOuter = (y[3] + y[0]) * 0.5;
        const double oddInner = (y[2] - y[1]) * 0.5;
        const double oddOuter = (y[3] - y[0]) * 0.5;
        const double c2 = (evenOuter - evenInner) / (2.0 * h * h);
        const double c0 = evenInner - c2 * h * h / 4.0;
        const double c3 = (oddOuter - 3.0 * oddInner) / (3.0 * h * h * h);
        const double c1 = (oddInner - c3 * h * h * h / 8.0) * 2.0 / h;
        cells[c] = {static_cast<float>(c0), static_cast<float>(c1), static_cast<float>(c2),
                    static_cast<float>(c3)};
    }
}
#endif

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
        case Kind::sineClip:
            return evaluate<Kind::sineClip>(x);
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
