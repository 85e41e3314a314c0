#pragma once

#include "aax/acf/IACFUnknown.h"
#include "aax/common/AAX_Errors.h"

#include <cstdint>

// A table of numbered properties, each a 32-bit value or a pointer, attached
// to a description object.
class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;

    virtual bool GetProperty(int32_t property, int32_t* value) = 0;
    virtual bool GetPointerProperty(int32_t property, const void** value) = 0;
    virtual AAX_ResultCode AddProperty(int32_t property, int32_t value) = 0;
    // The same as AddPointerPropertyValue.
    virtual AAX_ResultCode AddPointerProperty(int32_t property, const void* value) = 0;
    virtual AAX_ResultCode AddPointerPropertyValue(int32_t property, const void* value) = 0;
    virtual AAX_ResultCode RemoveProperty(int32_t property) = 0;
    virtual AAX_ResultCode Operation4() = 0;
    virtual bool Operation5() = 0;
    // The host's own map behind this one (what the host receives in its place).
    virtual IACFUnknown* HostInterface() = 0;
};

// Property numbers with a meaning in the library.
inline constexpr int32_t AAX_eProperty_NativeProcessProc = 36;
inline constexpr int32_t AAX_eProperty_TIDLLFileName = 39;
inline constexpr int32_t AAX_eProperty_TIProcessProc = 40;
