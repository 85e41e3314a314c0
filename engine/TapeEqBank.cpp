/*
 * Runs one channel through seven trapezoidal state-variable sections in series. updateCoefficients
 * re-warps their 48 kHz designs to the current rate and must run before processSample. Each
 * section keeps two integrator states across samples; clearState zeroes them and hasFiniteState
 * reports whether all are finite.
 */
#include "engine/TapeEqBank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
struct SectionDesign
{
    double g48; // prewarped cutoff at 48 kHz
    double k;   // damping, 1 / Q
    double m0;
    double m1;
    double m2;
};

constexpr double designRate = 48000.0;

// High-pass 20 Hz, bells at 3.6 kHz, 1.2 kHz, 15 kHz and 27.6 Hz, a low-pass at
// 15.9 kHz, and a last section that passes its input.
constexpr std::array<SectionDesign, TapeEqBank::numSections> designs{{
    {0.0013089976883990935, 1.4084506542841726, 1.0, -1.4084507, -1.0},
    {0.2400787594991434, 1.591834776565708, 1.0, 0.212836011, 0.0},
    {0.07870170676435624, 1.3320154879685742, 1.0, -0.0657951799, 0.0},
    {1.69916656553718, 1.4084507111163422, 0.0, 0.0, 1.0},
    {1.508496596469524, 3.024697546006118, 1.0, -0.325827621, 0.0},
    {0.001809035739103371, 0.9627198682128626, 1.0, 0.0760035894, 0.0},
    {0.1383167595202293, 0.5263157902240545, 1.0, 0.0, 0.0},
}};
} // namespace

void TapeEqBank::updateCoefficients(double sampleRate) noexcept
{
    const double fs = sampleRate > 0.0 ? sampleRate : designRate;

    for (std::size_t i = 0; i < sections.size(); ++i)
    {
        const auto& design = designs[i];
        auto& s = sections[i];
        // Undoes the 48 kHz prewarp to recover the analog cutoff: g48 = 1.699 gives about 15.87
        // kHz.
        const double f = std::atan(design.g48) * designRate / std::numbers::pi;
        // Clamped below Nyquist so the tangent stays finite and positive.
        const double fc = std::min(0.49 * fs, f);
        const double g = std::tan(fc * std::numbers::pi / fs);
        s.a1 = 1.0 / (1.0 + g * (g + design.k));
        s.a2 = g * s.a1;
        s.a3 = g * s.a2;
        s.m0 = design.m0;
        s.m1 = design.m1;
        s.m2 = design.m2;
    }

    // States built up under the old coefficients are dropped.
    clearState();
}

void TapeEqBank::clearState() noexcept
{
    for (auto& s : sections)
    {
        s.ic1eq = 0.0;
        s.ic2eq = 0.0;
    }
}

bool TapeEqBank::hasFiniteState() const noexcept
{
    return std::all_of(sections.begin(), sections.end(),
                       [](const TapeEqSection& s)
                       { return std::isfinite(s.ic1eq) && std::isfinite(s.ic2eq); });
}

double TapeEqBank::processSample(double x) noexcept
{
    for (auto& s : sections)
    {
        const double t3 = x - s.ic2eq;
        const double t1 = s.a1 * s.ic1eq + s.a2 * t3;
        const double t2 = (s.a2 * s.ic1eq + s.ic2eq) + s.a3 * t3;
        s.ic1eq = 2.0 * t1 - s.ic1eq;
        s.ic2eq = 2.0 * t2 - s.ic2eq;
        // Mixes the input, band-pass t1 and low-pass t2. The first section's m1 = -k and m2 = -1
        // subtract both from the input, which gives a high-pass.
        x = (s.m1 * t1 + s.m0 * x) + s.m2 * t2;
    }
    return x;
}
