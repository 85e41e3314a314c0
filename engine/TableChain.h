#pragma once

#include "engine/CurveTables.h"

#include <array>
#include <optional>
#include <vector>

namespace grelvane
{
// A model made of two table lookups (Warm Tube, Console I to IV, UK 73 and
// UK 4K), for inputs of one sign, as a function of the position v >= 0 in
// the first table it reads: the magnitude read there, scaled, is the
// position in the core table, whose value, scaled, is the model's magnitude.
// Without a first table v is the core's position itself. Between the points
// kinks() lists the function is a straight line in v.
struct TableChain
{
    const std::array<float, 200>* first = nullptr;
    double coreScale = 1.0;
    double makeUp = 1.0;

    double corePosition(double v) const noexcept
    {
        return first != nullptr ? std::abs(lookupCurve(*first, v)) * coreScale : v;
    }

    double operator()(double v) const noexcept { return makeUp * lookupCurve(coreCurve, corePosition(v)); }

    // Where the function bends, in order: at every entry of the first table
    // and wherever the core's position passes one of its entries.
    std::vector<double> kinks() const;
};

// How such a model reaches its first table from the input x: at
// v = scale * |x|, or for a ratio model at v = shortCurveScale * z / (z + 3)
// with z = scale * |x|. The model is the chain `above` of v for x >= 0 and
// minus the chain `below` for x < 0.
struct ChainModel
{
    bool ratio = false;
    double scale = 1.0;
    TableChain above;
    TableChain below;

    bool isOdd() const noexcept { return above.first == below.first; }

    // v for a magnitude |x|, its slope dv / d|x|, and the magnitude of a v.
    double position(double magnitude) const noexcept
    {
        const double z = scale * magnitude;
        return ratio ? shortCurveScale * z / (z + 3.0) : z;
    }
    double positionSlope(double magnitude) const noexcept
    {
        const double z = scale * magnitude;
        return ratio ? shortCurveScale * 3.0 * scale / ((z + 3.0) * (z + 3.0)) : scale;
    }
    double magnitudeAt(double v) const noexcept
    {
        if (!ratio)
            return v / scale;
        const double w = v / shortCurveScale;
        return 3.0 * w / (1.0 - w) / scale;
    }
};

// The chain of a model made of two table lookups; none for any other model.
// The model index is clamped like the catalogue clamps it.
std::optional<ChainModel> findChainModel(int algorithm, int model) noexcept;
} // namespace grelvane
