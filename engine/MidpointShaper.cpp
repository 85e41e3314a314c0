#include "engine/MidpointShaper.h"

#include "engine/TableChain.h"

#include <algorithm>
#include <functional>

namespace grelvane
{
void MidpointShaper::build(int algorithm, int modelIndex, std::span<const float> atStepMidpoints)
{
    const int clamped = std::clamp(modelIndex, 0, getNumModels(algorithm) - 1);
    form = {};
    form.model = getModelFunction(algorithm, clamped);
    cells.clear();
    pieces.clear();

#if GRELVANE_SSE2
    auto& kind = form.kind;
    // The values the curve passes through: the model's at the midpoints of
    // the table's steps, and one step beyond either end.
    std::function<double(std::size_t)> atNode = [&](std::size_t node) -> double
    {
        if (node == 0 || node == tableSteps + 1)
            return form.model(static_cast<float>(nodeInput(node)));
        return atStepMidpoints[node - 1];
    };
    float prescale = 1.0f;

    // The models made of table lookups: for an input of either sign, a
    // function of the position v in the first table they read.
    if (const auto chain = findChainModel(algorithm, clamped))
    {
        kind = chain->ratio ? Kind::ratioPieces : Kind::pieces;
        form.pieceScale = static_cast<float>(chain->scale);
        fillPieces(chain->above, chain->below);
    }

    switch (algorithm)
    {
        case 0:
            if (clamped != 0)
            {
                kind = Kind::analogTube;
                form.tubeCurve =
                    clamped == 1 ? &analogTube1Curve : (clamped == 2 ? &analogTube2Curve : &analogTube3Curve);
            }
            break;
        case 1:
            kind = Kind::curve;
            if (clamped == 0)
                atNode = [](std::size_t node) { return langevin(3.0 * nodeInput(node)); };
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
        fitCurve(prescale, atNode);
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
void MidpointShaper::fitCurve(float prescale, const std::function<double(std::size_t)>& atNode)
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
        const std::size_t first = stepsPerCell * c;
        const std::array<double, 4> y{atNode(first), atNode(first + 1), atNode(first + 2), atNode(first + 3)};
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

void MidpointShaper::fillPieces(const TableChain& above, const TableChain& below)
{
    // Cells of 1/n of the position, with n the least that leaves at most one
    // kink inside any cell; the last cell holds from the tables' last entry
    // on. An odd model's negative inputs read the same cells.
    const auto kinksAbove = above.kinks();
    const auto kinksBelow = below.kinks();
    const auto atMostOneInside = [](const std::vector<double>& kinks, double perUnit)
    {
        for (std::size_t i = 1; i < kinks.size(); ++i)
        {
            const double cell = std::floor(kinks[i - 1] * perUnit);
            if (kinks[i - 1] * perUnit != cell && kinks[i] * perUnit < cell + 1.0)
                return false;
        }
        return true;
    };
    double perUnit = 1.0;
    while (!atMostOneInside(kinksAbove, perUnit) || !atMostOneInside(kinksBelow, perUnit))
        perUnit += 1.0;

    const auto half = static_cast<std::size_t>(199.0 * perUnit) + 1;
    const bool odd = above.first == below.first;
    pieces.resize(odd ? half : 2 * half);
    form.piecesPerUnit = static_cast<float>(perUnit);
    form.negativeOffset = odd ? 0 : static_cast<int>(half);

    const auto fill = [&](const TableChain& chain, const std::vector<double>& kinks, Piece* out)
    {
        const auto slopeOf = [&](std::size_t piece) // between kinks piece and piece + 1
        { return (chain(kinks[piece + 1]) - chain(kinks[piece])) / (kinks[piece + 1] - kinks[piece]); };
        for (std::size_t cell = 0; cell + 1 < half; ++cell)
        {
            const double start = static_cast<double>(cell) / perUnit;
            const double end = static_cast<double>(cell + 1) / perUnit;
            // The first kink after the start, and the piece the start lies in.
            const auto next =
                static_cast<std::size_t>(std::upper_bound(kinks.begin(), kinks.end(), start) - kinks.begin());
            const std::size_t piece = next - 1;
            if (kinks[next] < end)
            {
                const double kink = kinks[next];
                const double slopeBelow = slopeOf(piece);
                const double slopeAbove = slopeOf(next);
                out[cell] = {static_cast<float>(kink), static_cast<float>(chain(kink)),
                             static_cast<float>(slopeAbove), static_cast<float>(slopeBelow - slopeAbove)};
            }
            else
            {
                out[cell] = {static_cast<float>(start), static_cast<float>(chain(start)),
                             static_cast<float>(slopeOf(piece)), 0.0f};
            }
        }
        out[half - 1] = {199.0f, static_cast<float>(chain(199.0)), 0.0f, 0.0f};
    };
    fill(above, kinksAbove, pieces.data());
    if (!odd)
        fill(below, kinksBelow, pieces.data() + half);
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
        case Kind::pieces:
            return evaluate<Kind::pieces>(x);
        case Kind::ratioPieces:
            return evaluate<Kind::ratioPieces>(x);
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
