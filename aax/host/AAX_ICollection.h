#pragma once

#include "aax/acf/IACFUnknown.h"
#include "aax/common/AAX_Errors.h"

#include <cstdint>

class AAX_IDescriptionHost;
class AAX_IEffectDescriptor;
class AAX_IPropertyMap;

// The whole plug-in as registration describes it to the host.
class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;

    // A new effect descriptor owned by the collection.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_ResultCode AddEffect(const char* effectID, AAX_IEffectDescriptor* effect) = 0;
    virtual AAX_ResultCode SetManufacturerName(const char* name) = 0;
    virtual AAX_ResultCode AddPackageName(const char* name) = 0;
    virtual AAX_ResultCode SetPackageVersion(uint32_t version) = 0;
    // A new property map owned by the collection; null when none can be made.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_ResultCode SetProperties(AAX_IPropertyMap* properties) = 0;
    // The host's 32-bit attribute (AAX_HostAttributeID).
    virtual AAX_ResultCode GetHostAttribute(uint32_t* value) = 0;
    // Null when the host cannot answer description questions.
    virtual AAX_IDescriptionHost* DescriptionHost() = 0;
    virtual const AAX_IDescriptionHost* DescriptionHost() const = 0;
    virtual IACFHostAttributes* HostAttributes() const = 0;
};
