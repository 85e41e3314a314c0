#pragma once

#include "aax/common/AAX_CString.h"

#include <cstdint>

// Converts between a parameter's real values and text.
class AAX_IDisplayDelegateBase
{
public:
    virtual ~AAX_IDisplayDelegateBase() = default;
};

template <typename T>
class AAX_IDisplayDelegate : public AAX_IDisplayDelegateBase
{
public:
    // A copy owned by the caller.
    virtual AAX_IDisplayDelegate* Clone() const = 0;
    virtual bool ValueToStringOfLength(T value, int32_t maxLength, AAX_CString& text) const = 0;
    virtual bool ValueToString(T value, AAX_CString& text) const = 0;
    // False when the text holds no value.
    virtual bool StringToValue(const AAX_CString& text, T& value) const = 0;
};
