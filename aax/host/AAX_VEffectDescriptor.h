/*
 * Declares the effect descriptor wrapper, which owns the component descriptors and property maps
 * it makes and exposes the host descriptor through HostDescriptor.
 */
#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_IEffectDescriptor.h"

#include <memory>
#include <vector>

class AAX_VComponentDescriptor;
class AAX_VPropertyMap;

class AAX_VEffectDescriptor : public AAX_IEffectDescriptor
{
public:
    explicit AAX_VEffectDescriptor(IACFUnknown* host);
    ~AAX_VEffectDescriptor() override;

    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_ResultCode AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_ResultCode AddName(const char* name) override;
    AAX_ResultCode AddCategory(uint32_t category) override;
    AAX_ResultCode Operation4() override;
    AAX_ResultCode AddCreationProc(AAX_CreationProc creationProc, int32_t kind) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_ResultCode SetProperties(AAX_IPropertyMap* properties) override;
    AAX_ResultCode AddResourceInfo(int32_t type, const char* info) override;
    AAX_ResultCode AddMeterDescription(uint32_t meterID, const char* name,
                                       AAX_IPropertyMap* properties) override;
    AAX_ResultCode Operation9() override;

    // The host's descriptor, as passed to the host in place of this one.
    IACFUnknown* HostDescriptor() const { return mEffectDescriptor.get(); }

private:
    // Passed to every component descriptor and property map made here.
    ACFInterfacePtr<IACFUnknown> mHost;
    // Null when the host could not create the descriptor; every call then takes its fallback.
    ACFInterfacePtr<AAX_IACFEffectDescriptor> mEffectDescriptor;
    // Queried from the first version, so it is empty whenever the first version is.
    ACFInterfacePtr<AAX_IACFEffectDescriptor_V2> mEffectDescriptorV2;
    // Owned wrappers; the pointers handed out stay valid for this object's lifetime.
    std::vector<std::unique_ptr<AAX_VComponentDescriptor>> mComponentDescriptors;
    std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};
