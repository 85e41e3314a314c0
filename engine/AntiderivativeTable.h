#pragma once

#include "engine/MidpointShaper.h"
#include "engine/WaveshaperModels.h"

#include <array>
#include <cmath>

namespace grelvane
{
// The running integral of one model over [-12, 12], for first-order
// antiderivative anti-aliasing. Beyond either end the integral continues as a
// straight line whose slope is the model's value at that end.
class AntiderivativeTable
{
public:
    static constexpr int numEntries = 8193;
    static constexpr float range = 12.0f;
    static constexpr float step = 0.0029296875f; // 24 / 8192, exact

    // Two driven samples closer than this are shaped at their midpoint instead:
    // the difference quotient of the table loses its precision there.
    static constexpr float minimumDifference = 0.0001f;

    // Fills the table for a model of an algorithm (8194 evaluations). The
    // model index is clamped like the catalogue clamps it.
    void build(int algorithm, int model) noexcept;

    // The antiderivative at v.
    float lookup(float v) const noexcept
    {
        // Written so that a NaN takes the first branch and never reaches the index.
        if (!(v > -range))
            return (v + range) * curveAtLowEnd + values[0];
        if (v >= range)
            return (v - range) * curveAtHighEnd + values[numEntries - 1];

        const float q = (v + range) / step;
        int j = static_cast<int>(q);
        j = j < 0 ? 0 : (j > numEntries - 2 ? numEntries - 2 : j);
        const float w = q - static_cast<float>(j);
        return (1.0f - w) * values[static_cast<std::size_t>(j)] + w * values[static_cast<std::size_t>(j) + 1];
    }

    // The shaped value of the step from the driven sample `previous` to
    // `current`, given their antiderivatives.
    float shapeStep(float previous, float previousIntegral, float current,
                    float currentIntegral) const noexcept
    {
        const float delta = current - previous;
        if (std::abs(delta) > minimumDifference)
            return (currentIntegral - previousIntegral) / delta;
        return midpoint.evaluate((previous + current) * 0.5f);
    }

    // The model itself at x.
    float evaluate(float x) const noexcept { return shape(x); }

    // The model's value for a step too short for the difference quotient.
    const MidpointShaper& getMidpointShaper() const noexcept { return midpoint; }

    int getAlgorithm() const noexcept { return algorithm; }
    int getModel() const noexcept { return model; }
    float getCurveAtLowEnd() const noexcept { return curveAtLowEnd; }
    float getCurveAtHighEnd() const noexcept { return curveAtHighEnd; }
    float getEntry(int i) const noexcept { return values[static_cast<std::size_t>(i)]; }

private:
    int algorithm = 0;
    int model = 0;
    ShaperFunction shape = nullptr;
    std::array<float, numEntries> values{};
    float curveAtLowEnd = 0.0f;
    float curveAtHighEnd = 0.0f;
    MidpointShaper midpoint;
};

// The table of every model, built once for the whole program on the first call
// (which may come from any thread) and never changed afterwards, so any thread
// may read it. The model index is clamped like the catalogue clamps it.
const AntiderivativeTable& getAntiderivativeTable(int algorithm, int model);
} // namespace grelvane
