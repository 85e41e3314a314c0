#pragma once

#include "engine/MidpointShaper.h"
#include "engine/WaveshaperModels.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace grelvane
{
// The running integral of one model over [-12, 12], for first-order
// antiderivative anti-aliasing. Beyond either end the integral continues as a
// straight line whose slope is the model's value at that end.
//
// The integral is kept in double precision at nodes 3/1024 apart, with the
// model's value there; inside a step it follows the cubic through the two
// nodes whose slopes there are the model's values, so the difference quotient
// of two close samples is the model's mean between them, not a chord of a
// coarser curve. Where a model kinks (or jumps) inside a step, the cubic
// follows its smooth part and each kink adds its own exact term from its
// position on. Differences of the integral are taken in double precision.
class AntiderivativeTable
{
public:
    static constexpr int numSteps = 8192;
    static constexpr int numEntries = numSteps + 1;
    static constexpr float range = 12.0f;
    static constexpr float step = 0.0029296875f; // 24 / 8192, exact
    static constexpr double stepsPerUnit = 1024.0 / 3.0;
    static constexpr int maxKinksPerStep = 4;

    // Two driven samples closer than this are shaped at their midpoint instead:
    // the difference quotient of the table loses its precision there.
    static constexpr float minimumDifference = 0.0001f;

    // A node: the integral there, and the model's value there times the step
    // (the slope of the integral in units of the step).
    struct alignas(16) Node
    {
        double integral;
        double slope;
    };

    // The kinks inside one step. A kink at `at` (a fraction of the step) adds
    // (jump + curvature * d) * d to the integral at a distance d past it, d in
    // units of the step; unused entries lie beyond the step. `atEnd` and
    // `slopeAtEnd` are what they add at the step's end, and its slope there.
    struct alignas(16) Kinks
    {
        std::array<float, maxKinksPerStep> at;
        std::array<float, maxKinksPerStep> jump;
        std::array<float, maxKinksPerStep> curvature;
        float atEnd;
        float slopeAtEnd;
        std::array<float, 2> unused;
    };

    // The kinks of a step in two slots, for a model whose steps hold at most
    // two, none of which jumps: their positions and curvatures as Kinks holds
    // them, and the step's end node less what they add there (for a step
    // without kinks, the entry of none, the end node is the next node). Two
    // steps' pairs fill one register, so the two channels take them at once.
    struct alignas(32) KinkPair
    {
        std::array<float, 2> at;
        std::array<float, 2> curvature;
        Node end;
    };

    // Fills the table for a model of an algorithm. The model index is clamped
    // like the catalogue clamps it.
    void build(int algorithm, int model);

    // The antiderivative at v.
    double lookup(float v) const noexcept
    {
        // Written so that a NaN takes the first branch and never reaches the index.
        if (!(v > -range))
            return (static_cast<double>(v) + range) * curveAtLowEnd;
        if (v >= range)
            return (static_cast<double>(v) - range) * curveAtHighEnd + integralAtHighEnd;

        const double q = (static_cast<double>(v) + range) * stepsPerUnit;
        const int j = std::min(static_cast<int>(q), numSteps - 1);
        return inStep(j, q - j);
    }

    // The antiderivative in step j at the fraction t of it.
    double inStep(int j, double t) const noexcept
    {
        const Node& start = nodes[static_cast<std::size_t>(j)];
        const Node& end = nodes[static_cast<std::size_t>(j) + 1];
        double endIntegral = end.integral;
        double endSlope = end.slope;
        double kinked = 0.0;
        // A step without kinks would add exactly 0.
        if (const auto i = kinkIndex.empty() ? 0 : kinkIndex[static_cast<std::size_t>(j)]; i != 0)
        {
            const Kinks& k = kinks[i];
            endIntegral -= k.atEnd;
            endSlope -= k.slopeAtEnd;
            kinked = kinkTerms(k, static_cast<float>(t));
        }
        return cubic(start.integral, start.slope, endIntegral, endSlope, t) + kinked;
    }

    // The cubic of a step from its ends' integrals and slopes, at the fraction t.
    static double cubic(double startIntegral, double startSlope, double endIntegral, double endSlope,
                        double t) noexcept
    {
        const double rise = endIntegral - startIntegral;
        return startIntegral + t * (startSlope + t * ((3.0 * rise - 2.0 * startSlope - endSlope) +
                                                      t * ((startSlope + endSlope) - 2.0 * rise)));
    }

    // What the kinks of a step add at the fraction t, summed in pairs as the
    // two-lane form sums them.
    static float kinkTerms(const Kinks& k, float t) noexcept
    {
        std::array<float, maxKinksPerStep> term{};
        for (std::size_t i = 0; i < term.size(); ++i)
        {
            const float past = t - k.at[i];
            const float d = past > 0.0f ? past : 0.0f;
            term[i] = d * (k.jump[i] + d * k.curvature[i]);
        }
        return (term[0] + term[2]) + (term[1] + term[3]);
    }

    // The shaped value of the step from the driven sample `previous` to
    // `current`, given their antiderivatives.
    float shapeStep(float previous, double previousIntegral, float current,
                    double currentIntegral) const noexcept
    {
        const float delta = current - previous;
        if (std::abs(delta) > minimumDifference)
            return static_cast<float>((currentIntegral - previousIntegral) /
                                      (static_cast<double>(current) - static_cast<double>(previous)));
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
    double getIntegralAtHighEnd() const noexcept { return integralAtHighEnd; }
    const Node* getNodes() const noexcept { return nodes.data(); }

    // The kinks of each step, or null for a model without any.
    const std::uint16_t* getKinkIndex() const noexcept
    {
        return kinkIndex.empty() ? nullptr : kinkIndex.data();
    }
    const Kinks* getKinks() const noexcept { return kinks.data(); }

    // The kinks of each step in two slots (indexed as getKinks()), or null
    // where a step holds more than two or a kink jumps, or no step any.
    const KinkPair* getKinkPairs() const noexcept { return kinkPairs.empty() ? nullptr : kinkPairs.data(); }

private:
    int algorithm = 0;
    int model = 0;
    ShaperFunction shape = nullptr;
    std::vector<Node> nodes;
    std::vector<std::uint16_t> kinkIndex; // per step, into kinks; empty without kinks
    std::vector<Kinks> kinks;             // the first holds none
    std::vector<KinkPair> kinkPairs;      // the same, where two slots hold them
    float curveAtLowEnd = 0.0f;
    float curveAtHighEnd = 0.0f;
    double integralAtHighEnd = 0.0;
    MidpointShaper midpoint;
};

// The table of every model, built once for the whole program on the first call
// (which may come from any thread) and never changed afterwards, so any thread
// may read it. The model index is clamped like the catalogue clamps it.
const AntiderivativeTable& getAntiderivativeTable(int algorithm, int model);
} // namespace grelvane
