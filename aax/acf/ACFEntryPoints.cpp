/*
 * These are the exported entry points, each passing its work to a helper and turning any exception
 * into a result code. Start-up and shut-down create and delete the single host-services wrapper in
 * AAX_GlobalHostServices, so other code can use those services only between ACFStartup with a host
 * and ACFShutdown. Registration builds a collection over the host and lets client code fill it
 * through GetEffectDescriptions. It then asks the collection the host made for the plug-in record
 * to hand back. The module may unload only once ACFModuleObjectCount is zero.
 */
#include "aax/acf/ACFEntryPoints.h"

#include "aax/acf/ACFModule.h"
#include "aax/common/AAX_CheckedResult.h"
#include "aax/common/AAX_Exception.h"
#include "aax/common/AAX_Trace.h"
#include "aax/host/AAX_VCollection.h"
#include "aax/host/AAX_VHostServices.h"

#include <exception>
#include <memory>

namespace
{
constexpr uint64_t sdkVersion = 0x0000020801345980ull;
} // namespace

void AAX_StartUp(IACFUnknown* host)
{
    // A second start-up with a host keeps the existing wrapper. Only a null host tears it down,
    // just as ACFShutdown does.
    if (AAX_GlobalHostServices != nullptr)
    {
        if (host == nullptr)
        {
            delete AAX_GlobalHostServices;
            AAX_GlobalHostServices = nullptr;
        }
        return;
    }
    // A null host with no wrapper leaves the pointer null.
    if (host != nullptr)
        AAX_GlobalHostServices = std::make_unique<AAX_VHostServices>(host).release();
}

AAX_ResultCode AAXRegisterPlugin(IACFUnknown* host, IACFPluginRecord** pluginRecord)
{
    try
    {
        AAX_VCollection collection(host);
        // A failing description result throws ResultError here, which the first catch returns as
        // its own code, so the host collection is never queried.
        AAX_CheckedResult result(GetEffectDescriptions(&collection));

        *pluginRecord = nullptr;
        // A host that made no collection cannot be asked: the same as a refusal.
        ACFResult queried = ACF_E_NOINTERFACE;
        if (IACFUnknown* hostCollection = collection.HostCollection())
        {
            void* record = nullptr;
            queried = hostCollection->QueryInterface(IID_IACFPluginRecord, &record);
            *pluginRecord = static_cast<IACFPluginRecord*>(record);
        }
        // A refused query becomes AAX_ERROR_NULL_OBJECT, which throws and is returned through the
        // first catch. Only an accepted query reaches the success return.
        result = queried == ACF_OK ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
        return AAX_SUCCESS;
    }
    catch (const AAX::Exception::ResultError& error)
    {
        // ResultError must be caught before Any, its base class, or its code would be replaced by
        // AAX_ERROR_UNKNOWN_EXCEPTION.
        AAX_Trace(AAX_TRACE_PRIORITY_WARNING, "AAXRegisterPlugin exception caught: %s", error.What().c_str());
        return error.Result();
    }
    catch (const AAX::Exception::Any& error)
    {
        AAX_Trace(AAX_TRACE_PRIORITY_WARNING, "AAXRegisterPlugin exception caught: %s", error.What().c_str());
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
    catch (const std::exception& error)
    {
        AAX_Trace(AAX_TRACE_PRIORITY_WARNING, "AAXRegisterPlugin exception caught: %s", error.what());
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
    catch (...)
    {
        AAX_Trace(AAX_TRACE_PRIORITY_WARNING, "AAXRegisterPlugin exception caught: unknown");
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}

ACFResult ACFGetSDKVersion(uint64_t* version)
{
    *version = sdkVersion;
    return ACF_OK;
}

ACFResult ACFStartup(IACFUnknown* host)
{
    try
    {
        AAX_StartUp(host);
        return ACF_OK;
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

ACFResult ACFRegisterPlugin(IACFUnknown* host, IACFPluginRecord** pluginRecord)
{
    try
    {
        return AAXRegisterPlugin(host, pluginRecord);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

ACFResult ACFRegisterComponent(IACFUnknown*, const ACFIdentifier&, IACFUnknown** component)
{
    *component = nullptr;
    return ACF_OK;
}

ACFResult ACFGetClassFactory(IACFUnknown*, const ACFIdentifier&, const ACFIdentifier&, void** factory)
{
    *factory = nullptr;
    return AAX_ERROR_UNIMPLEMENTED;
}

ACFResult ACFCanUnloadNow(IACFUnknown*)
{
    // The count is the result itself: 0 is ACF_OK, while 2 live objects give 2, which the host
    // reads as not ready.
    return ACFModuleObjectCount.load();
}

ACFResult ACFShutdown(IACFUnknown*)
{
    try
    {
        // The host argument is ignored, and deleting a null wrapper does nothing, so shut-down
        // without start-up still succeeds.
        delete AAX_GlobalHostServices;
        AAX_GlobalHostServices = nullptr;
        return ACF_OK;
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}
