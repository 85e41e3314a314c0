#pragma once

#include "aax/parameters/AAX_IDisplayDelegate.h"

#include <cstdint>

// Values as plain numbers with Precision decimals ('.' as the point, no unit),
// and text read as the number at its start. Only the float form with three
// decimals exists; Reserved selects nothing.
template <typename T, int32_t Precision, int32_t Reserved>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CNumberDisplayDelegate* Clone() const override;
    // Cut to maxLength characters, without a point left at the end.
    bool ValueToStringOfLength(T value, int32_t maxLength, AAX_CString& text) const override;
    bool ValueToString(T value, AAX_CString& text) const override;
    // 0 and false when the text does not start with a number; not clamped.
    bool StringToValue(const AAX_CString& text, T& value) const override;
};
