/*
 * Wraps the host's description host and host attributes, both queried from the host object when
 * the wrapper is built.
 */
#include "aax/host/AAX_VDescriptionHost.h"

#include "aax/host/AAX_VFeatureInfo.h"

AAX_VDescriptionHost::AAX_VDescriptionHost(IACFUnknown* host)
{
    mDescriptionHost.queryFrom(host, IID_AAX_IACFDescriptionHost);
    mHostAttributes.queryFrom(host, IID_IACFHostAttributes);
}

AAX_VDescriptionHost::~AAX_VDescriptionHost()
{
    mHostAttributes.reset();
    mDescriptionHost.reset();
}

AAX_IFeatureInfo* AAX_VDescriptionHost::AcquireFeatureInfo(const ACFIdentifier& feature) const
{
    if (!mDescriptionHost)
        return nullptr;
    IACFUnknown* featureInfo = nullptr;
    // A failed call or a null out-value gives null; otherwise the caller owns the new
    // AAX_VFeatureInfo.
    if (mDescriptionHost->AcquireFeatureInfo(feature, &featureInfo) != AAX_SUCCESS || featureInfo == nullptr)
        return nullptr;
    return new AAX_VFeatureInfo(feature, featureInfo);
}
