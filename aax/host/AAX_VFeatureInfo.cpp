/*
 * Wraps one host feature-info object together with a copy of the identifier it was acquired for.
 */
#include "aax/host/AAX_VFeatureInfo.h"

#include "aax/host/AAX_VPropertyMap.h"

AAX_VFeatureInfo::AAX_VFeatureInfo(const ACFIdentifier& feature, IACFUnknown* featureInfo)
    : mFeature(feature)
{
    mFeatureInfo.queryFrom(featureInfo, IID_AAX_IACFFeatureInfo);
}

AAX_VFeatureInfo::~AAX_VFeatureInfo() = default;

AAX_ResultCode AAX_VFeatureInfo::SupportLevel(int32_t* level) const
{
    return mFeatureInfo ? mFeatureInfo->SupportLevel(level) : AAX_ERROR_NULL_OBJECT;
}

AAX_IPropertyMap* AAX_VFeatureInfo::AcquireProperties() const
{
    if (!mFeatureInfo)
        return nullptr;
    IACFUnknown* properties = nullptr;
    if (mFeatureInfo->AcquireProperties(&properties) != AAX_SUCCESS || properties == nullptr)
        return nullptr;
    // The caller owns the returned map, which wraps the host properties in every version they
    // answer.
    return AAX_VPropertyMap::Acquire(properties).release();
}

const ACFIdentifier* AAX_VFeatureInfo::ID() const
{
    // Points into this object, so it is valid only while the wrapper lives.
    return &mFeature;
}
