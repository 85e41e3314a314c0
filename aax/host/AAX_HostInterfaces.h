/*
 * Host-side objects that the plug-in calls into are laid out here slot by slot, grouped by
 * service: diagnostics, automation, processing control, page tables, transport, the editor's view
 * container and the objects used while describing the plug-in at registration. Each versioned
 * class only appends slots to its base, so a newer pointer keeps reaching older operations at
 * unchanged positions; transport version 6 is the exception and restarts. The description tables
 * are linked by passing host-owned property maps and descriptors to one another as IACFUnknown
 * pointers. Every class closes with the same macro, so none of these objects can be deleted
 * through these pointers.
 */
#pragma once

#include "aax/acf/IACFUnknown.h"
#include "aax/common/AAX_Errors.h"
#include "aax/host/AAX_ViewSize.h"

#include <cstdint>

// The host's services as the plug-in calls them. The host reaches nothing
// here by name: every operation is called by its position, QueryInterface,
// AddRef and Release first, then the operations below in order. A newer
// version extends the older one, so its pointer serves the older operations
// too. Operations that the plug-in never calls are kept as numbered slots so
// that the later ones stay in place; each comment gives the host operation
// number (counted after Release).

#define AAX_HOST_INTERFACE_END(Name)                                                                         \
protected:                                                                                                   \
    ~Name() = default;

// Host services ---------------------------------------------------------------

class AAX_IACFHostServices : public IACFUnknown
{
public:
    // Removing this placeholder would move Trace into slot 1, and every call to Trace would then
    // reach the host operation that comes before it.
    virtual AAX_ResultCode Operation1() = 0;                                 // 1
    virtual AAX_ResultCode Trace(int32_t priority, const char* message) = 0; // 2
    // The closing macro switches to protected access and declares a defaulted destructor. A delete
    // through this pointer therefore does not compile, and because the destructor is non-virtual
    // it adds no slot to the sequence. The macro must stay last, since anything declared after it
    // would be protected.
    AAX_HOST_INTERFACE_END(AAX_IACFHostServices)
};

class AAX_IACFHostServices_V2 : public AAX_IACFHostServices
{
public:
    virtual AAX_ResultCode Operation3() = 0; // 3
    AAX_HOST_INTERFACE_END(AAX_IACFHostServices_V2)
};

class AAX_IACFHostServices_V3 : public AAX_IACFHostServices_V2
{
public:
    // This operation exists only from version 3 on. An object known to the plug-in as version 1 or
    // 2 has no slot 4, so calling it needs a version 3 pointer. The source path, line and
    // condition text describe the failed check.
    virtual AAX_ResultCode HandleAssertionFailure(const char* sourcePath, int32_t line, const char* condition,
                                                  int32_t flags) = 0; // 4
    AAX_HOST_INTERFACE_END(AAX_IACFHostServices_V3)
};

// Automation --------------------------------------------------------------------

class AAX_IACFAutomationDelegate : public IACFUnknown
{
public:
    virtual AAX_ResultCode RegisterParameter(const char* parameterID) = 0;                      // 1
    virtual AAX_ResultCode UnregisterParameter(const char* parameterID) = 0;                    // 2
    // PostSetValueRequest and PostCurrentValue take the same arguments, an identifier and a
    // normalized double. Only their slots, 3 and 4, tell them apart, so swapping their order here
    // would swap what the host receives.
    virtual AAX_ResultCode PostSetValueRequest(const char* parameterID, double normalized) = 0; // 3
    virtual AAX_ResultCode PostCurrentValue(const char* parameterID, double normalized) = 0;    // 4
    virtual AAX_ResultCode PostTouchRequest(const char* parameterID) = 0;                       // 5
    virtual AAX_ResultCode PostReleaseRequest(const char* parameterID) = 0;                     // 6
    // No slot 8 follows, so AAX_IAutomationDelegate::ParameterNameChanged has no operation in this
    // table.
    virtual AAX_ResultCode Operation7() = 0;                                                    // 7
    AAX_HOST_INTERFACE_END(AAX_IACFAutomationDelegate)
};

