#include "engine/BandCrossover.h"

#include <bit>
#include <cmath>
#include <cstdint>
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
    // On the bits: an exponent of all ones is an infinity or a NaN.
    constexpr std::uint32_t exponent = 0x7f800000u;
    std::uint32_t bad = 0;
    for (const auto& lanes : state.lanes)
        for (const float v : lanes)
            bad |= static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(v) & exponent) == exponent);
    return bad == 0;
}
