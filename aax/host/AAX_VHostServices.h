#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_IHostServices.h"

// The host services, made through the host's component factory in all three
// versions; each operation answers its fallback when its version is missing.
class AAX_VHostServices : public AAX_IHostServices
{
public:
    explicit AAX_VHostServices(IACFUnknown* host);
    ~AAX_VHostServices() override;

    AAX_ResultCode HandleAssertionFailure(const char* sourcePath, int32_t line, const char* condition,
                                          int32_t flags) override;
    AAX_ResultCode Trace(int32_t priority, const char* message) override;
    AAX_ResultCode Operation3() override;

private:
    ACFInterfacePtr<AAX_IACFHostServices> mHostServices;
    ACFInterfacePtr<AAX_IACFHostServices_V2> mHostServicesV2;
    ACFInterfacePtr<AAX_IACFHostServices_V3> mHostServicesV3;
};