// Controller ----------------------------------------------------------------------

class AAX_IACFController : public IACFUnknown
{
public:
    virtual AAX_ResultCode Operation1() = 0;                                                     // 1
    // Values come back through the pointer arguments; the returned code carries only the status.
    virtual AAX_ResultCode GetSampleRate(float* sampleRate) = 0;                                 // 2
    virtual AAX_ResultCode GetInputChannelLayout(int32_t* layout) = 0;                           // 3
    virtual AAX_ResultCode GetOutputChannelLayout(int32_t* layout) = 0;                          // 4
    virtual AAX_ResultCode Operation5() = 0;                                                     // 5
    virtual AAX_ResultCode Operation6() = 0;                                                     // 6
    virtual AAX_ResultCode Operation7() = 0;                                                     // 7
    // Latency is given as a count of samples. At a sample rate of 48000 Hz, a value of 480 is 10
    // ms.
    virtual AAX_ResultCode SetSignalLatency(int32_t samples) = 0;                                // 8
    virtual AAX_ResultCode Operation9() = 0;                                                     // 9
    // Hands the host size bytes starting at data for the context field fieldIndex.
    virtual AAX_ResultCode PostPacket(uint32_t fieldIndex, const void* data, uint32_t size) = 0; // 10
    virtual AAX_ResultCode Operation11() = 0;                                                    // 11
    virtual AAX_ResultCode Operation12() = 0;                                                    // 12
    virtual AAX_ResultCode Operation13() = 0;                                                    // 13
    virtual AAX_ResultCode Operation14() = 0;                                                    // 14
    virtual AAX_ResultCode Operation15() = 0;                                                    // 15
    virtual AAX_ResultCode Operation16() = 0;                                                    // 16
    virtual AAX_ResultCode Operation17() = 0;                                                    // 17
    AAX_HOST_INTERFACE_END(AAX_IACFController)
};

class AAX_IACFController_V2 : public AAX_IACFController
{
public:
    // Its type, data and size arguments have the same shape as the NotificationReceived operation
    // of the effect parameters component.
    virtual AAX_ResultCode SendNotification(uint32_t type, const void* data, uint32_t size) = 0; // 18
    virtual AAX_ResultCode Operation19() = 0;                                                    // 19
    // This is the only placeholder declared with a parameter. What keeps slots 21 to 23 in place
    // is its position, not its signature.
    virtual AAX_ResultCode Operation20(int64_t* destination) = 0;                                // 20
    virtual AAX_ResultCode Operation21() = 0;                                                    // 21
    AAX_HOST_INTERFACE_END(AAX_IACFController_V2)
};

class AAX_IACFController_V3 : public AAX_IACFController_V2
{
public:
    virtual AAX_ResultCode Operation22() = 0;               // 22
    // Needs a version 3 pointer; the flag is written through the pointer.
    virtual AAX_ResultCode GetInstanceFlag(bool* flag) = 0; // 23
    AAX_HOST_INTERFACE_END(AAX_IACFController_V3)
};

// The page-table controller copies a host page table into the table that the
// plug-in passes last (null when it has none); nothing in the plug-in calls it.
class AAX_IACFPageTableController : public IACFUnknown
{
public:
    // All four copy operations end with the destination table. Version 2 continues the numbering
    // at slot 3.
    virtual AAX_ResultCode CopyPageTable1(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth,
                                          uint32_t fifth, IACFUnknown* table) = 0; // 1
    virtual AAX_ResultCode CopyPageTable2(const void* first, const void* second, uint32_t third,
                                          uint32_t fourth, IACFUnknown* table) = 0; // 2
    AAX_HOST_INTERFACE_END(AAX_IACFPageTableController)
};

class AAX_IACFPageTableController_V2 : public AAX_IACFPageTableController
{
public:
    virtual AAX_ResultCode CopyPageTable3(const void* first, uint32_t second, uint32_t third, uint32_t fourth,
                                          uint32_t fifth, uint32_t sixth, uint32_t seventh,
                                          IACFUnknown* table) = 0; // 3
    virtual AAX_ResultCode CopyPageTable4(const void* first, uint32_t second, const void* third,
                                          uint32_t fourth, uint32_t fifth, IACFUnknown* table) = 0; // 4
    AAX_HOST_INTERFACE_END(AAX_IACFPageTableController_V2)
};

