#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_IFeatureInfo.h"

class AAX_VFeatureInfo : public AAX_IFeatureInfo
{
public:
    // featureInfo is the host's object for feature; no reference is kept on it.
    AAX_VFeatureInfo(const ACFIdentifier& feature, IACFUnknown* featureInfo);
    ~AAX_VFeatureInfo() override;

    AAX_ResultCode SupportLevel(int32_t* level) const override;
    AAX_IPropertyMap* AcquireProperties() const override;
    const ACFIdentifier* ID() const override;

private:
    ACFIdentifier mFeature;
    ACFInterfacePtr<AAX_IACFFeatureInfo> mFeatureInfo;
};
