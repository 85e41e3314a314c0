#pragma once

#include "aax/common/AAX_Errors.h"

#include <cstdint>

class AAX_IPropertyMap;

// One processing component of an effect: its fields and process procedures.
class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;

    virtual AAX_ResultCode Operation1() = 0;
    virtual AAX_ResultCode AddAudioIn(uint32_t fieldIndex) = 0;
    virtual AAX_ResultCode AddAudioOut(uint32_t fieldIndex) = 0;
    virtual AAX_ResultCode AddAudioBufferLength(uint32_t fieldIndex) = 0;
    virtual AAX_ResultCode Operation6() = 0;
    virtual AAX_ResultCode Operation7() = 0;
    virtual AAX_ResultCode AddSideChainIn(uint32_t fieldIndex) = 0;
    virtual AAX_ResultCode AddDataInPort(uint32_t fieldIndex, uint32_t packetSize, int32_t type) = 0;
    virtual AAX_ResultCode AddAuxOutputStem(uint32_t fieldIndex, int32_t channelLayout, const char* name) = 0;
    virtual AAX_ResultCode AddPrivateData(uint32_t fieldIndex, int32_t size, int32_t options) = 0;
    virtual AAX_ResultCode Operation17() = 0;
    virtual AAX_ResultCode Operation12() = 0;
    virtual AAX_ResultCode AddMeters(uint32_t fieldIndex, const uint32_t* meterIDs, uint32_t count) = 0;
    virtual AAX_ResultCode AddMIDINode(uint32_t fieldIndex, int32_t nodeType, const char* name,
                                       uint32_t channelMask) = 0;
    virtual AAX_ResultCode Operation2() = 0;
    // A new property map owned by this descriptor; null when none can be made.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    // A new map (owned by this descriptor) holding source's properties 10 to 401.
    virtual AAX_IPropertyMap* DuplicatePropertyMap(AAX_IPropertyMap* source) = 0;
    virtual AAX_ResultCode AddNativeProcessProc(const void* processProc, AAX_IPropertyMap* properties,
                                                const void* secondProc, const void* thirdProc,
                                                uint32_t* procID) = 0;
    virtual AAX_ResultCode AddTIProcessProc(const char* codeFileName, const char* procName,
                                            AAX_IPropertyMap* properties, const char* secondProcName,
                                            const char* thirdProcName, uint32_t* procID) = 0;
    // Registers the procedures that properties name and writes their identifiers,
    // followed by 0, to procIDs (which holds capacity entries).
    virtual AAX_ResultCode AddProcessProcs(AAX_IPropertyMap* properties, uint32_t* procIDs,
                                           int32_t capacity) = 0;
};
