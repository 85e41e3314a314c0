/*
 * Checks the waveshaper catalogue and each curve function against fixed expectations. The
 * catalogue tests walk every algorithm and model through getNumModels, getAlgorithmName,
 * getModelName and evaluateModel, and require each lookup to reach the function listed at the same
 * position in allModels, bit for bit. The model tests call the shape functions directly for exact
 * values, table entries, formula values, odd symmetry, the diode equation, non-finite inputs and a
 * replayed Newton solve. Three helpers are shared across the tests: allModels, sameFloat for
 * bitwise comparison and inputGrid for a dense input range.
 */
#include "engine/WaveshaperModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace grelvane;

namespace
{
// Pairs the name a catalogue lookup must return with the function evaluateModel must give the same
// bits as.
struct NamedModel
{
    const char* name;
    ShaperFunction function;
};

// Catalogue order: algorithm by algorithm, model by model.
const std::vector<NamedModel> allModels{
    {"Warm Tube", shapeWarmTube},
    {"Analog Tube I", shapeAnalogTube1},
    {"Analog Tube II", shapeAnalogTube2},
    {"Analog Tube III", shapeAnalogTube3},
    {"Magnetic Tape", shapeMagneticTape},
    {"Studio Tape", shapeStudioTape},
    {"Console I", shapeConsole1},
    {"Console II", shapeConsole2},
    {"Console III", shapeConsole3},
    {"Console IV", shapeConsole4},
    {"UK 73", shapeUK73},
    {"UK 4K", shapeUK4K},
    {"Cubic", shapeCubic},
    {"Sine", shapeSine},
    {"Tanh", shapeTanh},
    {"Diode I", shapeDiode1},
    {"Diode II", shapeDiode2},
    {"Diode III", shapeDiode3},
    {"Triangle", shapeTriangleFold},
    {"Sine", shapeSineFold},
    {"West Coast", shapeWestCoastFold},
};

// Same bits, so that NaN and the sign of zero count too.
bool sameFloat(float a, float b)
{
    // Comparing object bytes rather than using == lets two identical NaNs match and keeps +0 and
    // -0 apart.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<float> inputGrid()
{
    std::vector<float> xs;
    // Each value is built as i * 0.01f rather than summed, so rounding does not accumulate and i =
    // 0 gives exactly 0.
    for (int i = -1600; i <= 1600; ++i)
        xs.push_back(static_cast<float>(i) * 0.01f);
    return xs;
}
} // namespace

TEST(WaveshaperCatalogue, ModelCounts)
{
    const struct
    {
        int algorithm;
        int count;
    } cases[]{{0, 4}, {1, 2},  {2, 6},   {3, 3},        {4, 3},
              {5, 3}, {6, 10}, {-1, 10}, {INT_MAX, 10}, {INT_MIN, 10}};

    // Algorithms 0 to 5 give 4+2+6+3+3+3 = 21 models, the length of allModels; 6, -1 and both
    // integer extremes all expect 10.
    for (const auto& c : cases)
        EXPECT_EQ(getNumModels(c.algorithm), c.count) << "algorithm " << c.algorithm;
}

// `next` advances once per model across all algorithms, so the catalogue must list the models in
// exactly allModels' order.
TEST(WaveshaperCatalogue, EveryModelIsReachedInOrderUnderItsName)
{
    const char* const algorithmNames[]{"Tube", "Tape", "Transformer", "Soft Clip", "Hard Clip", "Foldback"};
    const auto xs = inputGrid();

    size_t next = 0;
    for (int algorithm = 0; algorithm < numAlgorithms; ++algorithm)
    {
        // Indexing algorithmNames by algorithm relies on numAlgorithms being at most 6.
        EXPECT_STREQ(getAlgorithmName(algorithm), algorithmNames[algorithm]);
        for (int model = 0; model < getNumModels(algorithm); ++model, ++next)
        {
            const auto& expected = allModels.at(next);
            EXPECT_STREQ(getModelName(algorithm, model), expected.name);
            // ASSERT stops the test at the first differing input rather than reporting up to 3201
            // failures per model.
            for (float x : xs)
                ASSERT_TRUE(sameFloat(evaluateModel(algorithm, model, x), expected.function(x)))
                    << expected.name << " at " << x;
        }
    }
    // A catalogue with fewer models than allModels fails here; one with more would already have
    // thrown from at().
    EXPECT_EQ(next, allModels.size());
}

TEST(WaveshaperCatalogue, ModelIndicesAreClamped)
{
    const struct
    {
        int algorithm;
        int model;
        ShaperFunction expected;
        const char* name;
    } cases[]{
        {0, 7, shapeAnalogTube3, "Analog Tube III"},
        {0, INT_MAX, shapeAnalogTube3, "Analog Tube III"},
        {3, -4, shapeCubic, "Cubic"},
        {2, INT_MIN, shapeConsole1, "Console I"},
        {1, 2, shapeStudioTape, "Studio Tape"},
        {5, 3, shapeWestCoastFold, "West Coast"},
    };

    // A model index above the count picks the last model: algorithm 0 has 4, so 7 and INT_MAX give
    // Analog Tube III. One below zero picks the first: 3 at -4 gives Cubic.
    for (const auto& c : cases)
    {
        for (float x : {-3.0f, -0.4f, 0.3f, 1.7f})
            EXPECT_TRUE(sameFloat(evaluateModel(c.algorithm, c.model, x), c.expected(x)))
                << c.algorithm << "/" << c.model << " at " << x;
        EXPECT_STREQ(getModelName(c.algorithm, c.model), c.name);
    }
    // Kept from constant folding, which may round differently from the library.
    volatile float x = 0.8f;
    // Algorithm 1, model 1 is Studio Tape, which must match float std::asinh exactly at a runtime
    // value.
    EXPECT_EQ(evaluateModel(1, 1, x), std::asinh(static_cast<float>(x)));
}

TEST(WaveshaperCatalogue, UnknownAlgorithmsPassTheSampleThroughAndHaveNoNames)
{
    // 6 is one past the last valid algorithm; the others are negative or far out of range.
    for (int algorithm : {-1, 6, 100, INT_MIN})
    {
        // An unknown algorithm returns the sample unchanged whatever the model index, 0 or 9.
        EXPECT_EQ(evaluateModel(algorithm, 0, 0.7f), 0.7f);
        EXPECT_EQ(evaluateModel(algorithm, 9, -2.5f), -2.5f);
        EXPECT_STREQ(getAlgorithmName(algorithm), "");
        EXPECT_STREQ(getModelName(algorithm, 0), "");
    }
}

TEST(WaveshaperModels, EveryModelIsZeroAtZero)
{
    // Float == treats -0 and +0 as equal, so a model giving -0 at 0 still passes.
    for (const auto& model : allModels)
        EXPECT_EQ(model.function(0.0f), 0.0f) << model.name;
}

TEST(WaveshaperModels, ExactValues)
{
    const struct
    {
        const char* what;
        ShaperFunction function;
        float x;
        float expected;
    } cases[]{
        {"cubic", shapeCubic, 0.5f, 0.6875f},
        {"cubic", shapeCubic, 1.0f, 1.0f},
        {"cubic", shapeCubic, -3.0f, -1.0f},
        {"cubic", shapeCubic, -1.0f, -1.0f},
        {"sine", shapeSine, 1.0f, 1.0f},
        {"sine", shapeSine, 5.0f, 1.0f},
        {"sine", shapeSine, -1.0f, -1.0f},
        {"triangle", shapeTriangleFold, 0.75f, 0.75f},
        {"triangle", shapeTriangleFold, 1.0f, 1.0f},
        {"triangle", shapeTriangleFold, 1.5f, 0.5f},
        {"triangle", shapeTriangleFold, 2.0f, 0.0f},
        {"triangle", shapeTriangleFold, 3.0f, -1.0f},
        {"triangle", shapeTriangleFold, 3.5f, -0.5f},
        {"triangle", shapeTriangleFold, 4.0f, 0.0f},
        {"triangle", shapeTriangleFold, -0.5f, -0.5f},
        {"triangle", shapeTriangleFold, -1.0f, -1.0f},
        {"triangle", shapeTriangleFold, -4.5f, -0.5f},
        {"triangle", shapeTriangleFold, 9.0f, 1.0f},
        {"magnetic tape below the small-argument limit", shapeMagneticTape, 0.00001f,
         3.0f * 0.00001f * 0.33333334f},
        {"console I saturated", shapeConsole1, 1.0f, 0.65317833f},
        {"console I saturated", shapeConsole1, 0.71f, 0.65317833f},
        {"console I saturated", shapeConsole1, 250.0f, 0.65317833f},
        {"console I saturated", shapeConsole1, -0.8f, -0.65317833f},
        {"analog tube I below the table", shapeAnalogTube1, -12.0f, -0.881009f},
        {"analog tube I below the table", shapeAnalogTube1, -1e30f, -0.881009f},
        {"analog tube I above the table", shapeAnalogTube1, 12.0f, 2.436486f},
        {"analog tube I above the table", shapeAnalogTube1, 1e30f, 2.436486f},
        {"analog tube I just below 12", shapeAnalogTube1, std::nextafter(12.0f, 0.0f), 2.436486f},
        {"analog tube II on its top plateau", shapeAnalogTube2, 4.88671875f, 0.8005236f},
        {"analog tube II on its top plateau", shapeAnalogTube2, 7.3f, 0.8005236f},
        {"analog tube II on its top plateau", shapeAnalogTube2, 11.999f, 0.8005236f},
        {"analog tube II on its bottom plateau", shapeAnalogTube2, -4.88671875f, -0.29020575f},
        {"analog tube III on its top plateau", shapeAnalogTube3, 1.6875f, 0.2773314f},
        {"analog tube III on its bottom plateau", shapeAnalogTube3, -11.0f, -0.10053816f},
    };

    // Exact float equality: plateaus and clamps must give the very same bits across their whole
    // range.
    for (const auto& c : cases)
        EXPECT_EQ(c.function(c.x), c.expected) << c.what << " at " << c.x;
}

// Tube inputs from -1e30 to 1e30 give the same plateau value, and so does the float just below 12.
TEST(WaveshaperModels, AnalogTubesPassThroughTheirTableEntries)
{
    // Inputs that land exactly on an entry read that entry alone.
    const struct
    {
        float x;
        float tube1, tube2, tube3;
    } rows[]{
        {-9.0f, -0.8726033f, -0.29020575f, -0.10053816f},
        {-3.0f, -0.9270718f, -0.28618717f, -0.10053816f},
        {-1.5f, -0.9454059f, -0.2941778f, -0.10031383f},
        {-0.75f, -0.6353706f, -0.3175346f, -0.09927987f},
        {-0.1875f, -0.18229827f, -0.16738148f, -0.11001403f},
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.09375f, 0.09476185f, 0.09615312f, 0.09567219f},
        {0.375f, 0.38574794f, 0.3699157f, 0.2605816f},
        {1.5f, 1.4122833f, 0.7992639f, 0.2769391f},
        {3.0f, 2.2169557f, 0.8023789f, 0.2773314f},
        {9.0f, 2.4498603f, 0.8005236f, 0.2773314f},
    };

