#pragma once

#include <array>

// One trapezoidal (zero-delay-feedback) state-variable section whose output
// mixes its input, band-pass and low-pass signals.
struct TapeEqSection
{
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double m0 = 0.0;
    double m1 = 0.0;
    double m2 = 0.0;
    double ic1eq = 0.0;
    double ic2eq = 0.0;
};

// The Studio Tape equaliser of one channel: seven sections in series, designed
// at 48 kHz and kept at the same frequencies at other rates.
class TapeEqBank
{
public:
    static constexpr int numSections = 7;

    // Designs the sections for the rate (48 kHz when it is not positive) and
    // clears their state.
    void updateCoefficients(double sampleRate) noexcept;

    // Clears the integrator states, keeping the coefficients.
    void clearState() noexcept;

    double processSample(double x) noexcept;

    // Whether every integrator state is finite.
    bool hasFiniteState() const noexcept;

private:
    std::array<TapeEqSection, numSections> sections{};
};
