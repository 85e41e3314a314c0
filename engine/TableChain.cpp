/*
 * Describes each model built from two table lookups as a ChainModel and lists where a chain's
 * piecewise-linear function bends. findChainModel picks the tables, scales and make-up gain
 * matching each model's arithmetic in WaveshaperModels, and kinks() walks the first table's 200
 * entries to find every breakpoint.
 */
#include "engine/TableChain.h"

#include "engine/WaveshaperModels.h"

#include <algorithm>

namespace grelvane
{
std::vector<double> TableChain::kinks() const
{
    std::vector<double> at;
    for (int i = 0; i <= 199; ++i)
    {
        at.push_back(i);
        if (i == 199)
            break;
        const double from = corePosition(i);
        const double to = corePosition(i + 1.0);
        // Each integer core entry strictly between the segment's two core positions is crossed at
        // a v found by linear interpolation: from 2.4 to 4.1 gives i + 0.6/1.7 and i + 1.6/1.7.
        // Equal positions give no crossings, so there is no division by zero.
        for (double entry = std::floor(std::min(from, to)) + 1.0;
             entry < std::max(from, to) && entry <= 199.0; entry += 1.0)
            at.push_back(i + (entry - from) / (to - from));
    }
    // A falling segment yields its crossings in descending v, so the list is sorted before
    // duplicates are dropped.
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

std::optional<ChainModel> findChainModel(int algorithm, int model) noexcept
{
    const int clamped = std::clamp(model, 0, getNumModels(algorithm) - 1);
    const auto& powers = getModelPowersOfTen();
    const double sqrt10 = powers.sqrt10;
    const double c = powers.invSqrt10; // the channel models' core level, unless hot

    const auto make = [](bool ratio, double scale, TableChain above, const std::array<float, 200>* firstBelow)
    {
        // Unless a negative-side table is given, both signs share one first table, which makes
        // isOdd true.
        TableChain below = above;
        if (firstBelow != nullptr)
            below.first = firstBelow;
        return ChainModel{ratio, scale, above, below};
    };

    if (algorithm == 0 && clamped == 0) // Warm Tube reads its tables at 1.5 * 1.5 * x
        return make(false, 2.25 * shortCurveScale,
                    {&asymCurvePos, coreCurveScale * c, powers.e2325 * 1.2732 / (c * 1.5)}, &asymCurveNeg);
    if (algorithm != 2)
        return std::nullopt;

    switch (clamped)
    {
        case 0:
            return make(false, coreCurveScale, {nullptr, 1.0, 0.1 * powers.e2575}, nullptr);
        case 1:
            return make(false, sqrt10 * shortCurveScale, {&asymCurvePos, coreCurveScale, 0.1 * powers.e29},
                        &asymCurveNeg);
        case 2:
            return make(true, sqrt10, {&ratioCurveA, coreCurveScale, 0.1 * powers.e2725}, nullptr);
        case 3:
            return make(true, sqrt10, {&ratioCurveB, coreCurveScale, 0.1 * powers.e28}, nullptr);
        case 4:
            return make(true, 1.5, {&ratioCurveA, coreCurveScale / 1.5, powers.e2325 * 0.8852 / 1.5},
                        nullptr);
        default:
            return make(true, 0.15,
                        {&ratioCurveC, coreCurveScale * 1.5 * c, powers.e2325 * 1.1065 / (c * 1.5)}, nullptr);
    }
}
} // namespace grelvane