    // EXPECT_FLOAT_EQ allows a few units in the last place, looser than the exact checks
    // elsewhere. Each input is exactly representable, such as 0.09375 = 3/32.
    for (const auto& r : rows)
    {
        EXPECT_FLOAT_EQ(shapeAnalogTube1(r.x), r.tube1) << r.x;
        EXPECT_FLOAT_EQ(shapeAnalogTube2(r.x), r.tube2) << r.x;
        EXPECT_FLOAT_EQ(shapeAnalogTube3(r.x), r.tube3) << r.x;
    }
}

// Five inputs per model span negative saturation, small signals and a value just past 1.
TEST(WaveshaperModels, TableModelsFollowTheirArithmeticExactly)
{
    // Worked out independently from the committed curve tables, step by step
    // in the precision and order each model uses; a different rounding or a
    // reordered product shows up here. Regenerating the tables changes them.
    const float xs[]{-1.3f, -0.37f, 0.02f, 0.25f, 1.1f};
    const struct
    {
        const char* name;
        ShaperFunction function;
        float expected[5];
    } cases[]{
        {"Warm Tube", shapeWarmTube, {-0.93916917f, -0.57101697f, 0.031531315f, 0.3998858f, 1.0002636f}},
        {"Console I", shapeConsole1, {-0.65317833f, -0.35971117f, 0.020456774f, 0.2474812f, 0.65317833f}},
        {"Console II", shapeConsole2, {-0.407627f, -0.3448557f, 0.019830666f, 0.24648322f, 0.43359694f}},
        {"Console III", shapeConsole3, {-0.53604853f, -0.27955133f, 0.022003725f, 0.21158914f, 0.5026864f}},
        {"Console IV", shapeConsole4, {-0.5765475f, -0.28783154f, 0.02152526f, 0.21529669f, 0.53760946f}},
        {"UK 73", shapeUK73, {-0.60599655f, -0.25290492f, 0.016390251f, 0.1820276f, 0.5503809f}},
        {"UK 4K", shapeUK4K, {-0.9542313f, -0.36951092f, 0.019889692f, 0.24717084f, 0.8853169f}},
        {"Analog Tube I",
         shapeAnalogTube1,
         {-0.8984414f, -0.3471659f, 0.020116834f, 0.25593567f, 1.0916036f}},
        {"Analog Tube II",
         shapeAnalogTube2,
         {-0.29788917f, -0.27456114f, 0.02025434f, 0.25514504f, 0.7391528f}},
        {"Analog Tube III",
         shapeAnalogTube3,
         {-0.099996604f, -0.1049031f, 0.020499254f, 0.21204098f, 0.28055614f}},
        {"West Coast", shapeWestCoastFold, {0.50126773f, -0.13279545f, 0.088442996f, 0.6634111f, 0.4417643f}},
    };

    // Any change in the order of float operations or in table contents breaks these exact
    // comparisons.
    for (const auto& c : cases)
        for (size_t i = 0; i < std::size(xs); ++i)
            EXPECT_EQ(c.function(xs[i]), c.expected[i]) << c.name << " at " << xs[i];
}

