#pragma once

#include "aax/acf/IACFUnknown.h"
#include "aax/common/AAX_Errors.h"

class AAX_IPropertyMap;

// What the host says about one feature.
class AAX_IFeatureInfo
{
public:
    virtual ~AAX_IFeatureInfo() = default;

    virtual AAX_ResultCode SupportLevel(int32_t* level) const = 0;
    // The feature's properties, owned by the caller; null when there are none.
    virtual AAX_IPropertyMap* AcquireProperties() const = 0;
    virtual const ACFIdentifier* ID() const = 0;
};
