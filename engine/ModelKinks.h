#pragma once

#include <vector>

namespace grelvane
{
// A point where a model's slope changes abruptly, or its value jumps.
struct ModelKink
{
    double at;        // the input
    double value;     // the model's value just below it
    double jump;      // the value just above it less `value`
    double slopeJump; // the slope just above it less the slope just below
};

// The kinks inside -12..12, in order, of the models that have them: the
// models made of table lookups, and Triangle and West Coast. The other
// models are smooth, or bend only where the antiderivative table has its
// nodes (the analog tubes) or only in their curvature (Cubic and Sine at
// plus and minus 1). The model index is clamped like the catalogue clamps it.
std::vector<ModelKink> findModelKinks(int algorithm, int model);

// Whether a model is smooth everywhere (the tapes, Tanh, the diodes and
// Sine Fold): its values between a few close samples follow from them.
bool isSmoothModel(int algorithm, int model) noexcept;
} // namespace grelvane
