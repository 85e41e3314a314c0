#pragma once

#include <array>

namespace grelvane
{
// A model: a pure, memoryless transfer function of one sample.
using ShaperFunction = float (*)(float);

constexpr int numAlgorithms = 6;

// Module slot N (1..6) always runs algorithm N - 1.
constexpr std::array<int, numAlgorithms> moduleAlgorithms{0, 1, 2, 3, 4, 5};

// Number of models of an algorithm: 4, 2, 6, 3, 3, 3 for 0..5; 10 for anything else.
int getNumModels(int algorithm) noexcept;

// The model's value at x; the model index is clamped into the algorithm's range.
float evaluateModel(int algorithm, int model, float x) noexcept;

// The function evaluateModel applies, for calling it directly.
ShaperFunction getModelFunction(int algorithm, int model) noexcept;

// The powers of ten the models are voiced with, computed once: 10^0.5,
// 10^-0.5, 10^2.325, 10^2.575, 10^2.725, 10^2.8 and 10^2.9.
struct ModelPowersOfTen
{
    double sqrt10;
    double invSqrt10;
    double e2325;
    double e2575;
    double e2725;
    double e28;
    double e29;
};
const ModelPowersOfTen& getModelPowersOfTen() noexcept;

// The Langevin function coth z - 1/z, which Magnetic Tape computes at z = 3x
// in single precision, here to double precision: near zero, where the
// difference cancels, by its series.
double langevin(double z) noexcept;

// Display names, in catalogue order ("Tube", "Warm Tube", ...). The model
// index is clamped like evaluateModel's; an unknown algorithm gives "".
const char* getAlgorithmName(int algorithm) noexcept;
const char* getModelName(int algorithm, int model) noexcept;

// The 21 models.
float shapeWarmTube(float x) noexcept;
float shapeAnalogTube1(float x) noexcept;
float shapeAnalogTube2(float x) noexcept;
float shapeAnalogTube3(float x) noexcept;
float shapeMagneticTape(float x) noexcept;
float shapeStudioTape(float x) noexcept;
float shapeConsole1(float x) noexcept;
float shapeConsole2(float x) noexcept;
float shapeConsole3(float x) noexcept;
float shapeConsole4(float x) noexcept;
float shapeUK73(float x) noexcept;
float shapeUK4K(float x) noexcept;
float shapeCubic(float x) noexcept;
float shapeSine(float x) noexcept;
float shapeTanh(float x) noexcept;
float shapeDiode1(float x) noexcept;
float shapeDiode2(float x) noexcept;
float shapeDiode3(float x) noexcept;
float shapeTriangleFold(float x) noexcept;
float shapeSineFold(float x) noexcept;
float shapeWestCoastFold(float x) noexcept;
} // namespace grelvane
