/*
 * Adapts the plug-in's component descriptor to the host's versioned descriptor interfaces: the
 * version-1 object is made from the host at construction, and versions 2 and 3 are queried from
 * it. Most calls forward to version 1 and answer AAX_ERROR_NULL_OBJECT when it is absent.
 * Registering process procedures prefers the host's version-3 AddProcessProcs; without it, the
 * properties are read here and the native and TI procedures are added one after the other, with
 * the native one given a copy of the map that lacks the audio-buffer-length property. Property
 * maps made here belong to this descriptor.
 */
#include "aax/host/AAX_VComponentDescriptor.h"

#include "aax/common/AAX_Trace.h"
#include "aax/host/AAX_VPropertyMap.h"

#include <vector>

namespace
{
// Plug-in type identifiers: either native one asks for the native procedure,
// the third for the TI procedure.
constexpr int32_t nativeTypeProperty = 13;
constexpr int32_t secondNativeTypeProperty = 14;
constexpr int32_t tiTypeProperty = 15;
// Optional second and third native procedure pointers; when absent they are passed to the host as
// null.
constexpr int32_t nativeSecondProcProperty = 37;
constexpr int32_t nativeThirdProcProperty = 38;
// Optional second and third TI procedure names, read and passed on the same way as the native
// pair.
constexpr int32_t tiSecondProcProperty = 41;
constexpr int32_t tiThirdProcProperty = 42;
// Must not reach the host together with the native procedure.
constexpr int32_t nativeAudioBufferLengthProperty = 54;
// The inclusive range of property numbers that DuplicatePropertyMap probes, 392 numbers in all;
// properties outside it are not copied.
constexpr int32_t firstCopiedProperty = 10;
constexpr int32_t lastCopiedProperty = 401;

// Passed as the source path of the assertion reports below.
constexpr const char* sourcePath = "c:\\sdks\\aax\\libs\\aaxlibrary\\source\\aax_vcomponentdescriptor";

// Tests only whether a 32-bit value is stored; the value itself is discarded.
bool hasProperty(AAX_IPropertyMap& properties, int32_t property)
{
    int32_t value = 0;
    return properties.GetProperty(property, &value);
}

// Answers null both when the property is absent and when it holds null, so callers cannot tell
// those cases apart.
const void* pointerProperty(AAX_IPropertyMap& properties, int32_t property)
{
    const void* value = nullptr;
    if (!properties.GetPointerProperty(property, &value))
        return nullptr;
    return value;
}

// Used for the required pointers: a missing one is traced as a warning, and registration still
// goes on with null.
const void* tracedPointerProperty(AAX_IPropertyMap& properties, int32_t property, const char* missingMessage)
{
    const void* value = nullptr;
    if (!properties.GetPointerProperty(property, &value))
    {
        AAX_Trace(AAX_TRACE_PRIORITY_WARNING, "%s", missingMessage);
        return nullptr;
    }
    return value;
}
} // namespace

// Versions 2 and 3 are queried only when version 1 was made; otherwise all three stay empty.
AAX_VComponentDescriptor::AAX_VComponentDescriptor(IACFUnknown* host)
{
    mHost.share(host);
    ACFCreateHostObject(host, CLSID_AAX_ComponentDescriptor, IID_AAX_IACFComponentDescriptor_V1,
                        mComponentDescriptor);
    if (mComponentDescriptor)
    {
        mComponentDescriptorV2.queryFrom(mComponentDescriptor.get(), IID_AAX_IACFComponentDescriptor_V2);
        mComponentDescriptorV3.queryFrom(mComponentDescriptor.get(), IID_AAX_IACFComponentDescriptor_V3);
    }
}

AAX_VComponentDescriptor::~AAX_VComponentDescriptor()
{
    // The property maps made here are destroyed first, then the host interfaces from newest
    // version to oldest, and the host last.
    mPropertyMaps.clear();
    mComponentDescriptorV3.reset();
    mComponentDescriptorV2.reset();
    mComponentDescriptor.reset();
    mHost.reset();
}

