/*
 * Maps a real parameter value linearly onto the normalized range 0 to 1 and back. Each conversion
 * clamps its result between the two ends, in either order. When both ends are equal, a fixed
 * answer avoids division by zero.
 */
#include "aax/parameters/AAX_CLinearTaperDelegate.h"

namespace
{
// Kept between the smaller and the larger end; a NaN passes through.
template <typename T>
T clampBetween(T value, T minimum, T maximum)
{
    // Sorting the ends first lets a reversed range clamp too: for ends 10 and 0, value 12 gives 10
    // and -3 gives 0. A NaN fails both comparisons and is returned as it came.
    const T low = minimum < maximum ? minimum : maximum;
    const T high = minimum < maximum ? maximum : minimum;
    if (value > high)
        return high;
    return value < low ? low : value;
}
} // namespace

template <typename T, int32_t Reserved>
AAX_CLinearTaperDelegate<T, Reserved>::AAX_CLinearTaperDelegate(T minimum, T maximum)
    : mMinimum(minimum)
    , mMaximum(maximum)
{
}

template <typename T, int32_t Reserved>
AAX_CLinearTaperDelegate<T, Reserved>* AAX_CLinearTaperDelegate<T, Reserved>::Clone() const
{
    return new AAX_CLinearTaperDelegate(*this);
}

template <typename T, int32_t Reserved>
T AAX_CLinearTaperDelegate<T, Reserved>::ConstrainRealValue(T value) const
{
    // With a zero-width range, every value collapses to the single end.
    if (mMinimum == mMaximum)
        return mMinimum;
    return clampBetween(value, mMinimum, mMaximum);
}

template <typename T, int32_t Reserved>
T AAX_CLinearTaperDelegate<T, Reserved>::NormalizedToReal(double normalized) const
{
    // Example: ends 0 and 10 with normalized 0.25 gives 2.5, and 1.2 gives 12, clamped to 10.
    // Reversed ends 10 and 0 with 0.25 give 7.5.
    const auto real =
        static_cast<T>((static_cast<double>(mMaximum) - static_cast<double>(mMinimum)) * normalized +
                       static_cast<double>(mMinimum));
    if (mMinimum == mMaximum)
        return mMinimum;
    return clampBetween(real, mMinimum, mMaximum);
}

template <typename T, int32_t Reserved>
double AAX_CLinearTaperDelegate<T, Reserved>::RealToNormalized(T real) const
{
    // Equal ends would divide by zero below, so the midpoint is reported instead.
    if (mMinimum == mMaximum)
        return 0.5;
    const T clamped = clampBetween(real, mMinimum, mMaximum);
    // Example: ends 0 and 10 with real 2.5 gives 0.25, and real 15 is clamped first, giving 1.0.
    return (static_cast<double>(clamped) - static_cast<double>(mMinimum)) /
           (static_cast<double>(mMaximum) - static_cast<double>(mMinimum));
}

// Only the float, 0 form is compiled; other arguments will not link.
template class AAX_CLinearTaperDelegate<float, 0>;
