#pragma once

#include "aax/parameters/AAX_ITaperDelegate.h"

#include <cstdint>

// A straight line from minimum (normalized 0) to maximum (normalized 1). The
// minimum may exceed the maximum; values are then kept between the two all
// the same. Only the float form exists; Reserved selects nothing.
template <typename T, int32_t Reserved>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
    AAX_CLinearTaperDelegate(T minimum, T maximum);

    AAX_CLinearTaperDelegate* Clone() const override;
    T GetMaximumValue() const override { return mMaximum; }
    T GetMinimumValue() const override { return mMinimum; }
    T ConstrainRealValue(T value) const override;
    T NormalizedToReal(double normalized) const override;
    double RealToNormalized(T real) const override;

private:
    T mMinimum;
    T mMaximum;
};