// Unlike the exact tests, each case carries its own absolute tolerance: 1e-6 for Sine Fold, 2e-6
// for Magnetic Tape and 2e-5 for West Coast.
TEST(WaveshaperModels, CurvesWithoutTablesMatchTheirFormulas)
{
    // Worked out in double precision from the formulas, apart from the code.
    // Single precision leaves a few units in the last place; West Coast's
    // stages cancel terms of about 100, so its values carry more. Magnetic Tape
    // beyond its small-argument branch; West Coast where its last stage folds
    // in (|x| > 1.36) and where all five do (|x| > 1.82).
    const struct
    {
        const char* name;
        ShaperFunction function;
        float x;
        double expected;
        double tolerance;
    } cases[]{
        {"Sine Fold", shapeSineFold, 0.375f, 0.533302674, 1e-6},
        {"Sine Fold", shapeSineFold, 1.25f, 0.954085782, 1e-6},
        {"Sine Fold", shapeSineFold, 2.5f, -0.571561319, 1e-6},
        {"Sine Fold", shapeSineFold, -3.75f, 0.61168225, 1e-6},
        {"Magnetic Tape", shapeMagneticTape, 0.0625f, 0.0623540044, 2e-6},
        {"Magnetic Tape", shapeMagneticTape, 0.5f, 0.438124726, 2e-6},
        {"Magnetic Tape", shapeMagneticTape, 1.0f, 0.67163649, 2e-6},
        {"Magnetic Tape", shapeMagneticTape, 2.0f, 0.833345622, 2e-6},
        {"Magnetic Tape", shapeMagneticTape, -4.0f, -0.916666667, 2e-6},
        {"West Coast", shapeWestCoastFold, 1.5f, -0.242033468, 2e-5},
        {"West Coast", shapeWestCoastFold, -1.75f, -0.728303076, 2e-5},
        {"West Coast", shapeWestCoastFold, 1.875f, 0.918379671, 2e-5},
        {"West Coast", shapeWestCoastFold, 3.0f, -0.746678671, 2e-5},
    };

    for (const auto& c : cases)
        EXPECT_NEAR(c.function(c.x), c.expected, c.tolerance) << c.name << " at " << c.x;
}

