#pragma once

// Exact first-order antiderivative anti-aliasing, for judging the module's:
// the model's antiderivative integrated finely in double precision, knowing
// nothing of the engine's table (its nodes, cubics or kinks).

#include "engine/AntiderivativeTable.h"
#include "engine/CurveTables.h"
#include "engine/WaveshaperModels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace grelvane::test
{
class ExactAntiAliasing
{
public:
    // The table's range: beyond it the antiderivative goes on as the table's
    // does, as a straight line whose slope is the model's value at that end.
    static constexpr double limit = AntiderivativeTable::range;

    ExactAntiAliasing(int algorithmToUse, int modelToUse)
        : algorithm(algorithmToUse)
        , model(modelToUse)
    {
        const auto cells = static_cast<std::size_t>(2.0 * limit / cellWidth);
        atCell.resize(cells + 1);
        smooth.resize(cells);
        for (std::size_t k = 0; k < cells; ++k)
        {
            bool halved = false;
            atCell[k + 1] = atCell[k] + integral(cellStart(k), cellStart(k + 1), &halved);
            smooth[k] = !halved;
        }
    }

    // The function integrated: the model, except where its single-precision
    // arithmetic is coarser than the accuracy asked for. The analog tubes
    // round x + 12, a step of about 1e-6 of the input, and Triangle rounds
    // a negative x + 4 likewise; Magnetic Tape's 1/tanh z - 1/z cancels near
    // zero. For those, the function the model rounds: the tube table read at
    // (x + 12) * 4096 / 24, the fold of x, the Langevin function of 3x.
    double function(double x) const
    {
        if (algorithm == 5 && model == 0)
        {
            double a = std::fmod(x, 4.0);
            if (a < 0.0)
                a += 4.0;
            return a < 1.0 ? a : (a < 3.0 ? 2.0 - a : a - 4.0);
        }
        if (algorithm == 1 && model == 0)
        {
            const long double z = 3.0L * x;
            if (std::abs(z) < 1.0e-3L)
                return static_cast<double>(z / 3.0L - z * z * z / 45.0L + 2.0L * std::pow(z, 5.0L) / 945.0L);
            return static_cast<double>(1.0L / std::tanh(z) - 1.0L / z);
        }
        if (algorithm == 0 && model > 0)
        {
            const auto& table =
                model == 1 ? analogTube1Curve : (model == 2 ? analogTube2Curve : analogTube3Curve);
            const double p = std::clamp((x + 12.0) * (4096.0 / 24.0), 0.0, 4096.0);
            const auto i = std::min(static_cast<std::size_t>(p), std::size_t{4095});
            return table[i] + (static_cast<double>(table[i + 1]) - table[i]) * (p - static_cast<double>(i));
        }
        return evaluateModel(algorithm, model, static_cast<float>(x));
    }

    // The model at a midpoint, as a step too short for the quotient takes it.
    double atMidpoint(float x) const
    {
        return algorithm == 1 && model == 0 ? function(x) : evaluateModel(algorithm, model, x);
    }

    // The antiderivative, from -limit.
    double antiderivative(double x) const
    {
        if (x < -limit)
            return (x + limit) * evaluateModel(algorithm, model, static_cast<float>(-limit));
        if (x > limit)
            return atCell.back() + (x - limit) * evaluateModel(algorithm, model, static_cast<float>(limit));
        const auto k = static_cast<std::size_t>(
            std::clamp(std::floor((x + limit) / cellWidth), 0.0, static_cast<double>(atCell.size() - 2)));
        // Inside a cell where the model is smooth, one quadrature is enough.
        return atCell[k] + (smooth[k] ? gauss(cellStart(k), x) : integral(cellStart(k), x));
    }

    // The shaped value of the step from `previous` to `current`, with the
    // engine's threshold and midpoint branch.
    double shapeStep(float previous, double previousIntegral, float current, double currentIntegral) const
    {
        if (std::abs(current - previous) > AntiderivativeTable::minimumDifference)
            return (currentIntegral - previousIntegral) /
                   (static_cast<double>(current) - static_cast<double>(previous));
        return atMidpoint((previous + current) * 0.5f);
    }

private:
    static constexpr double cellWidth = 3.0 / 1024.0 / 16.0;

    static double cellStart(std::size_t k) { return -limit + static_cast<double>(k) * cellWidth; }

    // Four-point Gauss-Legendre over [from, to].
    double gauss(double from, double to) const
    {
        constexpr std::array<double, 2> x{0.3399810435848563, 0.8611363115940526};
        constexpr std::array<double, 2> w{0.6521451548625461, 0.3478548451374538};
        const double centre = (from + to) * 0.5;
        const double half = (to - from) * 0.5;
        double sum = 0.0;
        for (std::size_t i = 0; i < 2; ++i)
            sum += w[i] * (function(centre - half * x[i]) + function(centre + half * x[i]));
        return sum * half;
    }

    // Halved until the halves agree with the whole to about the model's own
    // single-precision noise: that finds every kink and jump that matters.
    double integral(double from, double to, bool* halved = nullptr) const
    {
        return refine(from, to, gauss(from, to), 0, halved);
    }

    double refine(double from, double to, double whole, int depth, bool* halved) const
    {
        const double middle = (from + to) * 0.5;
        const double left = gauss(from, middle);
        const double right = gauss(middle, to);
        if (depth >= 30 || std::abs(left + right - whole) <= 1.0e-6 * std::abs(whole) + 1.0e-15 * (to - from))
            return left + right;
        if (halved != nullptr)
            *halved = true;
        return refine(from, middle, left, depth + 1, nullptr) + refine(middle, to, right, depth + 1, nullptr);
    }

    int algorithm;
    int model;
    std::vector<double> atCell{0.0};
    std::vector<bool> smooth;
};
} // namespace grelvane::test
