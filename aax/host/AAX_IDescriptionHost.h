#pragma once

#include "aax/acf/IACFUnknown.h"

class AAX_IFeatureInfo;

// Questions about what the host can do.
class AAX_IDescriptionHost
{
public:
    virtual ~AAX_IDescriptionHost() = default;

    // The host's information on feature, owned by the caller; null when the host has none.
    virtual AAX_IFeatureInfo* AcquireFeatureInfo(const ACFIdentifier& feature) const = 0;
};