AAX_ResultCode AAX_VComponentDescriptor::Operation1()
{
    return mComponentDescriptor ? mComponentDescriptor->Operation1() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::AddAudioIn(uint32_t fieldIndex)
{
    return mComponentDescriptor ? mComponentDescriptor->AddAudioIn(fieldIndex) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::AddAudioOut(uint32_t fieldIndex)
{
    return mComponentDescriptor ? mComponentDescriptor->AddAudioOut(fieldIndex) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::AddAudioBufferLength(uint32_t fieldIndex)
{
    return mComponentDescriptor ? mComponentDescriptor->AddAudioBufferLength(fieldIndex)
                                : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::Operation6()
{
    return mComponentDescriptor ? mComponentDescriptor->Operation6() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::Operation7()
{
    return mComponentDescriptor ? mComponentDescriptor->Operation7() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::AddSideChainIn(uint32_t fieldIndex)
{
    return mComponentDescriptor ? mComponentDescriptor->AddSideChainIn(fieldIndex) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::AddDataInPort(uint32_t fieldIndex, uint32_t packetSize, int32_t type)
{
    return mComponentDescriptor ? mComponentDescriptor->AddDataInPort(fieldIndex, packetSize, type)
                                : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::AddAuxOutputStem(uint32_t fieldIndex, int32_t channelLayout,
                                                          const char* name)
{
    return mComponentDescriptor ? mComponentDescriptor->AddAuxOutputStem(fieldIndex, channelLayout, name)
                                : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::AddPrivateData(uint32_t fieldIndex, int32_t size, int32_t options)
{
    return mComponentDescriptor ? mComponentDescriptor->AddPrivateData(fieldIndex, size, options)
                                : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::Operation17()
{
    // Only the version-2 interface has this operation, so a host without it gets
    // AAX_ERROR_UNIMPLEMENTED rather than AAX_ERROR_NULL_OBJECT.
    return mComponentDescriptorV2 ? mComponentDescriptorV2->Operation17() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VComponentDescriptor::Operation12()
{
    return mComponentDescriptor ? mComponentDescriptor->Operation12() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::AddMeters(uint32_t fieldIndex, const uint32_t* meterIDs,
                                                   uint32_t count)
{
    return mComponentDescriptor ? mComponentDescriptor->AddMeters(fieldIndex, meterIDs, count)
                                : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::AddMIDINode(uint32_t fieldIndex, int32_t nodeType, const char* name,
                                                     uint32_t channelMask)
{
    return mComponentDescriptor ? mComponentDescriptor->AddMIDINode(fieldIndex, nodeType, name, channelMask)
                                : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::Operation2()
{
    return mComponentDescriptor ? mComponentDescriptor->Operation2() : AAX_ERROR_NULL_OBJECT;
}

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap()
{
    // The map is owned by this descriptor and lives until the descriptor is destroyed.
    return AAX_VPropertyMap::CreateOwned(mHost.get(), mPropertyMaps);
}

AAX_IPropertyMap* AAX_VComponentDescriptor::DuplicatePropertyMap(AAX_IPropertyMap* source)
{
    AAX_IPropertyMap* copy = NewPropertyMap();
    // A null source yields an empty map, and a failed allocation yields null.
    if (copy == nullptr || source == nullptr)
        return copy;
    for (int32_t property = firstCopiedProperty; property <= lastCopiedProperty; ++property)
    {
        int32_t value = 0;
        const void* pointer = nullptr;
        // A 32-bit value is tried before a pointer value, so a number that answers both is copied
        // as the integer; failures in the Add calls are ignored.
        if (source->GetProperty(property, &value))
            copy->AddProperty(property, value);
        else if (source->GetPointerProperty(property, &pointer))
            copy->AddPointerPropertyValue(property, pointer);
    }
    return copy;
}

AAX_ResultCode AAX_VComponentDescriptor::AddNativeProcessProc(const void* processProc,
                                                              AAX_IPropertyMap* properties,
                                                              const void* secondProc, const void* thirdProc,
                                                              uint32_t* procID)
{
    return mComponentDescriptor
               ? mComponentDescriptor->AddNativeProcessProc(processProc,
                                                            AAX_VPropertyMap::HostInterfaceOf(properties),
                                                            secondProc, thirdProc, procID)
               : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::AddTIProcessProc(const char* codeFileName, const char* procName,
                                                          AAX_IPropertyMap* properties,
                                                          const char* secondProcName,
                                                          const char* thirdProcName, uint32_t* procID)
{
    return mComponentDescriptor
               ? mComponentDescriptor->AddTIProcessProc(codeFileName, procName,
                                                        AAX_VPropertyMap::HostInterfaceOf(properties),
                                                        secondProcName, thirdProcName, procID)
               : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::AddProcessProcs(AAX_IPropertyMap* properties, uint32_t* procIDs,
                                                         int32_t capacity)
{
    // A version-3 host reads the properties and registers the procedures itself, even when the map
    // is null.
    if (mComponentDescriptorV3)
        return mComponentDescriptorV3->AddProcessProcs(AAX_VPropertyMap::HostInterfaceOf(properties), procIDs,
                                                       capacity);
    // The manual path needs an actual map, so a null map answers AAX_ERROR_NULL_OBJECT.
    if (mComponentDescriptor && properties != nullptr)
        return ManuallyAddProcessProcs(*properties, procIDs, capacity);
    return AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VComponentDescriptor::ManuallyAddProcessProcs(AAX_IPropertyMap& properties,
                                                                 uint32_t* procIDs, int32_t capacity)
{
    // All three are asked, each once, whatever the earlier answers.
    const bool hasNativeType = hasProperty(properties, nativeTypeProperty);
    const bool hasSecondNativeType = hasProperty(properties, secondNativeTypeProperty);
    const bool wantsTI = hasProperty(properties, tiTypeProperty);
    // Either native type identifier selects the native procedure; having both still registers just
    // one.
    const bool wantsNative = hasNativeType || hasSecondNativeType;
    // Collects the procedure IDs in registration order, native first and then TI.
    std::vector<uint32_t> registered;

    if (wantsNative)
    {
        // A missing native procedure is only traced; the host still receives the call with a null
        // pointer.
        const void* processProc =
            tracedPointerProperty(properties, AAX_eProperty_NativeProcessProc,
                                  "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for "
                                  "AAX_eProperty_NativeProcessProc");
        const void* secondProc = pointerProperty(properties, nativeSecondProcProperty);
        const void* thirdProc = pointerProperty(properties, nativeThirdProcProperty);

        // The caller's map is used as it is unless a copy without property 54 can be prepared
        // below; the caller's own map is never changed.
        AAX_IPropertyMap* procProperties = &properties;
        if (hasProperty(properties, nativeAudioBufferLengthProperty))
        {
            AAX_IPropertyMap* copy = DuplicatePropertyMap(&properties);
            // The copy must have a host interface, because that interface is what reaches the
            // host.
            if (copy != nullptr && copy->HostInterface() != nullptr)
            {
                const bool gotPropertySuccess = hasProperty(*copy, nativeAudioBufferLengthProperty);
                if (!gotPropertySuccess)
                {
                    // The copy lacks the property it should have inherited, so the caller's map
                    // stays in use.
                    AAX_ReportAssertion(sourcePath, 99, "0 != gotPropertySuccess");
                }
                else
                {
                    if (copy->RemoveProperty(nativeAudioBufferLengthProperty) != AAX_SUCCESS)
                        AAX_ReportAssertion(sourcePath, 103,
                                            "AAX_SUCCESS == removeNativeAudioBufferLengthResult");
                    // The copy is used even when the removal was reported as failed.
                    procProperties = copy;
                }
            }
        }

        uint32_t procID = 0;
        const AAX_ResultCode added =
            AddNativeProcessProc(processProc, procProperties, secondProc, thirdProc, &procID);
        // A failure returns at once, so the TI procedure is not attempted and procIDs is left
        // unwritten.
        if (added != AAX_SUCCESS)
            return added;
        registered.push_back(procID);
    }

    if (wantsTI)
    {
        const auto* codeFileName = static_cast<const char*>(
            tracedPointerProperty(properties, AAX_eProperty_TIDLLFileName,
                                  "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for "
                                  "AAX_eProperty_TIDLLFileName"));
        const auto* procName = static_cast<const char*>(
            tracedPointerProperty(properties, AAX_eProperty_TIProcessProc,
                                  "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for "
                                  "AAX_eProperty_TIProcessProc"));
        const auto* secondProcName =
            static_cast<const char*>(pointerProperty(properties, tiSecondProcProperty));
        const auto* thirdProcName =
            static_cast<const char*>(pointerProperty(properties, tiThirdProcProperty));

        uint32_t procID = 0;
        const AAX_ResultCode added =
            AddTIProcessProc(codeFileName, procName, &properties, secondProcName, thirdProcName, &procID);
        if (added != AAX_SUCCESS)
            return added;
        registered.push_back(procID);
    }

    // With no output array the IDs are dropped, although the procedures remain registered with the
    // host.
    if (procIDs == nullptr)
        return AAX_SUCCESS;
    // There must be room for the IDs plus a terminating zero: two IDs need a capacity of 3, and a
    // capacity of 2 returns an overflow after both procedures were already registered.
    if (capacity <= static_cast<int32_t>(registered.size()))
        return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;
    for (size_t i = 0; i < registered.size(); ++i)
        procIDs[i] = registered[i];
    // The terminating zero follows the last ID; when nothing was registered, only the zero is
    // written.
    procIDs[registered.size()] = 0;
    return AAX_SUCCESS;
}
