/*
 * Implements the registration collection by forwarding to a host collection object made at
 * construction. The descriptors and property maps handed to the plug-in are wrappers kept in
 * vectors that this collection owns. When they come back through AddEffect or SetProperties, each
 * is turned into its host object, so the host receives its own interfaces. The host attribute is
 * read in two steps, its size first and then its contents.
 */
#include "aax/host/AAX_VCollection.h"

#include "aax/host/AAX_VEffectDescriptor.h"
#include "aax/host/AAX_VPropertyMap.h"

AAX_VCollection::AAX_VCollection(IACFUnknown* host)
    : mDescriptionHost(host)
{
    mHost.share(host);
    // If the host cannot make the collection, mCollection stays empty and every forwarding method
    // answers AAX_ERROR_NULL_OBJECT.
    ACFCreateHostObject(host, CLSID_AAX_Collection, IID_AAX_IACFCollection, mCollection);
}

AAX_VCollection::~AAX_VCollection()
{
    // Deletes the effect descriptors, then the property maps; pointers handed out by NewDescriptor
    // or NewPropertyMap are invalid from here on.
    mEffectDescriptors.clear();
    mPropertyMaps.clear();
}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
    mEffectDescriptors.push_back(std::make_unique<AAX_VEffectDescriptor>(mHost.get()));
    return mEffectDescriptors.back().get();
}

AAX_ResultCode AAX_VCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* effect)
{
    // A descriptor that NewDescriptor did not make fails the cast, and the host is then given null
    // in its place.
    const auto* ours = dynamic_cast<const AAX_VEffectDescriptor*>(effect);
    if (!mCollection || effect == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return mCollection->AddEffect(effectID, ours != nullptr ? ours->HostDescriptor() : nullptr);
}

AAX_ResultCode AAX_VCollection::SetManufacturerName(const char* name)
{
    return mCollection ? mCollection->SetManufacturerName(name) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VCollection::AddPackageName(const char* name)
{
    return mCollection ? mCollection->AddPackageName(name) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VCollection::SetPackageVersion(uint32_t version)
{
    return mCollection ? mCollection->SetPackageVersion(version) : AAX_ERROR_NULL_OBJECT;
}

AAX_IPropertyMap* AAX_VCollection::NewPropertyMap()
{
    return AAX_VPropertyMap::CreateOwned(mHost.get(), mPropertyMaps);
}

AAX_ResultCode AAX_VCollection::SetProperties(AAX_IPropertyMap* properties)
{
    return mCollection ? mCollection->SetProperties(AAX_VPropertyMap::HostInterfaceOf(properties))
                       : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VCollection::GetHostAttribute(uint32_t* value)
{
    if (value == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    IACFHostAttributes* attributes = mDescriptionHost.HostAttributes();
    if (attributes == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    ACFIdentifier type{};
    uint32_t size = 0;
    if (const AAX_ResultCode result = attributes->GetAttributeSize(AAX_HostAttributeID, &type, &size);
        result != AAX_SUCCESS)
        return result;
    // Only exactly four bytes are accepted; a size of 8, for example, returns
    // AAX_ERROR_INVALID_ARGUMENT before GetAttribute could write past the local variable.
    if (size != sizeof(uint32_t))
        return AAX_ERROR_INVALID_ARGUMENT;

    uint32_t attribute = 0;
    // The type returned by the size query is passed back so that the host reads the same attribute
    // form.
    if (const AAX_ResultCode result = attributes->GetAttribute(AAX_HostAttributeID, type, &attribute, size);
        result != AAX_SUCCESS)
        return result;
    *value = attribute;
    return AAX_SUCCESS;
}

AAX_IDescriptionHost* AAX_VCollection::DescriptionHost()
{
    // Null when the host lacks description-host support, so callers must check the result before
    // asking about features.
    return mDescriptionHost.Supported() ? &mDescriptionHost : nullptr;
}

const AAX_IDescriptionHost* AAX_VCollection::DescriptionHost() const
{
    return mDescriptionHost.Supported() ? &mDescriptionHost : nullptr;
}

IACFHostAttributes* AAX_VCollection::HostAttributes() const
{
    return mDescriptionHost.HostAttributes();
}
