/*
 * Draws a model's character as a normalised waveform: one cached sine period is scored by
 * deviation at each ladder drive, chooseDrive takes the first step that bends it enough, and
 * computeCurve drives the sine there, blends by the mix and scales to peak 1.
 */
#include "editor/CurvePreview.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace grelvane::preview
{
namespace
{
constexpr std::array<float, 7> driveLadder{2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 10.0f, 14.0f};
constexpr float deviationThreshold = 0.28f;
constexpr float peakFloor = 0.000001f;

// One period without its closing point, in single precision throughout.
const std::array<float, numPoints>& sinePoints()
{
    // Built once on first use and shared by every call; point 55 lands on the quarter period, so
    // the sine's peak is sampled.
    static const auto points = []
    {
        const float step = 6.2831855f / static_cast<float>(numPoints);
        std::array<float, numPoints> s{};
        for (int j = 0; j < numPoints; ++j)
            s[static_cast<std::size_t>(j)] = std::sin(static_cast<float>(j) * step);
        return s;
    }();
    return points;
}

// A model that overflows or fails at some input draws 0 there instead of
// spoiling the whole curve's scale.
float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

float deviation(const std::function<float(float)>& shape, float drive)
{
    const auto& s = sinePoints();
    std::array<float, numPoints> y{};
    // Starting at peakFloor keeps the division below finite when a model returns only zeros.
    float peak = peakFloor;
    for (std::size_t j = 0; j < s.size(); ++j)
    {
        y[j] = finiteOrZero(shape(s[j] * drive));
        peak = std::max(peak, std::abs(y[j]));
    }

    float dev = 0.0f;
    // Compares shapes, not levels: the shaped sine is scaled to its own peak before the difference
    // is taken.
    for (std::size_t j = 0; j < s.size(); ++j)
        dev = std::max(dev, std::abs(y[j] / peak - s[j]));
    return dev;
}
} // namespace

float chooseDrive(const std::function<float(float)>& shape)
{
    for (const float drive : driveLadder)
        if (deviation(shape, drive) >= deviationThreshold)
            return drive;
    return driveLadder.back();
}

std::vector<float> computeCurve(const std::function<float(float)>& shape, float mixPercent)
{
    const float mix = std::clamp(mixPercent * 0.01f, 0.0f, 1.0f);
    const float drive = chooseDrive(shape);
    const auto& s = sinePoints();

    std::vector<float> curve(s.size());
    float peak = peakFloor;
    for (std::size_t j = 0; j < s.size(); ++j)
    {
        const float x = s[j] * drive;
        // The dry part is the driven x, not the unit sine; at mix 0 y equals x, the peak is the
        // drive, and the curve is the plain sine again.
        const float y = finiteOrZero(x + (finiteOrZero(shape(x)) - x) * mix);
        curve[j] = y;
        peak = std::max(peak, std::abs(y));
    }

    const float k = 1.0f / peak;
    for (auto& v : curve)
        v *= k;
    return curve;
}
} // namespace grelvane::preview
