#include "engine/ModelKinks.h"

#include "engine/TableChain.h"
#include "engine/WaveshaperModels.h"

#include <algorithm>
#include <array>

namespace grelvane
{
namespace
{
constexpr double range = 12.0;

// A chain is a straight line in its position v between its kinks, so the
// chords between them give its slopes exactly; in x, each is scaled by the
// slope of v there.
void addChainKinks(const ChainModel& model, bool negative, std::vector<ModelKink>& out)
{
    const TableChain& chain = negative ? model.below : model.above;
    const auto at = chain.kinks();
    const double last = model.ratio ? shortCurveScale : 1.0e300;
    const auto slopeBetween = [&](std::size_t i) // in v, between kinks i and i + 1
    { return i + 1 < at.size() ? (chain(at[i + 1]) - chain(at[i])) / (at[i + 1] - at[i]) : 0.0; };

    for (std::size_t i = 1; i < at.size() && at[i] < last; ++i)
    {
        const double magnitude = model.magnitudeAt(at[i]);
        if (!(magnitude < range))
            break;
        const double bend = (slopeBetween(i) - slopeBetween(i - 1)) * model.positionSlope(magnitude);
        const double value = chain(at[i]);
        // Below zero the model is minus the chain of |x|, which runs the other way.
        if (negative)
            out.push_back({-magnitude, -value, 0.0, -bend});
        else
            out.push_back({magnitude, value, 0.0, bend});
    }
}

// A kink of a model that is a straight line for at least 2 epsilon either
// side of it: its one-sided values and slopes extrapolated from there.
ModelKink measureKink(ShaperFunction shape, double at, double epsilon)
{
    const auto f = [shape](double x) { return static_cast<double>(shape(static_cast<float>(x))); };
    const double below1 = f(at - epsilon);
    const double below2 = f(at - 2.0 * epsilon);
    const double above1 = f(at + epsilon);
    const double above2 = f(at + 2.0 * epsilon);
    const double valueBelow = 2.0 * below1 - below2;
    const double valueAbove = 2.0 * above1 - above2;
    return {at, valueBelow, valueAbove - valueBelow, (above2 - above1 - (below1 - below2)) / epsilon};
}
} // namespace

bool isSmoothModel(int algorithm, int model) noexcept
{
    const int clamped = std::clamp(model, 0, getNumModels(algorithm) - 1);
    return algorithm == 1 || algorithm == 4 || (algorithm == 3 && clamped == 2) ||
           (algorithm == 5 && clamped == 1);
}

std::vector<ModelKink> findModelKinks(int algorithm, int model)
{
    const int clamped = std::clamp(model, 0, getNumModels(algorithm) - 1);
    std::vector<ModelKink> kinks;

    if (const auto chain = findChainModel(algorithm, clamped))
    {
        addChainKinks(*chain, true, kinks);
        addChainKinks(*chain, false, kinks);
    }
    else if (algorithm == 5 && clamped == 0)
    {
        // Triangle: the folds at the odd integers, two apart.
        for (int n = -11; n <= 11; n += 2)
            kinks.push_back(measureKink(getModelFunction(algorithm, clamped), n, 0.25));
    }
    else if (algorithm == 5 && clamped == 2)
    {
        // West Coast: its stages join in at thresholds of |3x|, at least 0.36
        // apart in x; the sums they add do not quite meet there, so the value
        // jumps a little as well.
        for (const float threshold : {0.6f, 1.8f, 2.994f, 4.08f, 5.46f})
            for (const double sign : {-1.0, 1.0})
                kinks.push_back(
                    measureKink(getModelFunction(algorithm, clamped), sign * threshold / 3.0, 0.04));
    }

    std::sort(kinks.begin(), kinks.end(), [](const ModelKink& a, const ModelKink& b) { return a.at < b.at; });
    return kinks;
}
} // namespace grelvane
