#pragma once

#include "aax/parameters/AAX_CParameterValue.h"
#include "aax/parameters/AAX_IParameter.h"

#include <map>
#include <memory>

// A parameter of real type T. It owns copies of its taper and display and
// holds its value together with its identifier. Every change goes through
// SetValue: without an automation delegate the value changes at once, with
// one the change is requested from the host (touch, request, release) and
// the value moves only when the host confirms it. A value that is no number,
// given or confirmed, changes nothing. Only the float form exists.
template <typename T>
class AAX_CParameter : public AAX_IParameter
{
public:
    AAX_CParameter(const char* identifier, const AAX_IString& name, T defaultValue,
                   const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& display,
                   bool automatable);
    AAX_CParameter(const AAX_CParameter&) = delete;
    AAX_CParameter& operator=(const AAX_CParameter&) = delete;
    ~AAX_CParameter() override;

    AAX_IParameterValue* CloneValue() const override;
    const char* Identifier() const override;
    void SetName(const AAX_CString& name) override;
    const AAX_CString& Name() const override;
    void AddShortenedName(const AAX_CString& name) override;
    // The longest stored name that fits; the shortest when none fits; the full
    // name when it fits itself, when none is stored or when maxLength < 0.
    const AAX_CString& ShortenedName(int32_t maxLength) const override;
    void ClearShortenedNames() override;
    bool Automatable() const override;
    void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) override;
    void Touch() override;
    void Release() override;
    void SetNormalizedValue(double normalized) override;
    double GetNormalizedValue() const override;
    void SetNormalizedDefaultValue(double normalized) override;
    double GetNormalizedDefaultValue() const override;
    void SetToDefaultValue() override;
    // 0 is refused (reported to the host).
    void SetNumberOfSteps(uint32_t steps) override;
    uint32_t GetNumberOfSteps() const override;
    uint32_t GetStepValue() const override;
    double GetNormalizedValueFromStep(uint32_t step) const override;
    uint32_t GetStepValueFromNormalizedValue(double normalized) const override;
    void SetStepValue(uint32_t step) override;
    // maxLength is not applied: the text is the full one.
    bool GetValueStringOfLength(int32_t maxLength, AAX_CString& text) const override;
    bool GetValueString(AAX_CString& text) const override;
    bool GetNormalizedValueFromBool(bool value, double& normalized) const override;
    bool GetNormalizedValueFromInt32(int32_t value, double& normalized) const override;
    bool GetNormalizedValueFromFloat(float value, double& normalized) const override;
    bool GetNormalizedValueFromDouble(double value, double& normalized) const override;
    bool GetNormalizedValueFromString(const AAX_CString& text, double& normalized) const override;
    bool GetBoolFromNormalizedValue(double normalized, bool& value) const override;
    bool GetInt32FromNormalizedValue(double normalized, int32_t& value) const override;
    bool GetFloatFromNormalizedValue(double normalized, float& value) const override;
    bool GetDoubleFromNormalizedValue(double normalized, double& value) const override;
    // False also when the value lies outside the taper's minimum and maximum
    // as stored (the text is written all the same).
    bool GetStringFromNormalizedValueOfLength(double normalized, int32_t maxLength,
                                              AAX_CString& text) const override;
    bool GetStringFromNormalizedValue(double normalized, AAX_CString& text) const override;
    bool SetValueFromString(const AAX_CString& text) override;
    bool GetValueAsBool(bool& value) const override;
    bool GetValueAsInt32(int32_t& value) const override;
    bool GetValueAsFloat(float& value) const override;
    bool GetValueAsDouble(double& value) const override;
    bool GetValueAsString(AAX_IString* text) const override;
    bool SetValueWithBool(bool value) override;
    bool SetValueWithInt32(int32_t value) override;
    // False for a value that is no number.
    bool SetValueWithFloat(float value) override;
    bool SetValueWithDouble(double value) override;
    bool SetValueWithString(const AAX_IString& text) override;
    void SetType(int32_t type) override;
    int32_t GetType() const override;
    void SetOrientation(int32_t orientation) override;
    int32_t GetOrientation() const override;
    // A taper of another value type than T is ignored.
    void SetTaperDelegate(const AAX_ITaperDelegateBase& taper, bool keepRealValue) override;
    // A display of another value type than T is ignored.
    void SetDisplayDelegate(const AAX_IDisplayDelegateBase& display) override;
    void UpdateNormalizedValue(double normalized) override;

    // The one way a change starts: a request to the host with an automation
    // delegate, an immediate change without one.
    void SetValue(T value);

private:
    // Not above the taper's maximum nor below its minimum, as stored (a
    // reversed taper's values never are).
    bool withinStoredEnds(T real) const;

    AAX_CString mName;
    std::map<uint32_t, AAX_CString> mShortenedNames;
    bool mAutomatable;
    uint32_t mNumSteps = 0;
    int32_t mType = 1;
    int32_t mOrientation = 0;
    std::unique_ptr<AAX_ITaperDelegate<T>> mTaper;
    std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplay;
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    // Makes the next confirmation store and post the value even when unchanged.
    bool mNotifyPending = true;
    AAX_CParameterValue<T> mValue;
    T mDefaultValue;
};