// While |3x| ≤ 0.6 the output must equal (5·3x)·0.29481, computed in that float order, bit for
// bit.
TEST(WaveshaperModels, WestCoastFoldIsLinearUntilItsFirstStage)
{
    for (float x : {0.01f, 0.1f, 0.19f, 0.2f, -0.05f, -0.2f})
    {
        const float z = 3.0f * x;
        // Guards the boundary case: at x = 0.2, 3x rounded in float must not exceed 0.6.
        ASSERT_LE(std::abs(z), 0.6f);
        EXPECT_EQ(shapeWestCoastFold(x), (5.0f * z) * 0.29481f) << x;
    }
    // Just past |3x| = 0.6 the first stage folds the line back down.
    EXPECT_LT(shapeWestCoastFold(0.21f), (5.0f * (3.0f * 0.21f)) * 0.29481f);
    EXPECT_GT(shapeWestCoastFold(-0.21f), (5.0f * (3.0f * -0.21f)) * 0.29481f);
}

TEST(WaveshaperModels, Symmetry)
{
    const std::vector<NamedModel> odd{
        {"Studio Tape", shapeStudioTape},
        {"Console I", shapeConsole1},
        {"Console III", shapeConsole3},
        {"Console IV", shapeConsole4},
        {"UK 73", shapeUK73},
        {"UK 4K", shapeUK4K},
        {"Cubic", shapeCubic},
        {"Tanh", shapeTanh},
        {"Diode I", shapeDiode1},
        {"Diode II", shapeDiode2},
        {"Diode III", shapeDiode3},
        {"Sine fold", shapeSineFold},
        {"West Coast", shapeWestCoastFold},
        {"Magnetic Tape", shapeMagneticTape},
    };
    const auto xs = inputGrid();
    // Every listed model must satisfy f(-x) == -f(x) exactly at all 3201 grid points.
    for (const auto& model : odd)
        for (float x : xs)
            ASSERT_EQ(model.function(-x), -model.function(x)) << model.name << " at " << x;

    // Their two tables make these lean to one side.
    for (const auto& model :
         {NamedModel{"Warm Tube", shapeWarmTube}, NamedModel{"Console II", shapeConsole2}})
    {
        // Counts grid points where f(-x) differs from -f(x); more than 1000 of the 3201 must
        // differ.
        int lopsided = 0;
        for (float x : xs)
            lopsided += model.function(-x) != -model.function(x);
        EXPECT_GT(lopsided, 1000) << model.name;
    }
}