// Page tables -----------------------------------------------------------------------

class AAX_IACFPageTable : public IACFUnknown
{
public:
    // No page-table operation is named here. Counting the same way as elsewhere gives slots 1 to 9
    // in this class and slots 10 to 17 in version 2.
    virtual AAX_ResultCode Operation1() = 0;
    virtual AAX_ResultCode Operation2() = 0;
    virtual AAX_ResultCode Operation3() = 0;
    virtual AAX_ResultCode Operation4() = 0;
    virtual AAX_ResultCode Operation5() = 0;
    virtual AAX_ResultCode Operation6() = 0;
    virtual AAX_ResultCode Operation7() = 0;
    virtual AAX_ResultCode Operation8() = 0;
    virtual AAX_ResultCode Operation9() = 0;
    AAX_HOST_INTERFACE_END(AAX_IACFPageTable)
};

class AAX_IACFPageTable_V2 : public AAX_IACFPageTable
{
public:
    virtual AAX_ResultCode Operation10() = 0;
    virtual AAX_ResultCode Operation11() = 0;
    virtual AAX_ResultCode Operation12() = 0;
    virtual AAX_ResultCode Operation13() = 0;
    virtual AAX_ResultCode Operation14() = 0;
    virtual AAX_ResultCode Operation15() = 0;
    virtual AAX_ResultCode Operation16() = 0;
    virtual AAX_ResultCode Operation17() = 0;
    AAX_HOST_INTERFACE_END(AAX_IACFPageTable_V2)
};

// Transport -------------------------------------------------------------------------
// Tick values count 960000 ticks per quarter note; sample positions are
// 64-bit counts of the host's timeline.

class AAX_IACFTransport : public IACFUnknown
{
public:
    // The tempo is written in beats per minute as a double. At 120 bpm one quarter note lasts 0.5
    // s, and in that time the tick position advances by 960000.
    virtual AAX_ResultCode GetTempo(double* beatsPerMinute) = 0;                                // 1
    // A 6/8 meter comes back as numerator 6 and denominator 8.
    virtual AAX_ResultCode GetMeter(int32_t* numerator, int32_t* denominator) = 0;              // 2
    virtual AAX_ResultCode IsPlaying(bool* playing) = 0;                                        // 3
    // At 960000 ticks per quarter note, a position of 3840000 ticks is one full 4/4 bar past the
    // timeline's zero.
    virtual AAX_ResultCode GetTickPosition(int64_t* ticks) = 0;                                 // 4
    // The loop bounds use the same tick units as GetTickPosition.
    virtual AAX_ResultCode GetLoop(bool* looping, int64_t* startTicks, int64_t* endTicks) = 0;  // 5
    virtual AAX_ResultCode GetSamplePosition(int64_t* samplePosition) = 0;                      // 6
    // The outputs come first and the sample position to convert comes last, both here and in
    // GetBarAndBeat.
    virtual AAX_ResultCode GetTickPositionOfSample(int64_t* ticks, int64_t samplePosition) = 0; // 7
    virtual AAX_ResultCode GetBarAndBeat(int32_t* bar, int32_t* beat, int64_t* ticks,
                                         int64_t samplePosition) = 0; // 8
    virtual AAX_ResultCode Operation9() = 0;                          // 9
    virtual AAX_ResultCode Operation10() = 0;                         // 10
    AAX_HOST_INTERFACE_END(AAX_IACFTransport)
};

class AAX_IACFTransport_V2 : public AAX_IACFTransport
{
public:
    // The stopped position is a sample count, in the same units as GetSamplePosition.
    virtual AAX_ResultCode GetStoppedPosition(int64_t* samplePosition) = 0;      // 11
    virtual AAX_ResultCode GetTimecode(int32_t* frameRate, int64_t* offset) = 0; // 12
    virtual AAX_ResultCode Operation13() = 0;                                    // 13
    virtual AAX_ResultCode Operation14() = 0;                                    // 14
    AAX_HOST_INTERFACE_END(AAX_IACFTransport_V2)
};

