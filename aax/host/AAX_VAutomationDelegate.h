/*
 * Declares the adapter that implements the plug-in's automation interface over the host's
 * automation delegate and version-2 controller. Either host interface may be missing, in which
 * case the calls that need it return an error code instead of reaching the host.
 */
#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_IAutomationDelegate.h"

// The host's automation delegate, and its controller for the name-change notification.
class AAX_VAutomationDelegate : public AAX_IAutomationDelegate
{
public:
    explicit AAX_VAutomationDelegate(IACFUnknown* host);
    ~AAX_VAutomationDelegate() override;

    AAX_ResultCode RegisterParameter(const char* parameterID) override;
    AAX_ResultCode UnregisterParameter(const char* parameterID) override;
    AAX_ResultCode PostSetValueRequest(const char* parameterID, double normalized) override;
    AAX_ResultCode PostCurrentValue(const char* parameterID, double normalized) override;
    AAX_ResultCode PostTouchRequest(const char* parameterID) override;
    AAX_ResultCode PostReleaseRequest(const char* parameterID) override;
    AAX_ResultCode Operation7() override;
    // Needs an identifier of 1 to 31 characters.
    AAX_ResultCode ParameterNameChanged(const char* parameterID) override;

private:
    // Empty when the host has no automation delegate; all seven automation calls test it first.
    ACFInterfacePtr<AAX_IACFAutomationDelegate> mAutomationDelegate;
    // Used only for the name-change notification.
    ACFInterfacePtr<AAX_IACFController_V2> mControllerV2;
};
