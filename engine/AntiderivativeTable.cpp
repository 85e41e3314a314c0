/*
 * Builds, for each waveshaper model, a table of the model's running integral at evenly spaced
 * nodes from -range upward. A catalogue, created on first use, keeps one built table per algorithm
 * and model. build samples the model at step midpoints, which also feed the midpoint shaper. It
 * then sets node values and sums each step by a corrected midpoint rule for smooth models or by
 * Simpson's rule for the others. Steps holding a kink are split there and get an entry recording
 * where each kink falls and how it bends the step.
 */
#include "engine/AntiderivativeTable.h"

#include "engine/ModelKinks.h"
#include "engine/WaveshaperModels.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace grelvane
{
// The table and the midpoint shaper must share one grid, and step times 1024 must equal 3 in
// float.
static_assert(AntiderivativeTable::numSteps == MidpointShaper::tableSteps &&
              AntiderivativeTable::range == MidpointShaper::tableRange &&
              AntiderivativeTable::step * 1024.0f == 3.0f);

namespace
{
int clampModel(int algorithm, int model) noexcept
{
    // Out-of-range model numbers take the nearest valid one: -1 gives 0.
    return std::clamp(model, 0, getNumModels(algorithm) - 1);
}
} // namespace

void AntiderivativeTable::build(int newAlgorithm, int newModel)
{
    algorithm = newAlgorithm;
    model = clampModel(newAlgorithm, newModel);
    shape = getModelFunction(algorithm, model);

    // Magnetic Tape's single-precision formula cancels near zero, to steps
    // far coarser than the function it computes: the integral follows the
    // function itself, as its midpoint form does.
    const bool langevinOf3x = algorithm == 1 && model == 0;
    // For that model the integral samples langevin(3x) in double precision instead of the float
    // shaping function.
    const auto value = [&](double x)
    { return langevinOf3x ? langevin(3.0 * x) : static_cast<double>(shape(static_cast<float>(x))); };
    constexpr double h = step;
    // Node i lies at i * h - range, so node 0 is at -range.
    const auto nodeInput = [](int i) { return i * h - static_cast<double>(range); };

    // The model at the midpoint of every step (and two beyond either end), as
    // the midpoint forms are fitted to it.
    constexpr int extra = 2;
    std::vector<float> atMidpoints(numSteps + 2 * extra);
    for (int i = -extra; i < numSteps + extra; ++i)
        atMidpoints[static_cast<std::size_t>(i + extra)] =
            evaluateModel(algorithm, model, static_cast<float>(nodeInput(i) + 0.5 * h));
    // The midpoint shaper gets only the numSteps midpoints inside the table, not the extras.
    midpoint.build(algorithm, model, std::span<const float>(atMidpoints).subspan(extra, numSteps));
    std::vector<double> atMidpoint(atMidpoints.begin(), atMidpoints.end());
    if (langevinOf3x)
        for (int i = -extra; i < numSteps + extra; ++i)
            atMidpoint[static_cast<std::size_t>(i + extra)] = value(nodeInput(i) + 0.5 * h);
    const auto mid = [&](int i) { return atMidpoint[static_cast<std::size_t>(i + extra)]; };

    // A smooth model, whose evaluation is dear, is interpolated at the nodes
    // from the midpoints, and each step's integral is its midpoint rule with
    // the curvature corrected: both to well below single precision, without
    // a second evaluation per step. The others are evaluated at the nodes
    // too, and integrated by Simpson's rule, exact for their straight and
    // cubic pieces; across a kink, piece by piece.
    const bool smooth = isSmoothModel(algorithm, model);
    std::vector<double> atNodes(numEntries);
    // For smooth models, the node between midpoints i-1 and i is 9 times their sum minus the outer
    // pair, over 16, which is exact for cubics.
    for (int i = 0; i < numEntries; ++i)
        atNodes[static_cast<std::size_t>(i)] =
            smooth ? (9.0 * (mid(i - 1) + mid(i)) - (mid(i - 2) + mid(i + 1))) / 16.0 : value(nodeInput(i));
    const auto simpson = [&](double from, double fromValue, double to, double toValue)
    { return (to - from) / 6.0 * (fromValue + 4.0 * value((from + to) * 0.5) + toValue); };
    const auto allKinks = findModelKinks(algorithm, model);
    auto nextKink = allKinks.begin();

    nodes.assign(numEntries, {});
    kinkIndex.clear();
    // Entry 0 is an empty placeholder: kinkIndex 0 marks a step with no kinks, and a position of 2
    // lies beyond any step's 0..1.
    kinks.assign(1, {{2.0f, 2.0f, 2.0f, 2.0f}, {}, {}, 0.0f, 0.0f, {}});
    // kinkIndex exists only for models with kinks; left empty, it means none.
    if (!allKinks.empty())
        kinkIndex.assign(numSteps, 0);

    double integral = 0.0;
    for (int j = 0; j < numSteps; ++j)
    {
        const auto uj = static_cast<std::size_t>(j);
        // Each node holds the integral up to it and its value times h, the integral's slope per
        // unit step.
        nodes[uj] = {integral, atNodes[uj] * h};
        const double start = nodeInput(j);
        const double end = nodeInput(j + 1);
        // Skips kinks at or before this step's start, so a kink exactly on a node splits no step.
        while (nextKink != allKinks.end() && nextKink->at <= start)
            ++nextKink;

        if (nextKink == allKinks.end() || nextKink->at >= end)
        {
            if (smooth)
                integral += h * (mid(j) + (mid(j - 1) - 2.0 * mid(j) + mid(j + 1)) / 24.0);
            else
                integral += h / 6.0 * (atNodes[uj] + 4.0 * mid(j) + atNodes[uj + 1]);
            continue;
        }

        Kinks inside{{2.0f, 2.0f, 2.0f, 2.0f}, {}, {}, 0.0f, 0.0f, {}};
        double from = start;
        double fromValue = atNodes[uj];
        double atEnd = 0.0;
        double slopeAtEnd = 0.0;
        for (std::size_t k = 0; nextKink != allKinks.end() && nextKink->at < end; ++nextKink, ++k)
        {
            // Integrates up to the kink from the left, then restarts from the right-hand value,
            // value plus jump.
            integral += simpson(from, fromValue, nextKink->at, nextKink->value);
            from = nextKink->at;
            fromValue = nextKink->value + nextKink->jump;
            // Only the first maxKinksPerStep kinks are recorded, though the integral counts them
            // all.
            if (k < maxKinksPerStep)
            {
                // The position is a fraction of the step (a kink a quarter in gives 0.25), the
                // jump is scaled by h, and the slope change by h squared over 2.
                inside.at[k] = static_cast<float>((nextKink->at - start) / h);
                inside.jump[k] = static_cast<float>(nextKink->jump * h);
                inside.curvature[k] = static_cast<float>(nextKink->slopeJump * 0.5 * h * h);
                const double d = 1.0 - inside.at[k];
                // With d the fraction left to the step end, each kink adds jump times d plus
                // curvature times d squared, and slope its derivative.
                atEnd += (inside.jump[k] + inside.curvature[k] * d) * d;
                slopeAtEnd += inside.jump[k] + 2.0 * inside.curvature[k] * d;
            }
        }
        integral += simpson(from, fromValue, end, atNodes[uj + 1]);
        inside.atEnd = static_cast<float>(atEnd);
        inside.slopeAtEnd = static_cast<float>(slopeAtEnd);
        // The index equals the size before the push, so it points at the entry pushed next.
        kinkIndex[uj] = static_cast<std::uint16_t>(kinks.size());
        kinks.push_back(inside);
    }
    nodes[numSteps] = {integral, atNodes[numSteps] * h};
    integralAtHighEnd = integral;

    // Held for the program's life: no more room than they fill.
    kinks.shrink_to_fit();
    kinkPairs.clear();
    const auto fitsAPair = [](const Kinks& k)
    { return k.at[2] > 1.0f && k.at[3] > 1.0f && k.jump[0] == 0.0f && k.jump[1] == 0.0f; };
    // Pairs are built only when every entry, the placeholder included, fits; otherwise kinkPairs
    // stays empty.
    if (!kinkIndex.empty() && std::all_of(kinks.begin(), kinks.end(), fitsAPair))
    {
        kinkPairs.assign(kinks.size(), {{2.0f, 2.0f}, {}, {}});
        for (std::size_t j = 0; j < kinkIndex.size(); ++j)
            if (const auto i = kinkIndex[j]; i != 0)
            {
                const Kinks& k = kinks[i];
                const Node& end = nodes[j + 1];
                // Stores both positions and curvatures, and the end node's integral and slope less
                // the kinks' summed contributions.
                kinkPairs[i] = {{k.at[0], k.at[1]},
                                {k.curvature[0], k.curvature[1]},
                                {end.integral - k.atEnd, end.slope - k.slopeAtEnd}};
            }
    }

    curveAtLowEnd = evaluateModel(algorithm, model, -range);
    curveAtHighEnd = evaluateModel(algorithm, model, range);
}

namespace
{
// Builds every table once, algorithm by algorithm and model by model; firstOfAlgorithm marks where
// each algorithm's tables begin in the flat list.
class Catalogue
{
public:
    Catalogue()
    {
        for (int algorithm = 0; algorithm < numAlgorithms; ++algorithm)
        {
            firstOfAlgorithm[static_cast<std::size_t>(algorithm)] = tables.size();
            for (int model = 0; model < getNumModels(algorithm); ++model)
            {
                tables.push_back(std::make_unique<AntiderivativeTable>());
                tables.back()->build(algorithm, model);
            }
        }
    }

    const AntiderivativeTable& get(int algorithm, int model) const noexcept
    {
        // Both numbers are clamped, so any pair returns a table; an algorithm past the end gets
        // the last one.
        const auto a = static_cast<std::size_t>(std::clamp(algorithm, 0, numAlgorithms - 1));
        const auto m = static_cast<std::size_t>(clampModel(static_cast<int>(a), model));
        return *tables[firstOfAlgorithm[a] + m];
    }

private:
    std::array<std::size_t, numAlgorithms> firstOfAlgorithm{};
    std::vector<std::unique_ptr<AntiderivativeTable>> tables;
};
} // namespace

const AntiderivativeTable& getAntiderivativeTable(int algorithm, int model)
{
    // A function-local static, so the catalogue is built once, on the first call, even when first
    // callers race, as C++ guarantees.
    static const Catalogue catalogue;
    return catalogue.get(algorithm, model);
}
} // namespace grelvane