class AAX_IACFTransport_V3 : public AAX_IACFTransport_V2
{
public:
    // It has the same parameters as GetTimecode but sits in a different slot. A version 2 pointer
    // reaches only GetTimecode at slot 12; slot 15 needs version 3.
    virtual AAX_ResultCode GetTimecodeV3(int32_t* frameRate, int64_t* offset) = 0; // 15
    AAX_HOST_INTERFACE_END(AAX_IACFTransport_V3)
};

class AAX_IACFTransport_V4 : public AAX_IACFTransport_V3
{
public:
    virtual AAX_ResultCode Operation16() = 0; // 16
    AAX_HOST_INTERFACE_END(AAX_IACFTransport_V4)
};

class AAX_IACFTransport_V5 : public AAX_IACFTransport_V4
{
public:
    virtual AAX_ResultCode Operation17() = 0; // 17
    AAX_HOST_INTERFACE_END(AAX_IACFTransport_V5)
};

// Version 6 extends no other version: its operations are numbered from 1.
class AAX_IACFTransport_V6 : public IACFUnknown
{
public:
    // Because this table restarts at 1, a version 6 pointer cannot stand in for any earlier
    // transport version: its slot 1 is not GetTempo.
    virtual AAX_ResultCode Operation1() = 0; // 1
    virtual AAX_ResultCode Operation2() = 0; // 2
    AAX_HOST_INTERFACE_END(AAX_IACFTransport_V6)
};

// View container ----------------------------------------------------------------------

class AAX_IACFViewContainer : public IACFUnknown
{
public:
    // GetType and GetNativeView return their values directly instead of a result code, so they
    // report no failure status. The native view comes back as an untyped pointer.
    virtual int32_t GetType() = 0;                                                                    // 1
    virtual void* GetNativeView() = 0;                                                                // 2
    virtual AAX_ResultCode GetModifiers(uint32_t* modifiers) = 0;                                     // 3
    // Takes the new size by pointer to the shared AAX_ViewSize type.
    virtual AAX_ResultCode SetViewSize(AAX_ViewSize* size) = 0;                                       // 4
    // Mouse down, drag and up share one signature and differ only by slot (5, 6 and 7), so their
    // order must match the host's.
    virtual AAX_ResultCode HandleParameterMouseDown(const char* parameterID, uint32_t modifiers) = 0; // 5
    virtual AAX_ResultCode HandleParameterMouseDrag(const char* parameterID, uint32_t modifiers) = 0; // 6
    virtual AAX_ResultCode HandleParameterMouseUp(const char* parameterID, uint32_t modifiers) = 0;   // 7
    AAX_HOST_INTERFACE_END(AAX_IACFViewContainer)
};

class AAX_IACFViewContainer_V2 : public AAX_IACFViewContainer
{
public:
    virtual AAX_ResultCode Operation8() = 0;  // 8
    virtual AAX_ResultCode Operation9() = 0;  // 9
    virtual AAX_ResultCode Operation10() = 0; // 10
    AAX_HOST_INTERFACE_END(AAX_IACFViewContainer_V2)
};

class AAX_IACFViewContainer_V3 : public AAX_IACFViewContainer_V2
{
public:
    virtual AAX_ResultCode Operation11() = 0; // 11
    virtual AAX_ResultCode Operation12() = 0; // 12
    AAX_HOST_INTERFACE_END(AAX_IACFViewContainer_V3)
};

// Description ---------------------------------------------------------------------
// Where a description object is passed to the host, it is the host's own
// interface (a property map's newest version, a descriptor's version 1), typed
// as IACFUnknown.

