/*
 * Implements the plug-in's automation interface over two host interfaces, both queried from the
 * host object once at construction. Each automation call goes straight to the host's delegate, or
 * answers AAX_ERROR_NULL_OBJECT when the host did not supply one. The name-change call instead
 * goes through the version-2 controller, sent as a notification that carries the identifier's
 * text.
 */
#include "aax/host/AAX_VAutomationDelegate.h"

#include <cstring>

namespace
{
// "AXpn" read as a big-endian number.
constexpr uint32_t parameterNameChangedNotification = 0x4158706E;
// An identifier's text with its terminating zero fits in this many bytes.
constexpr size_t maxParameterIDBytes = 32;
} // namespace

AAX_VAutomationDelegate::AAX_VAutomationDelegate(IACFUnknown* host)
{
    // Either query can fail and leave its pointer empty; every method below tests the pointer it
    // needs before using it.
    mAutomationDelegate.queryFrom(host, IID_AAX_IACFAutomationDelegate);
    mControllerV2.queryFrom(host, IID_AAX_IACFController_V2);
}

AAX_VAutomationDelegate::~AAX_VAutomationDelegate()
{
    // Releases the host interfaces in the reverse of the order in which the constructor acquired
    // them.
    mControllerV2.reset();
    mAutomationDelegate.reset();
}

AAX_ResultCode AAX_VAutomationDelegate::RegisterParameter(const char* parameterID)
{
    return mAutomationDelegate ? mAutomationDelegate->RegisterParameter(parameterID) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VAutomationDelegate::UnregisterParameter(const char* parameterID)
{
    return mAutomationDelegate ? mAutomationDelegate->UnregisterParameter(parameterID)
                               : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VAutomationDelegate::PostSetValueRequest(const char* parameterID, double normalized)
{
    return mAutomationDelegate ? mAutomationDelegate->PostSetValueRequest(parameterID, normalized)
                               : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VAutomationDelegate::PostCurrentValue(const char* parameterID, double normalized)
{
    return mAutomationDelegate ? mAutomationDelegate->PostCurrentValue(parameterID, normalized)
                               : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VAutomationDelegate::PostTouchRequest(const char* parameterID)
{
    return mAutomationDelegate ? mAutomationDelegate->PostTouchRequest(parameterID) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VAutomationDelegate::PostReleaseRequest(const char* parameterID)
{
    return mAutomationDelegate ? mAutomationDelegate->PostReleaseRequest(parameterID) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VAutomationDelegate::Operation7()
{
    return mAutomationDelegate ? mAutomationDelegate->Operation7() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VAutomationDelegate::ParameterNameChanged(const char* parameterID)
{
    // A missing controller means the host has no such notification, so this answers
    // AAX_ERROR_UNIMPLEMENTED rather than AAX_ERROR_NULL_OBJECT.
    if (!mControllerV2)
        return AAX_ERROR_UNIMPLEMENTED;
    // strnlen stops at 32 bytes, so a length of 32 means no terminating zero was found within the
    // limit; for example, "Gain" gives 4 and is accepted.
    const size_t length = strnlen(parameterID, maxParameterIDBytes);
    if (length == 0 || length == maxParameterIDBytes)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // The size counts the terminating zero, so "Gain" is sent as 5 bytes and the receiver gets a
    // complete string.
    return mControllerV2->SendNotification(parameterNameChangedNotification, parameterID,
                                           static_cast<uint32_t>(length + 1));
}
