/*
 * Holds owned references to the host's description-host and host-attributes interfaces. Supported
 * is true only while the description-host reference is held. HostAttributes hands out the held
 * pointer without adding a reference.
 */
#pragma once

#include "aax/AAX_HostInterfaces.h"
#include "aax/AAX_IDescriptionHost.h"
#include "aax/ACFInterfacePtr.h"

class AAX_VDescriptionHost : public AAX_IDescriptionHost
{
public:
    explicit AAX_VDescriptionHost(IACFUnknown* host);
    ~AAX_VDescriptionHost() override;

    AAX_IFeatureInfo* AcquireFeatureInfo(const ACFIdentifier& feature) const override;

    bool Supported() const { return static_cast<bool>(mDescriptionHost); }
    IACFHostAttributes* HostAttributes() const { return mHostAttributes.get(); }

private:
    ACFInterfacePtr<AAX_IACFDescriptionHost> mDescriptionHost;
    ACFInterfacePtr<IACFHostAttributes> mHostAttributes;
};
