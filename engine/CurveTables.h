#pragma once

#include <array>
#include <cmath>
#include <cstddef>

// The constant curve tables behind the tube and transformer models, read with
// linear interpolation. The data lives in CurveTables.cpp, written by
// tools/curvegen.
namespace grelvane
{
// The scales the 200-entry tables are read with: the single-precision values
// of 199 / 0.707 and 199 / 1.4, applied in double precision.
constexpr double coreCurveScale = 281.47100830078125;
constexpr double shortCurveScale = 142.14300537109375;

// Entry i stands for a magnitude of i / 281.471 (0 to 0.707).
extern const std::array<float, 200> coreCurve;

// Entry i stands for a magnitude of i / 142.143 (0 to 1.4). asymCurvePos falls
// from 0 and only its magnitudes are used; asymCurveNeg rises from 0.
extern const std::array<float, 200> asymCurvePos;
extern const std::array<float, 200> asymCurveNeg;

// Entry i stands for a ratio u = i / 142.143; the ratio |a| / (|a| + 3) stays
// below 1, so entries past 143 are never reached.
extern const std::array<float, 200> ratioCurveA;
extern const std::array<float, 200> ratioCurveB;
extern const std::array<float, 200> ratioCurveC;

// Linear interpolation in a 200-entry table at v >= 0; saturates at the last
// entry. A NaN position reads the last entry too, never outside the table.
inline double lookupCurve(const std::array<float, 200>& table, double v) noexcept
{
    const double i = std::trunc(v);
    if (!(i < 199.0))
        return table[199];
    const auto index = static_cast<std::size_t>(i);
    const double w = v - i;
    return static_cast<double>(table[index]) * (1.0 - w) + static_cast<double>(table[index + 1]) * w;
}

// Entry i stands for the input x = -12 + i * 24 / 4096; entry 2048 is x = 0.
extern const std::array<float, 4097> analogTube1Curve;
extern const std::array<float, 4097> analogTube2Curve;
extern const std::array<float, 4097> analogTube3Curve;
} // namespace grelvane
