/*
 * Forwards host-service calls to host objects that are made through the host's component factory.
 */
#include "aax/host/AAX_VHostServices.h"

AAX_VHostServices::AAX_VHostServices(IACFUnknown* host)
{
    ACFInterfacePtr<IACFComponentFactory> factory;
    // Without a factory all three holders stay empty and every call takes its fallback.
    if (IACFComponentFactory* made = ACFQueryComponentFactory(host, factory))
    {
        // Each version is requested separately from the same class, so any one of them can be
        // missing while the others exist.
        mHostServices.createFrom(*made, CLSID_AAX_HostServices, IID_AAX_IACFHostServices_V1);
        mHostServicesV2.createFrom(*made, CLSID_AAX_HostServices, IID_AAX_IACFHostServices_V2);
        mHostServicesV3.createFrom(*made, CLSID_AAX_HostServices, IID_AAX_IACFHostServices_V3);
    }
}

AAX_VHostServices::~AAX_VHostServices()
{
    mHostServicesV3.reset();
    mHostServicesV2.reset();
    mHostServices.reset();
}

AAX_ResultCode AAX_VHostServices::HandleAssertionFailure(const char* sourcePath, int32_t line,
                                                         const char* condition, int32_t flags)
{
    // Needs version 3, yet its fallback is AAX_ERROR_NULL_OBJECT, as for the version 1 Trace; only
    // Operation3 answers AAX_ERROR_UNIMPLEMENTED.
    return mHostServicesV3 ? mHostServicesV3->HandleAssertionFailure(sourcePath, line, condition, flags)
                           : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VHostServices::Trace(int32_t priority, const char* message)
{
    return mHostServices ? mHostServices->Trace(priority, message) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VHostServices::Operation3()
{
    return mHostServicesV2 ? mHostServicesV2->Operation3() : AAX_ERROR_UNIMPLEMENTED;
}
