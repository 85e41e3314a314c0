#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_IPropertyMap.h"

#include <map>
#include <memory>
#include <vector>

// A host property map in its three versions. Hosts without version 3 cannot
// hold pointers, so the procedure pointers (properties 36 to 42) are then
// kept in a local table.
class AAX_VPropertyMap : public AAX_IPropertyMap
{
public:
    AAX_VPropertyMap();
    ~AAX_VPropertyMap() override;

    // A new host map made through host's component factory; null without one.
    static std::unique_ptr<AAX_VPropertyMap> Create(IACFUnknown* host);
    // Create, kept in owner; returns the map or null.
    static AAX_VPropertyMap* CreateOwned(IACFUnknown* host,
                                         std::vector<std::unique_ptr<AAX_VPropertyMap>>& owner);
    // Wraps a map that the host hands out.
    static std::unique_ptr<AAX_VPropertyMap> Acquire(IACFUnknown* propertyMap);
    // What the host receives for a map argument (null for none).
    static IACFUnknown* HostInterfaceOf(AAX_IPropertyMap* properties);

    bool GetProperty(int32_t property, int32_t* value) override;
    bool GetPointerProperty(int32_t property, const void** value) override;
    // Refuses an undefined channel layout (properties 51 and 52) unless the host can describe layouts itself.
    AAX_ResultCode AddProperty(int32_t property, int32_t value) override;
    AAX_ResultCode AddPointerProperty(int32_t property, const void* value) override;
    AAX_ResultCode AddPointerPropertyValue(int32_t property, const void* value) override;
    AAX_ResultCode RemoveProperty(int32_t property) override;
    AAX_ResultCode Operation4() override;
    bool Operation5() override;
    IACFUnknown* HostInterface() override;

private:
    ACFInterfacePtr<AAX_IACFPropertyMap> mPropertyMap;
    ACFInterfacePtr<AAX_IACFPropertyMap_V2> mPropertyMapV2;
    ACFInterfacePtr<AAX_IACFPropertyMap_V3> mPropertyMapV3;
    ACFInterfacePtr<AAX_IACFDescriptionHost> mDescriptionHost;
    std::map<int32_t, const void*> mLocalPointers;
};
