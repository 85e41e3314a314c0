#pragma once

#include "aax/common/AAX_CString.h"
#include "aax/parameters/AAX_IDisplayDelegate.h"
#include "aax/parameters/AAX_IParameterValue.h"
#include "aax/parameters/AAX_ITaperDelegate.h"

#include <cstdint>

class AAX_IAutomationDelegate;

// A parameter as the host automates it. Its real value converts to and from
// the host's normalized value (0 to 1) through its taper and to and from text
// through its display. With an automation delegate, every change is a request
// to the host, and the value moves only when the host confirms it through
// UpdateNormalizedValue. A conversion for a type that the parameter does not
// have returns false and leaves its output untouched.
class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;

    // A snapshot owned by the caller.
    virtual AAX_IParameterValue* CloneValue() const = 0;
    virtual const char* Identifier() const = 0;
    virtual void SetName(const AAX_CString& name) = 0;
    virtual const AAX_CString& Name() const = 0;
    // One shortened name per length: a later one of the same length replaces it.
    virtual void AddShortenedName(const AAX_CString& name) = 0;
    virtual const AAX_CString& ShortenedName(int32_t maxLength) const = 0;
    virtual void ClearShortenedNames() = 0;
    virtual bool Automatable() const = 0;
    // Not owned; null disconnects the parameter from the host's automation.
    virtual void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) = 0;
    virtual void Touch() = 0;
    virtual void Release() = 0;
    virtual void SetNormalizedValue(double normalized) = 0;
    virtual double GetNormalizedValue() const = 0;
    virtual void SetNormalizedDefaultValue(double normalized) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual void SetToDefaultValue() = 0;
    virtual void SetNumberOfSteps(uint32_t steps) = 0;
    virtual uint32_t GetNumberOfSteps() const = 0;
    virtual uint32_t GetStepValue() const = 0;
    virtual double GetNormalizedValueFromStep(uint32_t step) const = 0;
    virtual uint32_t GetStepValueFromNormalizedValue(double normalized) const = 0;
    virtual void SetStepValue(uint32_t step) = 0;
    virtual bool GetValueStringOfLength(int32_t maxLength, AAX_CString& text) const = 0;
    virtual bool GetValueString(AAX_CString& text) const = 0;
    virtual bool GetNormalizedValueFromBool(bool value, double& normalized) const = 0;
    virtual bool GetNormalizedValueFromInt32(int32_t value, double& normalized) const = 0;
    virtual bool GetNormalizedValueFromFloat(float value, double& normalized) const = 0;
    virtual bool GetNormalizedValueFromDouble(double value, double& normalized) const = 0;
    virtual bool GetNormalizedValueFromString(const AAX_CString& text, double& normalized) const = 0;
    virtual bool GetBoolFromNormalizedValue(double normalized, bool& value) const = 0;
    virtual bool GetInt32FromNormalizedValue(double normalized, int32_t& value) const = 0;
    virtual bool GetFloatFromNormalizedValue(double normalized, float& value) const = 0;
    virtual bool GetDoubleFromNormalizedValue(double normalized, double& value) const = 0;
    virtual bool GetStringFromNormalizedValueOfLength(double normalized, int32_t maxLength,
                                                      AAX_CString& text) const = 0;
    virtual bool GetStringFromNormalizedValue(double normalized, AAX_CString& text) const = 0;
    virtual bool SetValueFromString(const AAX_CString& text) = 0;
    virtual bool GetValueAsBool(bool& value) const = 0;
    virtual bool GetValueAsInt32(int32_t& value) const = 0;
    virtual bool GetValueAsFloat(float& value) const = 0;
    virtual bool GetValueAsDouble(double& value) const = 0;
    // False without an output object.
    virtual bool GetValueAsString(AAX_IString* text) const = 0;
    virtual bool SetValueWithBool(bool value) = 0;
    virtual bool SetValueWithInt32(int32_t value) = 0;
    virtual bool SetValueWithFloat(float value) = 0;
    virtual bool SetValueWithDouble(double value) = 0;
    virtual bool SetValueWithString(const AAX_IString& text) = 0;
    // 0 discrete, 1 continuous.
    virtual void SetType(int32_t type) = 0;
    virtual int32_t GetType() const = 0;
    // Kept for the host; not interpreted here.
    virtual void SetOrientation(int32_t orientation) = 0;
    virtual int32_t GetOrientation() const = 0;
    // Takes a copy of taper. Keeping the real value requests it again on the
    // new taper; otherwise the normalized position stays and the value follows.
    virtual void SetTaperDelegate(const AAX_ITaperDelegateBase& taper, bool keepRealValue) = 0;
    // Takes a copy of display.
    virtual void SetDisplayDelegate(const AAX_IDisplayDelegateBase& display) = 0;
    // The host's confirmation of a value.
    virtual void UpdateNormalizedValue(double normalized) = 0;
};
