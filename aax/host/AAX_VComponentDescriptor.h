/*
 * Wraps the host's component descriptor behind AAX_IComponentDescriptor, holding it in up to three
 * interface versions next to the host object it was made for. AAX_VEffectDescriptor::AddComponent
 * reaches the host descriptor through HostDescriptor, so a component is passed on to the host only
 * when it was made as this type. Property map wrappers kept in mPropertyMaps are owned through
 * unique_ptr and are destroyed with the descriptor. The procedure-adding calls take
 * AAX_IPropertyMap arguments, so the maps they use come from the same wrapper family.
 */
#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_IComponentDescriptor.h"

#include <memory>
#include <vector>

class AAX_VPropertyMap;

class AAX_VComponentDescriptor : public AAX_IComponentDescriptor
{
public:
    explicit AAX_VComponentDescriptor(IACFUnknown* host);
    ~AAX_VComponentDescriptor() override;

    AAX_ResultCode Operation1() override;
    AAX_ResultCode AddAudioIn(uint32_t fieldIndex) override;
    AAX_ResultCode AddAudioOut(uint32_t fieldIndex) override;
    AAX_ResultCode AddAudioBufferLength(uint32_t fieldIndex) override;
    AAX_ResultCode Operation6() override;
    AAX_ResultCode Operation7() override;
    AAX_ResultCode AddSideChainIn(uint32_t fieldIndex) override;
    AAX_ResultCode AddDataInPort(uint32_t fieldIndex, uint32_t packetSize, int32_t type) override;
    AAX_ResultCode AddAuxOutputStem(uint32_t fieldIndex, int32_t channelLayout, const char* name) override;
    AAX_ResultCode AddPrivateData(uint32_t fieldIndex, int32_t size, int32_t options) override;
    AAX_ResultCode Operation17() override;
    AAX_ResultCode Operation12() override;
    AAX_ResultCode AddMeters(uint32_t fieldIndex, const uint32_t* meterIDs, uint32_t count) override;
    AAX_ResultCode AddMIDINode(uint32_t fieldIndex, int32_t nodeType, const char* name,
                               uint32_t channelMask) override;
    AAX_ResultCode Operation2() override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_IPropertyMap* DuplicatePropertyMap(AAX_IPropertyMap* source) override;
    AAX_ResultCode AddNativeProcessProc(const void* processProc, AAX_IPropertyMap* properties,
                                        const void* secondProc, const void* thirdProc,
                                        uint32_t* procID) override;
    AAX_ResultCode AddTIProcessProc(const char* codeFileName, const char* procName,
                                    AAX_IPropertyMap* properties, const char* secondProcName,
                                    const char* thirdProcName, uint32_t* procID) override;
    AAX_ResultCode AddProcessProcs(AAX_IPropertyMap* properties, uint32_t* procIDs,
                                   int32_t capacity) override;

    // For hosts that cannot take all procedures from a map: registers them one by one.
    AAX_ResultCode ManuallyAddProcessProcs(AAX_IPropertyMap& properties, uint32_t* procIDs, int32_t capacity);

    // The host's descriptor, as passed to the host in place of this one.
    IACFUnknown* HostDescriptor() const { return mComponentDescriptor.get(); }

private:
    // The host object this descriptor was made for; AAX_VEffectDescriptor passes its own host when
    // it creates one.
    ACFInterfacePtr<IACFUnknown> mHost;
    // Version 1 of the host descriptor, returned by HostDescriptor; null when the host gave none.
    ACFInterfacePtr<AAX_IACFComponentDescriptor> mComponentDescriptor;
    // Later versions, each empty when the host's descriptor does not answer it.
    ACFInterfacePtr<AAX_IACFComponentDescriptor_V2> mComponentDescriptorV2;
    ACFInterfacePtr<AAX_IACFComponentDescriptor_V3> mComponentDescriptorV3;
    // Owned wrappers; a pointer to one stays valid as the vector grows, because only the
    // unique_ptr moves.
    std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};
