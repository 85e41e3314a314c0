/*
 * Builds an effect description by forwarding calls to a host effect descriptor that is created
 * from the host at construction, with its second version queried from it. Component descriptors
 * and property maps made here are owned by this object in vectors, and only their host interfaces
 * go to the host. Calls answer AAX_ERROR_NULL_OBJECT without the first version and
 * AAX_ERROR_UNIMPLEMENTED without the second.
 */
#include "aax/host/AAX_VEffectDescriptor.h"

#include "aax/host/AAX_VComponentDescriptor.h"
#include "aax/host/AAX_VPropertyMap.h"

AAX_VEffectDescriptor::AAX_VEffectDescriptor(IACFUnknown* host)
{
    mHost.share(host);
    ACFCreateHostObject(host, CLSID_AAX_EffectDescriptor, IID_AAX_IACFEffectDescriptor_V1, mEffectDescriptor);
    // The second version is sought only on an existing descriptor, so a failed creation leaves
    // both holders empty.
    if (mEffectDescriptor)
        mEffectDescriptorV2.queryFrom(mEffectDescriptor.get(), IID_AAX_IACFEffectDescriptor_V2);
}

AAX_VEffectDescriptor::~AAX_VEffectDescriptor()
{
    // Owned wrappers go first, then the host descriptors, and mHost is released last.
    mComponentDescriptors.clear();
    mPropertyMaps.clear();
    mEffectDescriptorV2.reset();
    mEffectDescriptor.reset();
    mHost.reset();
}

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
    // Every component gets the same host object; the returned pointer stays valid until this
    // descriptor is destroyed, since growing the vector moves only the unique_ptr.
    mComponentDescriptors.push_back(std::make_unique<AAX_VComponentDescriptor>(mHost.get()));
    return mComponentDescriptors.back().get();
}

AAX_ResultCode AAX_VEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component)
{
    if (!mEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    // Only a component made as AAX_VComponentDescriptor can pass on its host descriptor; any other
    // component, or null, sends null to the host.
    const auto* ours = dynamic_cast<const AAX_VComponentDescriptor*>(component);
    return mEffectDescriptor->AddComponent(ours != nullptr ? ours->HostDescriptor() : nullptr);
}

AAX_ResultCode AAX_VEffectDescriptor::AddName(const char* name)
{
    return mEffectDescriptor ? mEffectDescriptor->AddName(name) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VEffectDescriptor::AddCategory(uint32_t category)
{
    return mEffectDescriptor ? mEffectDescriptor->AddCategory(category) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VEffectDescriptor::Operation4()
{
    return mEffectDescriptor ? mEffectDescriptor->Operation4() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VEffectDescriptor::AddCreationProc(AAX_CreationProc creationProc, int32_t kind)
{
    return mEffectDescriptor ? mEffectDescriptor->AddCreationProc(creationProc, kind) : AAX_ERROR_NULL_OBJECT;
}

AAX_IPropertyMap* AAX_VEffectDescriptor::NewPropertyMap()
{
    // Null when the host yields no component factory; otherwise the new map is kept in
    // mPropertyMaps.
    return AAX_VPropertyMap::CreateOwned(mHost.get(), mPropertyMaps);
}

AAX_ResultCode AAX_VEffectDescriptor::SetProperties(AAX_IPropertyMap* properties)
{
    return mEffectDescriptor ? mEffectDescriptor->SetProperties(AAX_VPropertyMap::HostInterfaceOf(properties))
                             : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VEffectDescriptor::AddResourceInfo(int32_t type, const char* info)
{
    return mEffectDescriptor ? mEffectDescriptor->AddResourceInfo(type, info) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VEffectDescriptor::AddMeterDescription(uint32_t meterID, const char* name,
                                                          AAX_IPropertyMap* properties)
{
    return mEffectDescriptor ? mEffectDescriptor->AddMeterDescription(
                                   meterID, name, AAX_VPropertyMap::HostInterfaceOf(properties))
                             : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VEffectDescriptor::Operation9()
{
    return mEffectDescriptorV2 ? mEffectDescriptorV2->Operation9() : AAX_ERROR_UNIMPLEMENTED;
}
