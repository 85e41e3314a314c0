/*
 * Wraps a host property map in up to three interface versions and keeps a description host, whose
 * presence decides which channel layouts are accepted. Create builds a new host map through the
 * component factory, and Acquire wraps a map the host already has. Pointer properties go to the
 * version 3 map when there is one, and otherwise to a local table limited to a fixed set of ids.
 * HostInterface hands descriptors the newest version held.
 */
#include "aax/host/AAX_VPropertyMap.h"

#include <set>

namespace
{
// Property ids whose values are channel layouts; only these get the range check in AddProperty.
constexpr int32_t inputChannelLayoutProperty = 51;
constexpr int32_t outputChannelLayoutProperty = 52;
// Layout indices above this are unknown to hosts that cannot describe layouts.
constexpr uint32_t highestKnownLayoutIndex = 12;
// These two values are let through even though they lie above highestKnownLayoutIndex.
constexpr uint32_t noLayout = 0xFFFF0000u;
constexpr uint32_t undefinedLayout = 0xFF9C0000u;

bool isLocallyKeptPointerProperty(int32_t property)
{
    // Exactly seven ids, 36 to 42; any other id is refused when the map has to keep pointers
    // itself.
    static const std::set<int32_t> procedureProperties{36, 37, 38, 39, 40, 41, 42};
    return procedureProperties.count(property) != 0;
}
} // namespace

AAX_VPropertyMap::AAX_VPropertyMap() = default;

AAX_VPropertyMap::~AAX_VPropertyMap()
{
    mDescriptionHost.reset();
    mPropertyMapV3.reset();
    mPropertyMapV2.reset();
    mPropertyMap.reset();
}

std::unique_ptr<AAX_VPropertyMap> AAX_VPropertyMap::Create(IACFUnknown* host)
{
    ACFInterfacePtr<IACFComponentFactory> factory;
    // Without a factory no map is made and the result is null; a failed map creation still returns
    // a wrapper, with empty holders.
    IACFComponentFactory* made = ACFQueryComponentFactory(host, factory);
    if (made == nullptr)
        return nullptr;

    auto map = std::make_unique<AAX_VPropertyMap>();
    map->mPropertyMap.createFrom(*made, CLSID_AAX_PropertyMap, IID_AAX_IACFPropertyMap_V1);
    if (map->mPropertyMap)
    {
        map->mPropertyMapV2.queryFrom(map->mPropertyMap.get(), IID_AAX_IACFPropertyMap_V2);
        map->mPropertyMapV3.queryFrom(map->mPropertyMap.get(), IID_AAX_IACFPropertyMap_V3);
    }
    // Sources are tried in the order host, factory, version 2, version 3, version 1; the first
    // that answers ends the search, and null sources are skipped.
    for (IACFUnknown* source :
         {host, static_cast<IACFUnknown*>(made), static_cast<IACFUnknown*>(map->mPropertyMapV2.get()),
          static_cast<IACFUnknown*>(map->mPropertyMapV3.get()),
          static_cast<IACFUnknown*>(map->mPropertyMap.get())})
        if (!map->mDescriptionHost && source != nullptr)
            map->mDescriptionHost.queryFrom(source, IID_AAX_IACFDescriptionHost);
    return map;
}

AAX_VPropertyMap* AAX_VPropertyMap::CreateOwned(IACFUnknown* host,
                                                std::vector<std::unique_ptr<AAX_VPropertyMap>>& owner)
{
    // The owner vector keeps the map alive; a failed Create adds nothing.
    std::unique_ptr<AAX_VPropertyMap> map = Create(host);
    if (!map)
        return nullptr;
    owner.push_back(std::move(map));
    return owner.back().get();
}

std::unique_ptr<AAX_VPropertyMap> AAX_VPropertyMap::Acquire(IACFUnknown* propertyMap)
{
    auto map = std::make_unique<AAX_VPropertyMap>();
    map->mPropertyMap.queryFrom(propertyMap, IID_AAX_IACFPropertyMap_V1);
    map->mPropertyMapV2.queryFrom(propertyMap, IID_AAX_IACFPropertyMap_V2);
    map->mPropertyMapV3.queryFrom(propertyMap, IID_AAX_IACFPropertyMap_V3);
    map->mDescriptionHost.queryFrom(propertyMap, IID_AAX_IACFDescriptionHost);
    if (!map->mDescriptionHost)
        map->mDescriptionHost.queryFrom(propertyMap, IID_AAX_IACFDescriptionHost);
    return map;
}

IACFUnknown* AAX_VPropertyMap::HostInterfaceOf(AAX_IPropertyMap* properties)
{
    return properties != nullptr ? properties->HostInterface() : nullptr;
}

bool AAX_VPropertyMap::GetProperty(int32_t property, int32_t* value)
{
    return mPropertyMap ? mPropertyMap->GetProperty(property, value) : false;
}

bool AAX_VPropertyMap::GetPointerProperty(int32_t property, const void** value)
{
    if (mPropertyMapV3)
        return mPropertyMapV3->GetPointerProperty(property, value);
    if (value == nullptr)
        return false;
    const auto found = mLocalPointers.find(property);
    if (found == mLocalPointers.end())
        return false;
    *value = found->second;
    return true;
}

AAX_ResultCode AAX_VPropertyMap::AddProperty(int32_t property, int32_t value)
{
    const bool isChannelLayout =
        property == inputChannelLayoutProperty || property == outputChannelLayoutProperty;
    const auto layout = static_cast<uint32_t>(value);
    // Worked case: the value 0x000D0000 on property 51 has index 13, above 12, so without a
    // description host it is refused before the host map sees it. Index 12, or either special
    // value, passes.
    if (isChannelLayout && !mDescriptionHost && (layout >> 16) > highestKnownLayoutIndex &&
        layout != noLayout && layout != undefinedLayout)
        return AAX_ERROR_PROPERTY_UNDEFINED;
    return mPropertyMap ? mPropertyMap->AddProperty(property, value) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VPropertyMap::AddPointerProperty(int32_t property, const void* value)
{
    return AddPointerPropertyValue(property, value);
}

AAX_ResultCode AAX_VPropertyMap::AddPointerPropertyValue(int32_t property, const void* value)
{
    if (mPropertyMapV3)
        return mPropertyMapV3->AddPointerProperty(property, value);
    if (!isLocallyKeptPointerProperty(property))
        return AAX_ERROR_UNIMPLEMENTED;
    // A later add for the same id replaces the earlier pointer.
    mLocalPointers[property] = value;
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_VPropertyMap::RemoveProperty(int32_t property)
{
    return mPropertyMap ? mPropertyMap->RemoveProperty(property) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VPropertyMap::Operation4()
{
    return mPropertyMapV2 ? mPropertyMapV2->Operation4() : AAX_ERROR_UNIMPLEMENTED;
}

bool AAX_VPropertyMap::Operation5()
{
    return mPropertyMapV2 ? mPropertyMapV2->Operation5() : false;
}

IACFUnknown* AAX_VPropertyMap::HostInterface()
{
    // Newest version first, so a map held in all three versions hands the host its version 3
    // interface.
    if (mPropertyMapV3)
        return mPropertyMapV3.get();
    if (mPropertyMapV2)
        return mPropertyMapV2.get();
    return mPropertyMap.get();
}
