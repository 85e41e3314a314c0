#pragma once

#include "aax/common/AAX_IString.h"

#include <cstdint>

// A snapshot of one parameter: its identifier and value. A getter for a type
// that the value does not have returns false and leaves its output untouched.
class AAX_IParameterValue
{
public:
    virtual ~AAX_IParameterValue() = default;

    // A new object with the same identifier and value, owned by the caller.
    virtual AAX_IParameterValue* Clone() const = 0;
    virtual const char* Identifier() const = 0;
    virtual bool GetValueAsBool(bool& value) const = 0;
    virtual bool GetValueAsInt32(int32_t& value) const = 0;
    virtual bool GetValueAsFloat(float& value) const = 0;
    virtual bool GetValueAsDouble(double& value) const = 0;
    virtual bool GetValueAsString(AAX_IString* value) const = 0;
};
