#include "engine/BandCrossover.h"

#include <cmath>
#include <numbers>

BandCrossover::Edge BandCrossover::design(double sampleRate, float hz) noexcept
{
    // The framework's design, in its precisions: the products in single
    // precision, their sum and the reciprocal in double.
    Edge edge;
    edge.g = static_cast<float>(std::tan(std::numbers::pi * hz / sampleRate));
    edge.h = static_cast<float>(1.0 / (1.0 + r2 * edge.g + edge.g * edge.g));
    edge.r2PlusG = r2 + edge.g;
    return edge;
}

bool BandCrossover::isFinite() const noexcept
{
    for (const auto& channel : state)
        for (const auto* values : {&channel.low, &channel.high})
            for (const float v : *values)
                if (!std::isfinite(v))
                    return false;
    return true;
}
