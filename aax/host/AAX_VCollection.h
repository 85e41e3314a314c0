/*
 * Declares the collection that the plug-in fills during registration. It holds the host object,
 * the host's collection and a description-host helper, and it owns every effect descriptor and
 * property map it hands out, so their pointers stay valid until the collection is destroyed.
 */
#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_ICollection.h"
#include "aax/host/AAX_VDescriptionHost.h"

#include <memory>
#include <vector>

// Only forward-declared here; the destructor is defined in the source file, where the unique_ptr
// members can see the complete types.
class AAX_VEffectDescriptor;
class AAX_VPropertyMap;

// Lives for one registration; destroying it deletes every descriptor and
// property map made through it.
class AAX_VCollection : public AAX_ICollection
{
public:
    explicit AAX_VCollection(IACFUnknown* host);
    ~AAX_VCollection() override;

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_ResultCode AddEffect(const char* effectID, AAX_IEffectDescriptor* effect) override;
    AAX_ResultCode SetManufacturerName(const char* name) override;
    AAX_ResultCode AddPackageName(const char* name) override;
    AAX_ResultCode SetPackageVersion(uint32_t version) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_ResultCode SetProperties(AAX_IPropertyMap* properties) override;
    AAX_ResultCode GetHostAttribute(uint32_t* value) override;
    AAX_IDescriptionHost* DescriptionHost() override;
    const AAX_IDescriptionHost* DescriptionHost() const override;
    IACFHostAttributes* HostAttributes() const override;

    // The host's collection, which registration asks for the plug-in definition.
    IACFUnknown* HostCollection() const { return mCollection.get(); }

private:
    // Kept so that each new descriptor and property map is made against the same host.
    ACFInterfacePtr<IACFUnknown> mHost;
    ACFInterfacePtr<AAX_IACFCollection> mCollection;
    AAX_VDescriptionHost mDescriptionHost;
    // Each element is held through unique_ptr, so a returned pointer stays valid when the vector
    // grows.
    std::vector<std::unique_ptr<AAX_VEffectDescriptor>> mEffectDescriptors;
    std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};
