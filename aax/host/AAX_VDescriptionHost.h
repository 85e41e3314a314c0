/*
 * Declares the description-host wrapper, which hands out feature-info wrappers and reports whether
 * the host offered a description host at all.
 */
#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_IDescriptionHost.h"

class AAX_VDescriptionHost : public AAX_IDescriptionHost
{
public:
    explicit AAX_VDescriptionHost(IACFUnknown* host);
    ~AAX_VDescriptionHost() override;

    AAX_IFeatureInfo* AcquireFeatureInfo(const ACFIdentifier& feature) const override;

    bool Supported() const { return static_cast<bool>(mDescriptionHost); }
    /* Null when the host did not answer the attributes interface. */
    IACFHostAttributes* HostAttributes() const { return mHostAttributes.get(); }

private:
    ACFInterfacePtr<AAX_IACFDescriptionHost> mDescriptionHost;
    ACFInterfacePtr<IACFHostAttributes> mHostAttributes;
};