class AAX_IACFCollection : public IACFUnknown
{
public:
    virtual AAX_ResultCode Operation1() = 0;                                                   // 1
    virtual AAX_ResultCode Operation2() = 0;                                                   // 2
    virtual AAX_ResultCode Operation3() = 0;                                                   // 3
    virtual AAX_ResultCode Operation4() = 0;                                                   // 4
    // Takes the host's effect descriptor, typed as IACFUnknown, under the effect's identifier
    // text. The plug-in-side AAX_ICollection::AddEffect takes its own AAX_IEffectDescriptor
    // instead.
    virtual AAX_ResultCode AddEffect(const char* effectID, IACFUnknown* effectDescriptor) = 0; // 5
    virtual AAX_ResultCode SetManufacturerName(const char* name) = 0;                          // 6
    virtual AAX_ResultCode AddPackageName(const char* name) = 0;                               // 7
    // The package version is passed as a single 32-bit value.
    virtual AAX_ResultCode SetPackageVersion(uint32_t version) = 0;                            // 8
    virtual AAX_ResultCode SetProperties(IACFUnknown* propertyMap) = 0;                        // 9
    AAX_HOST_INTERFACE_END(AAX_IACFCollection)
};

class AAX_IACFDescriptionHost : public IACFUnknown
{
public:
    // Hands out the host's feature-information object without a reference for the caller.
    virtual AAX_ResultCode AcquireFeatureInfo(const ACFIdentifier& feature,
                                              IACFUnknown** featureInfo) = 0; // 1
    AAX_HOST_INTERFACE_END(AAX_IACFDescriptionHost)
};

class AAX_IACFFeatureInfo : public IACFUnknown
{
public:
    // Writes the host's support level for the feature as an int32_t.
    virtual AAX_ResultCode SupportLevel(int32_t* level) = 0; // 1
    // Hands out the host's property map without a reference for the caller.
    virtual AAX_ResultCode AcquireProperties(IACFUnknown** propertyMap) = 0; // 2
    AAX_HOST_INTERFACE_END(AAX_IACFFeatureInfo)
};

class AAX_IACFEffectDescriptor : public IACFUnknown
{
public:
    // Takes a host component descriptor as IACFUnknown, which links this table to
    // AAX_IACFComponentDescriptor.
    virtual AAX_ResultCode AddComponent(IACFUnknown* componentDescriptor) = 0;               // 1
    virtual AAX_ResultCode AddName(const char* name) = 0;                                    // 2
    virtual AAX_ResultCode AddCategory(uint32_t category) = 0;                               // 3
    virtual AAX_ResultCode Operation4() = 0;                                                 // 4
    // Each call passes one creation procedure together with an int32_t kind.
    virtual AAX_ResultCode AddCreationProc(AAX_CreationProc creationProc, int32_t kind) = 0; // 5
    virtual AAX_ResultCode SetProperties(IACFUnknown* propertyMap) = 0;                      // 6
    virtual AAX_ResultCode AddResourceInfo(int32_t type, const char* info) = 0;              // 7
    // Takes the same uint32_t meter identifiers that component descriptors list in AddMeters.
    virtual AAX_ResultCode AddMeterDescription(uint32_t meterID, const char* name,
                                               IACFUnknown* propertyMap) = 0; // 8
    AAX_HOST_INTERFACE_END(AAX_IACFEffectDescriptor)
};

class AAX_IACFEffectDescriptor_V2 : public AAX_IACFEffectDescriptor
{
public:
    virtual AAX_ResultCode Operation9() = 0; // 9
    AAX_HOST_INTERFACE_END(AAX_IACFEffectDescriptor_V2)
};

