/*
 * Pure functions that keep a band's high edge at least three times its low edge: movedThumb picks
 * the thumb a change moved, constrain holds it against the other's last place, and the rest apply
 * the rule to parameters and typed edges.
 */
#include "editor/BandRule.h"

#include <algorithm>
#include <cmath>

namespace grelvane::band
{
namespace
{
double clampEdge(double v)
{
    return v < minimum ? minimum : std::min(v, maximum);
}
} // namespace

Thumb movedThumb(bool draggingLow, bool draggingHigh, Edges now, Edges last)
{
    if (draggingLow)
        return Thumb::low;
    if (draggingHigh)
        return Thumb::high;
    return std::abs(now.low - last.low) >= std::abs(now.high - last.high) ? Thumb::low : Thumb::high;
}

Edges constrain(Edges now, Edges last, Thumb moved)
{
    if (moved == Thumb::low)
    {
        // The still thumb is first clamped into 20..20000; a last high of 900 gives a limit of
        // 300, so a low dragged to 450 stops at 300.
        const double high = clampEdge(last.high);
        const double limit = std::max(high / ratio, minimum);
        return {std::min(now.low, limit), high};
    }

    const double low = clampEdge(last.low);
    const double limit = std::clamp(ratio * low, minimum, maximum);
    return {low, std::max(now.high, limit)};
}

Edges fromParameters(float low, float high)
{
    Edges e{static_cast<double>(std::min(low, high)), static_cast<double>(std::max(low, high))};
    // High is raised first, then low lowered: 10000 and 12000 lift high to the 20000 cap, which is
    // still short, so low drops to 6666.7.
    if (ratio * e.low > e.high)
    {
        e.high = std::min(ratio * e.low, maximum);
        if (ratio * e.low > e.high)
            e.low = e.high / ratio;
    }
    return e;
}

float typedLowEdge(float typed, float currentHigh)
{
    // Text that reads as "nan" counts as no number, like any other unreadable text.
    if (std::isnan(typed))
        typed = 0.0f;
    if (typed < static_cast<float>(minimum))
        return static_cast<float>(minimum);
    return std::min(typed, currentHigh / static_cast<float>(ratio));
}

float typedHighEdge(float typed, float currentLow)
{
    if (std::isnan(typed))
        typed = 0.0f;
    // A current low of 100 turns a typed 250 into 300 and a typed 25000 into 20000.
    const float floor = static_cast<float>(ratio) * currentLow;
    if (floor > typed)
        return floor;
    return std::min(typed, static_cast<float>(maximum));
}
} // namespace grelvane::band
