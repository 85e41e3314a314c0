/*
 * Plug-in-side automation delegate with a public virtual destructor, unlike the ACF tables; its
 * first seven methods carry the names of the ACF delegate's seven slots.
 */
#pragma once

#include "aax/common/AAX_Errors.h"

// The host's automation of parameters. A parameter identifier is the
// parameter's zero-terminated identifier text.
class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() = default;

    virtual AAX_ResultCode RegisterParameter(const char* parameterID) = 0;
    virtual AAX_ResultCode UnregisterParameter(const char* parameterID) = 0;
    virtual AAX_ResultCode PostSetValueRequest(const char* parameterID, double normalized) = 0;
    virtual AAX_ResultCode PostCurrentValue(const char* parameterID, double normalized) = 0;
    virtual AAX_ResultCode PostTouchRequest(const char* parameterID) = 0;
    virtual AAX_ResultCode PostReleaseRequest(const char* parameterID) = 0;
    virtual AAX_ResultCode Operation7() = 0;
    // Has no ACF automation slot of its own.
    virtual AAX_ResultCode ParameterNameChanged(const char* parameterID) = 0;
};