// Each diode is checked against its own b and output gain; 0.0453 is the same constant as vt in
// the Newton test below.
TEST(WaveshaperModels, DiodesSolveTheClipperEquation)
{
    const struct
    {
        ShaperFunction function;
        double b, gain;
    } diodes[]{{shapeDiode1, 0.001, 2.451}, {shapeDiode2, 0.000011, 1.551}, {shapeDiode3, 0.000001, 1.303}};

    for (const auto& d : diodes)
    {
        float previous = d.function(-8.0f);
        // Inputs run from -7.99 to 8.00 in steps of 0.01, each compared with the previous output,
        // starting from the value at -8.
        for (int i = -799; i <= 800; ++i)
        {
            const float x = static_cast<float>(i) * 0.01f;
            const float out = d.function(x);
            const double y = out / d.gain;
            // Undoing the gain gives y, which must satisfy y + b·sinh(y/0.0453) = x. The residual
            // is taken in double and the tolerance scales with |x| once |x| exceeds 1.
            const double residual = y + d.b * std::sinh(y / 0.0453) - x;
            EXPECT_NEAR(residual, 0.0, 1e-4 * std::max(1.0, std::abs(static_cast<double>(x))))
                << "b " << d.b << " at " << x;
            // Strictly greater: the curve must rise at every step, never flatten.
            EXPECT_GT(out, previous) << "b " << d.b << " at " << x;
            previous = out;
        }
    }
}

