#include "editor/CurvePreview.h"

#include "engine/WaveshaperModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace grelvane;
using grelvane::preview::chooseDrive;
using grelvane::preview::computeCurve;

namespace
{
float sinePoint(int j)
{
    return std::sin(static_cast<float>(j) * (6.2831855f / 220.0f));
}

float hardClip(float x)
{
    return std::clamp(x, -1.0f, 1.0f);
}

float peakOf(const std::vector<float>& curve)
{
    float peak = 0.0f;
    for (const float v : curve)
        peak = std::max(peak, std::abs(v));
    return peak;
}
} // namespace

// Without mix the preview is the unit sine, whatever the model does.
TEST(CurvePreview, WithoutMixShowsTheUnitSine)
{
    const auto curve = computeCurve(hardClip, 0.0f);
    ASSERT_EQ(curve.size(), 220u);
    EXPECT_FLOAT_EQ(curve[55], 1.0f); // the sine's maximum
    for (int j = 0; j < 220; ++j)
        EXPECT_NEAR(curve[static_cast<std::size_t>(j)], sinePoint(j), 1e-6f) << j;
}

// At full mix it is the model's response at the chosen drive, peak 1: a clip at
// 1 bends the sine enough already at drive 2.
TEST(CurvePreview, AtFullMixShowsTheModelAtTheChosenDrive)
{
    EXPECT_EQ(chooseDrive(hardClip), 2.0f);
    const auto curve = computeCurve(hardClip, 100.0f);
    for (int j = 0; j < 220; ++j)
        EXPECT_FLOAT_EQ(curve[static_cast<std::size_t>(j)], hardClip(2.0f * sinePoint(j))) << j;

    // Half the mix: half way between the clipped and the dry sine, then scaled.
    const auto half = computeCurve(hardClip, 50.0f);
    EXPECT_FLOAT_EQ(half[55], 1.0f);
    EXPECT_NEAR(half[10], (2.0f * sinePoint(10)) / 1.5f, 1e-6f); // below the clip: the dry sine
}

TEST(CurvePreview, ClimbsTheDriveLadderUntilTheModelBends)
{
    struct Case
    {
        const char* what;
        float (*shape)(float);
        float drive;
    };
    const Case cases[] = {
        {"linear: never bends, the last step", [](float x) { return 0.5f * x; }, 14.0f},
        {"clips at 2.8: bends enough at 4", [](float x) { return std::clamp(x, -2.8f, 2.8f); }, 4.0f},
        {"clips at 3: 0.25 at 4 is not enough, 6", [](float x) { return std::clamp(x, -3.0f, 3.0f); }, 6.0f},
        {"clips at 6.5: bends enough at 10", [](float x) { return std::clamp(x, -6.5f, 6.5f); }, 10.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chooseDrive(c.shape), c.drive);
    }
}

// A model that never exceeds the peak floor is scaled by at most a million,
// without dividing by zero.
TEST(CurvePreview, ANearlySilentModelIsScaledByTheFloorAtMost)
{
    // Only the point at 0 keeps the model's 1e-7 through the blend.
    const auto curve = computeCurve([](float) { return 1e-7f; }, 100.0f);
    for (const float v : curve)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(curve[0], 0.1f);

    const auto silent = computeCurve([](float) { return 0.0f; }, 100.0f);
    EXPECT_EQ(peakOf(silent), 0.0f);
}

// Points where a model overflows or fails draw 0; the rest keep their scale.
TEST(CurvePreview, PointsAModelCannotComputeBecomeZero)
{
    const auto overflowing = [](float x) {
        return x > 1.0f ? std::numeric_limits<float>::infinity() : x < -1.5f ? std::nanf("") : x;
    };

    for (const float mix : {100.0f, 40.0f, 0.0f})
    {
        SCOPED_TRACE(mix);
        const auto curve = computeCurve(overflowing, mix);
        for (const float v : curve)
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_FLOAT_EQ(peakOf(curve), 1.0f);
    }

    const auto full = computeCurve(overflowing, 100.0f);
    EXPECT_EQ(full[55], 0.0f);  // 2 x sin: overflowed
    EXPECT_EQ(full[165], 0.0f); // -2 x sin: failed
    EXPECT_GT(full[10], 0.0f);  // below 1: computed
}

// Every model of the catalogue gives a full, finite period scaled to 1.
TEST(CurvePreview, EveryModelGivesAFiniteNormalisedPeriod)
{
    for (int algorithm = 0; algorithm < numAlgorithms; ++algorithm)
        for (int model = 0; model < getNumModels(algorithm); ++model)
            for (const float mix : {0.0f, 35.0f, 100.0f})
            {
                SCOPED_TRACE(testing::Message() << getModelName(algorithm, model) << " at mix " << mix);
                const auto curve =
                    computeCurve([=](float x) { return evaluateModel(algorithm, model, x); }, mix);
                ASSERT_EQ(curve.size(), 220u);
                for (const float v : curve)
                    ASSERT_TRUE(std::isfinite(v));
                EXPECT_FLOAT_EQ(peakOf(curve), 1.0f);
            }
}