class AAX_IACFComponentDescriptor : public IACFUnknown
{
public:
    virtual AAX_ResultCode Operation1() = 0;                                                          // 1
    virtual AAX_ResultCode Operation2() = 0;                                                          // 2
    // AAX_IComponentDescriptor declares these operations in a different order: AddMeters comes
    // before AddMIDINode, and Operation17 comes before Operation12. Its methods must therefore be
    // matched to these slots by name, never by position.
    virtual AAX_ResultCode AddAudioIn(uint32_t fieldIndex) = 0;                                       // 3
    virtual AAX_ResultCode AddAudioOut(uint32_t fieldIndex) = 0;                                      // 4
    virtual AAX_ResultCode AddAudioBufferLength(uint32_t fieldIndex) = 0;                             // 5
    virtual AAX_ResultCode Operation6() = 0;                                                          // 6
    virtual AAX_ResultCode Operation7() = 0;                                                          // 7
    virtual AAX_ResultCode AddSideChainIn(uint32_t fieldIndex) = 0;                                   // 8
    virtual AAX_ResultCode AddDataInPort(uint32_t fieldIndex, uint32_t packetSize, int32_t type) = 0; // 9
    virtual AAX_ResultCode AddAuxOutputStem(uint32_t fieldIndex, int32_t channelLayout,
                                            const char* name) = 0;                                 // 10
    virtual AAX_ResultCode AddPrivateData(uint32_t fieldIndex, int32_t size, int32_t options) = 0; // 11
    virtual AAX_ResultCode Operation12() = 0;                                                      // 12
    virtual AAX_ResultCode AddMIDINode(uint32_t fieldIndex, int32_t nodeType, const char* name,
                                       uint32_t channelMask) = 0; // 13
    // The native procedure and its two companions are passed as untyped pointers. The host writes
    // the new procedure's identifier to procID.
    virtual AAX_ResultCode AddNativeProcessProc(const void* processProc, IACFUnknown* propertyMap,
                                                const void* secondProc, const void* thirdProc,
                                                uint32_t* procID) = 0; // 14
    // This variant names its procedures by text within a code file instead of passing addresses.
    // The identifier comes back through procID in the same way.
    virtual AAX_ResultCode AddTIProcessProc(const char* codeFileName, const char* procName,
                                            IACFUnknown* propertyMap, const char* secondProcName,
                                            const char* thirdProcName, uint32_t* procID) = 0;            // 15
    virtual AAX_ResultCode AddMeters(uint32_t fieldIndex, const uint32_t* meterIDs, uint32_t count) = 0; // 16
    AAX_HOST_INTERFACE_END(AAX_IACFComponentDescriptor)
};

class AAX_IACFComponentDescriptor_V2 : public AAX_IACFComponentDescriptor
{
public:
    virtual AAX_ResultCode Operation17() = 0; // 17
    AAX_HOST_INTERFACE_END(AAX_IACFComponentDescriptor_V2)
};

class AAX_IACFComponentDescriptor_V3 : public AAX_IACFComponentDescriptor_V2
{
public:
    // Slot 18 needs a version 3 pointer. The written identifiers end with a terminating 0, so
    // registering two procedures needs a capacity of at least 3.
    virtual AAX_ResultCode AddProcessProcs(IACFUnknown* propertyMap, uint32_t* procIDs,
                                           int32_t capacity) = 0; // 18
    AAX_HOST_INTERFACE_END(AAX_IACFComponentDescriptor_V3)
};

class AAX_IACFPropertyMap : public IACFUnknown
{
public:
    // Integer properties are read back through value. The result is a bool, not a result code.
    virtual bool GetProperty(int32_t property, int32_t* value) = 0;          // 1
    virtual AAX_ResultCode AddProperty(int32_t property, int32_t value) = 0; // 2
    virtual AAX_ResultCode RemoveProperty(int32_t property) = 0;             // 3
    AAX_HOST_INTERFACE_END(AAX_IACFPropertyMap)
};

class AAX_IACFPropertyMap_V2 : public AAX_IACFPropertyMap
{
public:
    virtual AAX_ResultCode Operation4() = 0; // 4
    virtual bool Operation5() = 0;           // 5
    AAX_HOST_INTERFACE_END(AAX_IACFPropertyMap_V2)
};

class AAX_IACFPropertyMap_V3 : public AAX_IACFPropertyMap_V2
{
public:
    // Pointer-valued properties use calls separate from the integer ones and need a version 3
    // pointer. They are read back as const void*.
    virtual bool GetPointerProperty(int32_t property, const void** value) = 0;          // 6
    virtual AAX_ResultCode AddPointerProperty(int32_t property, const void* value) = 0; // 7
    AAX_HOST_INTERFACE_END(AAX_IACFPropertyMap_V3)
};

#undef AAX_HOST_INTERFACE_END
