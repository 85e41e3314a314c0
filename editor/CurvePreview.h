#pragma once

#include <functional>
#include <vector>

namespace grelvane::preview
{
inline constexpr int numPoints = 220;

// One period of a sine shaped by a model and blended with the dry sine by the
// mix (percent), scaled so that its largest magnitude is 1. The sine is driven
// at the lowest step of a fixed ladder at which the model bends it visibly, so
// every model shows its character whatever the module's drive.
std::vector<float> computeCurve(const std::function<float(float)>& shape, float mixPercent);

// The drive the preview uses for a model: the first ladder step whose shaped
// sine deviates from the sine by 0.28 or more, else the last step.
float chooseDrive(const std::function<float(float)>& shape);
} // namespace grelvane::preview
