#pragma once

#include "aax/acf/IACFUnknown.h"
#include "aax/common/AAX_Errors.h"

#include <cstdint>

class AAX_IComponentDescriptor;
class AAX_IPropertyMap;

// One effect: its names, components, creation functions, resources and meters.
class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;

    // A new component descriptor owned by this descriptor.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_ResultCode AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_ResultCode AddName(const char* name) = 0;
    virtual AAX_ResultCode AddCategory(uint32_t category) = 0;
    virtual AAX_ResultCode Operation4() = 0;
    // kind tells the host which object the function makes (1 the GUI, 0 the effect parameters).
    virtual AAX_ResultCode AddCreationProc(AAX_CreationProc creationProc, int32_t kind) = 0;
    // A new property map owned by this descriptor; null when none can be made.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_ResultCode SetProperties(AAX_IPropertyMap* properties) = 0;
    virtual AAX_ResultCode AddResourceInfo(int32_t type, const char* info) = 0;
    virtual AAX_ResultCode AddMeterDescription(uint32_t meterID, const char* name,
                                               AAX_IPropertyMap* properties) = 0;
    virtual AAX_ResultCode Operation9() = 0;
};