TEST(WaveshaperModels, NonFiniteInputsStayInsideTheTables)
{
    // A NaN or an infinity must never turn into a table index outside the
    // table; the saturating table models give a bounded value.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // The tube and transformer models, the ones that read curve tables.
    for (size_t index : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11})
        for (float x : {nan, -nan, inf, -inf, 3e38f, -3e38f})
        {
            const auto& model = allModels[index];
            const float y = model.function(x);
            // Every result must be finite and below 3 in magnitude, including for NaN and
            // ±infinity.
            EXPECT_TRUE(std::isfinite(y) && std::abs(y) < 3.0f)
                << model.name << " at " << x << " gives " << y;
        }
    // Every model is also run at NaN, with its result ignored, so each model is at least executed
    // on it.
    for (const auto& model : allModels)
        (void)model.function(nan);
}

TEST(WaveshaperModels, DiodesAreTheEighthNewtonStep)
{
    // The solve stops once its iterates repeat; what it returns must still be
    // the eighth iterate of the plain iteration, bit for bit, over a dense
    // grid across and beyond the table range and at the awkward values.
    const struct
    {
        ShaperFunction function;
        float b, gain;
    } diodes[]{
        {shapeDiode1, 0.001f, 2.451f}, {shapeDiode2, 0.000011f, 1.551f}, {shapeDiode3, 0.000001f, 1.303f}};

    // Replays the solve in float: a starting guess of the smaller of |x| and vt·asinh(|x|/b), with
    // x's sign, then exactly eight Newton steps on b·sinh(y/vt) + y - x.
    const auto eightSteps = [](float x, float b)
    {
        constexpr float vt = 0.0453f;
        // NaN compares false with 0, so it takes the negative sign; -0 takes the positive.
        const float s = x >= 0.0f ? 1.0f : -1.0f;
        const float m = std::abs(x);
        float y = s * std::min(m, vt * std::asinh(m / b));
        for (int step = 0; step < 8; ++step)
        {
            // Clamping y/vt to ±40 keeps sinh and cosh finite in float for huge inputs and
            // infinities.
            const float w = std::clamp(y / vt, -40.0f, 40.0f);
            const float f = (std::sinh(w) * b + y) - x;
            const float d = std::cosh(w) * (b / vt) + 1.0f;
            y = y - f / d;
        }
        return y;
    };

    std::vector<float> xs;
    // 520001 points from -13 to 13 in steps of 0.00005.
    for (int i = -260000; i <= 260000; ++i)
        xs.push_back(static_cast<float>(i) * 0.00005f);
    // A geometric sweep by 1.7 from 1e-30 up to just under 1e30, with both signs, covers
    // magnitudes the linear grid misses.
    for (float x = 1.0e-30f; x < 1.0e30f; x *= 1.7f)
    {
        xs.push_back(x);
        xs.push_back(-x);
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (const float x :
         {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
          std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), inf, -inf,
          std::numeric_limits<float>::quiet_NaN()})
        xs.push_back(x);

    for (const auto& d : diodes)
    {
        int differing = 0;
        // Every mismatch is counted, but only the first five are reported, keeping the output
        // readable on a grid of over half a million points.
        for (const float x : xs)
            if (!sameFloat(d.function(x), eightSteps(x, d.b) * d.gain) && ++differing <= 5)
                ADD_FAILURE() << "b " << d.b << " at " << x << ": " << d.function(x) << " instead of "
                              << eightSteps(x, d.b) * d.gain;
        EXPECT_EQ(differing, 0) << "b " << d.b;
    }
}
