#include "engine/WaveshaperModels.h"

#include "engine/CurveTables.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace grelvane
{
namespace
{
using ShortCurve = std::array<float, 200>;
using TubeCurve = std::array<float, 4097>;

constexpr double coreScale = coreCurveScale;
constexpr double shortScale = shortCurveScale;

const ModelPowersOfTen& powersOfTen() noexcept
{
    return getModelPowersOfTen();
}

// +1 or -1 from the sign bit, so that -0 counts as negative.
double signOf(double v) noexcept
{
    return std::signbit(v) ? -1.0 : 1.0;
}

double coreSaturation(double x) noexcept
{
    return signOf(x) * lookupCurve(coreCurve, std::abs(x) * coreScale);
}

// One asymmetric table pair read by the magnitude of a, the result carrying
// the sign of a.
double asymmetricCurve(double a) noexcept
{
    const double m = lookupCurve(std::signbit(a) ? asymCurveNeg : asymCurvePos, std::abs(a) * shortScale);
    return std::copysign(std::abs(m), a);
}

// A ratio table read at |a| / (|a| + 3), which stays below 1.
double ratioCurve(const ShortCurve& table, double a) noexcept
{
    const double magnitude = std::abs(a);
    return lookupCurve(table, magnitude / (magnitude + 3.0) * shortScale);
}

// Console III and IV: a ratio table into the core, scaled by the make-up gain.
double consoleRatio(const ShortCurve& table, float x, double makeUp) noexcept
{
    const double a = powersOfTen().sqrt10 * static_cast<double>(x);
    const double d = ratioCurve(table, a);
    return signOf(a) * (coreSaturation(d) * 0.1) * makeUp;
}

double channelStage(double x, int mode, bool hotCore) noexcept
{
    const double c = hotCore ? 1.0 : powersOfTen().invSqrt10;

    switch (mode & 3)
    {
        case 0:
        {
            const double d = 1.5 * x;
            return coreSaturation(asymmetricCurve(d) * c) / c / 1.5;
        }
        case 1:
        {
            const double d = 1.5 * x;
            const double h = ratioCurve(ratioCurveA, d);
            return signOf(d) * coreSaturation((h / 1.5) * c) / c / 1.5;
        }
        default:
        {
            const double v = (x / 10.0) * 1.5;
            const double h = ratioCurve(ratioCurveC, v);
            return signOf(v) * coreSaturation((h * 1.5) * c) / c / 1.5;
        }
    }
}

float channelModel(float x, int mode, bool hotCore, double trim) noexcept
{
    const double y = (channelStage(static_cast<double>(x), mode, hotCore) * powersOfTen().e2325) * trim;
    return static_cast<float>(y);
}

float analogTube(const TubeCurve& table, float x) noexcept
{
    if (x <= -12.0f)
        return table[0];
    if (x >= 12.0f)
        return table[4096];

    const float p = (x + 12.0f) * 170.66667f;
    // Just below 12, p can round up to 4096; a NaN lands here as well.
    if (!(p < 4096.0f))
        return table[4096];
    const auto i = static_cast<size_t>(p);
    return table[i] + (table[i + 1] - table[i]) * (p - static_cast<float>(i));
}

// Solves y + b * sinh(y / Vt) = x, the diode-pair clipper: the value of eight
// Newton steps from a fixed start.
//
// A step depends on nothing but its input, so once an iterate repeats, the
// rest of the eight is known without computing it: a step that changes
// nothing has reached a fixed point, and one that returns the iterate before
// the last has entered a cycle of two, whose members then alternate. Most
// inputs get there within four steps; the result is the eighth iterate all
// the same, bit for bit.
float solveDiode(float x, float b) noexcept
{
    constexpr float vt = 0.0453f;
    constexpr int steps = 8;
    const auto newtonStep = [x, b](float y)
    {
        const float w = std::clamp(y / vt, -40.0f, 40.0f);
        const float f = (std::sinh(w) * b + y) - x;
        const float d = std::cosh(w) * (b / vt) + 1.0f;
        return y - f / d;
    };

    const float s = x >= 0.0f ? 1.0f : -1.0f;
    const float m = std::abs(x);
    float beforeLast = s * std::min(m, vt * std::asinh(m / b)); // iterate 0
    float last = newtonStep(beforeLast);                        // iterate 1
    if (last == beforeLast)
        return last;

    for (int done = 2; done <= steps; ++done)
    {
        const float next = newtonStep(last); // iterate `done`
        if (next == last)
            return next;
        if (next == beforeLast) // iterates alternate from here: even distances to the eighth repeat `next`
            return (steps - done) % 2 == 0 ? next : last;
        beforeLast = last;
        last = next;
    }
    return last;
}

// The catalogue.
constexpr std::array<ShaperFunction, 4> tubeModels{shapeWarmTube, shapeAnalogTube1, shapeAnalogTube2,
                                                   shapeAnalogTube3};
constexpr std::array<ShaperFunction, 2> tapeModels{shapeMagneticTape, shapeStudioTape};
constexpr std::array<ShaperFunction, 6> transformerModels{shapeConsole1, shapeConsole2, shapeConsole3,
                                                          shapeConsole4, shapeUK73,     shapeUK4K};
constexpr std::array<ShaperFunction, 3> softClipModels{shapeCubic, shapeSine, shapeTanh};
constexpr std::array<ShaperFunction, 3> hardClipModels{shapeDiode1, shapeDiode2, shapeDiode3};
constexpr std::array<ShaperFunction, 3> foldbackModels{shapeTriangleFold, shapeSineFold, shapeWestCoastFold};

constexpr std::array<const char*, 4> tubeNames{"Warm Tube", "Analog Tube I", "Analog Tube II",
                                               "Analog Tube III"};
constexpr std::array<const char*, 2> tapeNames{"Magnetic Tape", "Studio Tape"};
constexpr std::array<const char*, 6> transformerNames{"Console I",  "Console II", "Console III",
                                                      "Console IV", "UK 73",      "UK 4K"};
constexpr std::array<const char*, 3> softClipNames{"Cubic", "Sine", "Tanh"};
constexpr std::array<const char*, 3> hardClipNames{"Diode I", "Diode II", "Diode III"};
constexpr std::array<const char*, 3> foldbackNames{"Triangle", "Sine", "West Coast"};

struct Algorithm
{
    const char* name;
    std::span<const ShaperFunction> models;
    std::span<const char* const> modelNames;
};

constexpr std::array<Algorithm, numAlgorithms> algorithms{{
    {"Tube", tubeModels, tubeNames},
    {"Tape", tapeModels, tapeNames},
    {"Transformer", transformerModels, transformerNames},
    {"Soft Clip", softClipModels, softClipNames},
    {"Hard Clip", hardClipModels, hardClipNames},
    {"Foldback", foldbackModels, foldbackNames},
}};

constexpr int modelCount(int algorithm) noexcept
{
    switch (algorithm)
    {
        case 0:
            return 4;
        case 1:
            return 2;
        case 2:
            return 6;
        case 3:
            return 3;
        case 4:
            return 3;
        case 5:
            return 3;
        default:
            return 10;
    }
}

constexpr bool countsMatchTables()
{
    for (int a = 0; a < numAlgorithms; ++a)
    {
        const auto& algorithm = algorithms[static_cast<size_t>(a)];
        if (algorithm.models.size() != static_cast<size_t>(modelCount(a)) ||
            algorithm.modelNames.size() != algorithm.models.size())
            return false;
    }
    return true;
}
static_assert(countsMatchTables());

constexpr bool isAlgorithm(int algorithm) noexcept
{
    return algorithm >= 0 && algorithm < numAlgorithms;
}

constexpr size_t clampedModel(int algorithm, int model) noexcept
{
    return static_cast<size_t>(std::clamp(model, 0, modelCount(algorithm) - 1));
}

// What an unknown algorithm does.
float identity(float x) noexcept
{
    return x;
}
} // namespace

const ModelPowersOfTen& getModelPowersOfTen() noexcept
{
    // Computed once at run time. A function-local static is initialised
    // exactly once even when several threads get here first together.
    static const ModelPowersOfTen powers{std::pow(10.0, 0.5),   std::pow(10.0, -0.5),  std::pow(10.0, 2.325),
                                         std::pow(10.0, 2.575), std::pow(10.0, 2.725), std::pow(10.0, 2.8),
                                         std::pow(10.0, 2.9)};
    return powers;
}

int getNumModels(int algorithm) noexcept
{
    return modelCount(algorithm);
}

float evaluateModel(int algorithm, int model, float x) noexcept
{
    return getModelFunction(algorithm, model)(x);
}

ShaperFunction getModelFunction(int algorithm, int model) noexcept
{
    if (!isAlgorithm(algorithm))
        return identity;
    return algorithms[static_cast<size_t>(algorithm)].models[clampedModel(algorithm, model)];
}

const char* getAlgorithmName(int algorithm) noexcept
{
    return isAlgorithm(algorithm) ? algorithms[static_cast<size_t>(algorithm)].name : "";
}

const char* getModelName(int algorithm, int model) noexcept
{
    if (!isAlgorithm(algorithm))
        return "";
    return algorithms[static_cast<size_t>(algorithm)].modelNames[clampedModel(algorithm, model)];
}

// Tube

float shapeWarmTube(float x) noexcept
{
    // The stage scales by 1.5 again: its tables are read at 2.25 x.
    return channelModel(1.5f * x, 0, false, 1.2732);
}

float shapeAnalogTube1(float x) noexcept
{
    return analogTube(analogTube1Curve, x);
}

float shapeAnalogTube2(float x) noexcept
{
    return analogTube(analogTube2Curve, x);
}

float shapeAnalogTube3(float x) noexcept
{
    return analogTube(analogTube3Curve, x);
}

// Tape

float shapeMagneticTape(float x) noexcept
{
    // The Langevin function of 3x; near zero 1/tanh(z) - 1/z cancels badly, so
    // its slope z/3 stands in.
    const float z = 3.0f * x;
    if (std::abs(z) < 0.0001f)
        return z * 0.33333334f;
    return 1.0f / std::tanh(z) - 1.0f / z;
}

double langevin(double z) noexcept
{
    if (std::abs(z) < 0.125)
    {
        const double z2 = z * z;
        return z * (1.0 / 3.0 +
                    z2 * (-1.0 / 45.0 + z2 * (2.0 / 945.0 + z2 * (-1.0 / 4725.0 + z2 * (2.0 / 93555.0)))));
    }
    return 1.0 / std::tanh(z) - 1.0 / z;
}

float shapeStudioTape(float x) noexcept
{
    return std::asinh(x);
}

// Transformer

float shapeConsole1(float x) noexcept
{
    return static_cast<float>((coreSaturation(static_cast<double>(x)) * 0.1) * powersOfTen().e2575);
}

float shapeConsole2(float x) noexcept
{
    const auto& powers = powersOfTen();
    const double t = asymmetricCurve(powers.sqrt10 * static_cast<double>(x));
    return static_cast<float>((coreSaturation(t) * 0.1) * powers.e29);
}

float shapeConsole3(float x) noexcept
{
    return static_cast<float>(consoleRatio(ratioCurveA, x, powersOfTen().e2725));
}

float shapeConsole4(float x) noexcept
{
    return static_cast<float>(consoleRatio(ratioCurveB, x, powersOfTen().e28));
}

float shapeUK73(float x) noexcept
{
    return channelModel(x, 1, true, 0.8852);
}

float shapeUK4K(float x) noexcept
{
    return channelModel(x, 2, false, 1.1065);
}

// Soft Clip

float shapeCubic(float x) noexcept
{
    if (x >= 1.0f)
        return 1.0f;
    if (x <= -1.0f)
        return -1.0f;
    return 1.5f * x - ((0.5f * x) * x) * x;
}

float shapeSine(float x) noexcept
{
    if (x >= 1.0f)
        return 1.0f;
    if (x <= -1.0f)
        return -1.0f;
    return std::sin(1.5707964f * x);
}

float shapeTanh(float x) noexcept
{
    return std::tanh(x);
}

// Hard Clip

float shapeDiode1(float x) noexcept
{
    return solveDiode(x, 0.001f) * 2.451f;
}

float shapeDiode2(float x) noexcept
{
    return solveDiode(x, 0.000011f) * 1.551f;
}

float shapeDiode3(float x) noexcept
{
    return solveDiode(x, 0.000001f) * 1.303f;
}

// Foldback

float shapeTriangleFold(float x) noexcept
{
    float a = std::fmod(x, 4.0f);
    if (a < 0.0f)
        a = a + 4.0f;
    if (a < 1.0f)
        return a;
    if (a < 3.0f)
        return 2.0f - a;
    return a - 4.0f;
}

float shapeSineFold(float x) noexcept
{
    return std::sin(1.5f * x);
}

float shapeWestCoastFold(float x) noexcept
{
    // Five folding stages, each joining in above its own threshold of |3x|,
    // applied in this order.
    const float z = 3.0f * x;
    const float s = z < 0.0f ? -1.0f : 1.0f;
    const float a = std::abs(z);
    float c = 5.0f * z;

    if (a > 0.6f)
        c = c - (z * 0.8333f - s * 0.5f) * 12.0f;
    if (a > 2.994f)
        c = c - (z * 0.3768f - s * 1.1281f) * 27.777f;
    if (a > 5.46f)
        c = c - (z * 0.2829f - s * 1.5446f) * 21.428f;
    if (a > 1.8f)
        c = c + (z * 0.5743f - s * 1.0338f) * 17.647f;
    if (a > 4.08f)
        c = c + (z * 0.2673f - s * 1.0907f) * 36.363f;

    return c * 0.29481f;
}
} // namespace grelvane
