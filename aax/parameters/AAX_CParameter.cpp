/*
 * Holds one float parameter value together with its taper, display delegate, names, step count and
 * optional automation delegate. Changes are made in normalized form through the taper. Without a
 * delegate, SetValue stores the value at once. With a delegate, it only posts touch, set and
 * release requests, and the stored value changes when UpdateNormalizedValue is called.
 * mNotifyPending forces the next update to be stored and posted even when the value is the same.
 * Conversions to and from the other value types report false, since only float is supported.
 */
#include "aax/parameters/AAX_CParameter.h"

#include "aax/common/AAX_Trace.h"
#include "aax/host/AAX_IAutomationDelegate.h"

#include <algorithm>
#include <cmath>

namespace
{
// Passed as the source to AAX_ReportAssertion; not used for anything else.
constexpr const char* parameterSource = "c:\\sdks\\aax\\interfaces\\aax_cparameter";

// The normalized width of one step, for a count of at least 2.
double stepWidth(uint32_t steps)
{
    // Example: 2 steps give a width of 1.0, and 128 steps give 1/127.
    return 1.0 / (static_cast<double>(steps) - 1.0);
}
} // namespace

template <typename T>
AAX_CParameter<T>::AAX_CParameter(const char* identifier, const AAX_IString& name, T defaultValue,
                                  const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& display,
                                  bool automatable)
    : mName(name.Text())
    , mAutomatable(automatable)
    , mTaper(taper.Clone())
    , mDisplay(display.Clone())
    , mValue(identifier, T{})
    , mDefaultValue(defaultValue)
{
    // A zero step count is filled from the type: 2 for type 0 and 128 for type 1. Any other type
    // raises an assertion and leaves the count at 0, which the step methods treat as having no
    // steps.
    if (mNumSteps == 0)
    {
        if (mType == 0)
            mNumSteps = 2;
        else if (mType == 1)
            mNumSteps = 128;
        else
            AAX_ReportAssertion(parameterSource, 712, "0");
    }
    // Goes through the taper, so a default outside the range is stored clamped. With no delegate
    // it is stored even when it equals the initial T{}, because SetValue sets mNotifyPending.
    SetValue(mDefaultValue);
}

template <typename T>
AAX_CParameter<T>::~AAX_CParameter()
{
    // Unregisters so the delegate no longer keeps this identifier.
    if (mAutomationDelegate != nullptr)
        mAutomationDelegate->UnregisterParameter(Identifier());
    mAutomationDelegate = nullptr;
}

template <typename T>
AAX_IParameterValue* AAX_CParameter<T>::CloneValue() const
{
    return new AAX_CParameterValue<T>(mValue);
}

template <typename T>
const char* AAX_CParameter<T>::Identifier() const
{
    return mValue.Identifier();
}

template <typename T>
void AAX_CParameter<T>::SetName(const AAX_CString& name)
{
    mName = name;
    if (mAutomationDelegate != nullptr)
        mAutomationDelegate->ParameterNameChanged(Identifier());
}

template <typename T>
const AAX_CString& AAX_CParameter<T>::Name() const
{
    return mName;
}

template <typename T>
void AAX_CParameter<T>::AddShortenedName(const AAX_CString& name)
{
    // Names are keyed by their length, so a second name of the same length replaces the first.
    mShortenedNames[name.TextLength()] = name;
}

template <typename T>
const AAX_CString& AAX_CParameter<T>::ShortenedName(int32_t maxLength) const
{
    // Example: with "Frequency" (9 characters) and shortened names "Freq" (4) and "Fq" (2),
    // maxLength 5 gives "Freq", 3 gives "Fq", 1 still gives "Fq" as the shortest one there is, and
    // 9 or more gives the full name.
    if (maxLength < 0 || mShortenedNames.empty() || static_cast<uint32_t>(maxLength) >= mName.TextLength())
        return mName;
    const auto longer = mShortenedNames.upper_bound(static_cast<uint32_t>(maxLength));
    if (longer == mShortenedNames.begin())
        return longer->second;
    return std::prev(longer)->second;
}

template <typename T>
void AAX_CParameter<T>::ClearShortenedNames()
{
    mShortenedNames.clear();
}

template <typename T>
bool AAX_CParameter<T>::Automatable() const
{
    return mAutomatable;
}

template <typename T>
void AAX_CParameter<T>::SetAutomationDelegate(AAX_IAutomationDelegate* delegate)
{
    // The old delegate is unregistered before the new one registers; passing null only
    // unregisters.
    if (mAutomationDelegate != nullptr)
        mAutomationDelegate->UnregisterParameter(Identifier());
    mAutomationDelegate = delegate;
    if (mAutomationDelegate != nullptr)
        mAutomationDelegate->RegisterParameter(Identifier());
}

template <typename T>
void AAX_CParameter<T>::Touch()
{
    if (mAutomationDelegate != nullptr)
        mAutomationDelegate->PostTouchRequest(Identifier());
}

template <typename T>
void AAX_CParameter<T>::Release()
{
    if (mAutomationDelegate != nullptr)
        mAutomationDelegate->PostReleaseRequest(Identifier());
}

template <typename T>
void AAX_CParameter<T>::SetValue(T value)
{
    // A value that is no number has no place in the range (one beyond an end
    // is clamped to it): it is not asked for, and the value stays.
    if (std::isnan(value))
        return;
    // The taper clamps here, so out-of-range values are asked for at the nearest end.
    const double normalized = mTaper->RealToNormalized(value);
    if (mAutomationDelegate == nullptr)
    {
        // With no delegate, the pending flag makes UpdateNormalizedValue store and post the value
        // even when it equals the current one.
        mNotifyPending = true;
        UpdateNormalizedValue(normalized);
        return;
    }
    // The value itself is not stored on this path; it changes only when UpdateNormalizedValue is
    // called.
    mAutomationDelegate->PostTouchRequest(Identifier());
    mAutomationDelegate->PostSetValueRequest(Identifier(), normalized);
    // The request may have led the host to take the delegate away.
    if (mAutomationDelegate != nullptr)
        mAutomationDelegate->PostReleaseRequest(Identifier());
}

template <typename T>
void AAX_CParameter<T>::UpdateNormalizedValue(double normalized)
{
    // Nor is one taken from the host, whose confirmation of it changes nothing.
    if (std::isnan(normalized))
        return;
    const T real = mTaper->NormalizedToReal(normalized);
    // An unchanged value with nothing pending is ignored, so repeated confirmations do not post
    // again.
    if (!mNotifyPending && mValue.Get() == real)
        return;
    mValue.Set(real);
    if (mAutomationDelegate != nullptr)
        mAutomationDelegate->PostCurrentValue(Identifier(), normalized);
    mNotifyPending = false;
}

template <typename T>
void AAX_CParameter<T>::SetNormalizedValue(double normalized)
{
    // With the linear taper, a NaN here becomes a NaN real, which SetValue ignores.
    SetValue(mTaper->NormalizedToReal(normalized));
}

template <typename T>
double AAX_CParameter<T>::GetNormalizedValue() const
{
    return mTaper->RealToNormalized(mValue.Get());
}

template <typename T>
void AAX_CParameter<T>::SetNormalizedDefaultValue(double normalized)
{
    if (std::isnan(normalized))
        return;
    // Changes only the default, not the current value, and tells no delegate.
    mDefaultValue = mTaper->ConstrainRealValue(mTaper->NormalizedToReal(normalized));
}

template <typename T>
double AAX_CParameter<T>::GetNormalizedDefaultValue() const
{
    return mTaper->RealToNormalized(mDefaultValue);
}

template <typename T>
void AAX_CParameter<T>::SetToDefaultValue()
{
    SetValue(mDefaultValue);
}

template <typename T>
void AAX_CParameter<T>::SetNumberOfSteps(uint32_t steps)
{
    // Zero steps are rejected with an assertion; 1 is accepted, but the step methods then do
    // nothing or return 0.
    if (steps == 0)
    {
        AAX_ReportAssertion(parameterSource, 847, "0 < numSteps");
        return;
    }
    mNumSteps = steps;
}

template <typename T>
uint32_t AAX_CParameter<T>::GetNumberOfSteps() const
{
    return mNumSteps;
}

template <typename T>
uint32_t AAX_CParameter<T>::GetStepValue() const
{
    return GetStepValueFromNormalizedValue(GetNormalizedValue());
}

template <typename T>
double AAX_CParameter<T>::GetNormalizedValueFromStep(uint32_t step) const
{
    if (mNumSteps < 2)
        return 0.0;
    // Example: with 128 steps, step 64 gives 64/127, about 0.504; a step past the last is clamped
    // to 1.0.
    return std::clamp(stepWidth(mNumSteps) * static_cast<double>(step), 0.0, 1.0);
}

template <typename T>
uint32_t AAX_CParameter<T>::GetStepValueFromNormalizedValue(double normalized) const
{
    if (mNumSteps < 2)
        return 0;
    // The nearest step, halves going up; a NaN lands on the last step.
    const double x = normalized / stepWidth(mNumSteps) + 0.5;
    if (x < 0.0)
        return 0;
    return static_cast<uint32_t>(std::min(static_cast<double>(mNumSteps - 1), x));
}

template <typename T>
void AAX_CParameter<T>::SetStepValue(uint32_t step)
{
    // A parameter with fewer than two steps ignores step changes.
    if (mNumSteps < 2)
        return;
    SetValue(mTaper->NormalizedToReal(GetNormalizedValueFromStep(step)));
}

template <typename T>
bool AAX_CParameter<T>::GetValueStringOfLength(int32_t, AAX_CString& text) const
{
    return mDisplay->ValueToString(mValue.Get(), text);
}

template <typename T>
bool AAX_CParameter<T>::GetValueString(AAX_CString& text) const
{
    return mDisplay->ValueToString(mValue.Get(), text);
}

template <typename T>
bool AAX_CParameter<T>::GetNormalizedValueFromBool(bool, double&) const
{
    // Only float conversions are offered; the bool, int32 and double forms report false and leave
    // their output untouched.
    return false;
}

template <typename T>
bool AAX_CParameter<T>::GetNormalizedValueFromInt32(int32_t, double&) const
{
    return false;
}

template <typename T>
bool AAX_CParameter<T>::GetNormalizedValueFromFloat(float value, double& normalized) const
{
    // Routed through the taper, so the result is clamped like any other normalized value.
    normalized = mTaper->RealToNormalized(value);
    return true;
}

template <typename T>
bool AAX_CParameter<T>::GetNormalizedValueFromDouble(double, double&) const
{
    return false;
}

template <typename T>
bool AAX_CParameter<T>::GetNormalizedValueFromString(const AAX_CString& text, double& normalized) const
{
    T value{};
    if (!mDisplay->StringToValue(text, value))
        return false;
    normalized = mTaper->RealToNormalized(value);
    return true;
}

template <typename T>
bool AAX_CParameter<T>::GetBoolFromNormalizedValue(double, bool&) const
{
    return false;
}

template <typename T>
bool AAX_CParameter<T>::GetInt32FromNormalizedValue(double, int32_t&) const
{
    return false;
}

template <typename T>
bool AAX_CParameter<T>::GetFloatFromNormalizedValue(double normalized, float& value) const
{
    value = mTaper->NormalizedToReal(normalized);
    return true;
}

template <typename T>
bool AAX_CParameter<T>::GetDoubleFromNormalizedValue(double, double&) const
{
    return false;
}

template <typename T>
bool AAX_CParameter<T>::GetStringFromNormalizedValueOfLength(double normalized, int32_t maxLength,
                                                             AAX_CString& text) const
{
    const T real = mTaper->NormalizedToReal(normalized);
    // Text is written even when real lies outside the taper's ends, but the call then returns
    // false; a NaN passes both comparisons in withinStoredEnds.
    return mDisplay->ValueToStringOfLength(real, maxLength, text) && withinStoredEnds(real);
}

template <typename T>
bool AAX_CParameter<T>::GetStringFromNormalizedValue(double normalized, AAX_CString& text) const
{
    const T real = mTaper->NormalizedToReal(normalized);
    return mDisplay->ValueToString(real, text) && withinStoredEnds(real);
}

template <typename T>
bool AAX_CParameter<T>::withinStoredEnds(T real) const
{
    return !(real > mTaper->GetMaximumValue()) && !(mTaper->GetMinimumValue() > real);
}

template <typename T>
bool AAX_CParameter<T>::SetValueFromString(const AAX_CString& text)
{
    T value{};
    if (!mDisplay->StringToValue(text, value))
        return false;
    // Parsed text follows the same path as any other value, including the delegate requests.
    SetValue(value);
    return true;
}

template <typename T>
bool AAX_CParameter<T>::GetValueAsBool(bool& value) const
{
    return mValue.GetValueAsBool(value);
}

template <typename T>
bool AAX_CParameter<T>::GetValueAsInt32(int32_t& value) const
{
    return mValue.GetValueAsInt32(value);
}

template <typename T>
bool AAX_CParameter<T>::GetValueAsFloat(float& value) const
{
    return mValue.GetValueAsFloat(value);
}

template <typename T>
bool AAX_CParameter<T>::GetValueAsDouble(double& value) const
{
    return mValue.GetValueAsDouble(value);
}

template <typename T>
bool AAX_CParameter<T>::GetValueAsString(AAX_IString* text) const
{
    if (text == nullptr)
        return false;
    AAX_CString written;
    // Formats into a local string and copies it only on success, so text keeps its old content on
    // failure.
    const bool result = mDisplay->ValueToString(mValue.Get(), written);
    if (result)
        *text = written;
    return result;
}

template <typename T>
bool AAX_CParameter<T>::SetValueWithBool(bool)
{
    return false;
}

template <typename T>
bool AAX_CParameter<T>::SetValueWithInt32(int32_t)
{
    return false;
}

template <typename T>
bool AAX_CParameter<T>::SetValueWithFloat(float value)
{
    // SetValue would ignore a NaN anyway; checking here lets the caller see false.
    if (std::isnan(value))
        return false;
    SetValue(value);
    return true;
}

template <typename T>
bool AAX_CParameter<T>::SetValueWithDouble(double)
{
    return false;
}

template <typename T>
bool AAX_CParameter<T>::SetValueWithString(const AAX_IString& text)
{
    return SetValueFromString(AAX_CString(text.Text()));
}

template <typename T>
void AAX_CParameter<T>::SetType(int32_t type)
{
    mType = type;
}

template <typename T>
int32_t AAX_CParameter<T>::GetType() const
{
    return mType;
}

template <typename T>
void AAX_CParameter<T>::SetOrientation(int32_t orientation)
{
    mOrientation = orientation;
}

template <typename T>
int32_t AAX_CParameter<T>::GetOrientation() const
{
    return mOrientation;
}

template <typename T>
void AAX_CParameter<T>::SetTaperDelegate(const AAX_ITaperDelegateBase& taper, bool keepRealValue)
{
    // A taper of another value type is ignored without any report.
    const auto* typed = dynamic_cast<const AAX_ITaperDelegate<T>*>(&taper);
    if (typed == nullptr)
        return;
    // The value and its normalized position are read under the old taper, before it is replaced.
    const T value = mValue.Get();
    const double normalized = mTaper->RealToNormalized(value);
    mTaper.reset(typed->Clone());
    // Left set when the delegate path of SetValue is taken, so the next UpdateNormalizedValue is
    // stored even if it is unchanged.
    mNotifyPending = true;
    if (keepRealValue)
    {
        SetValue(value);
        return;
    }
    // Example: an old range 0 to 10 with value 5 gives normalized 0.5; under a new range 0 to 100
    // this stores 50, while keepRealValue would keep 5 at normalized 0.05.
    mValue.Set(mTaper->NormalizedToReal(normalized));
    if (mAutomationDelegate != nullptr)
        mAutomationDelegate->PostCurrentValue(Identifier(), normalized);
    mNotifyPending = false;
}

template <typename T>
void AAX_CParameter<T>::SetDisplayDelegate(const AAX_IDisplayDelegateBase& display)
{
    const auto* typed = dynamic_cast<const AAX_IDisplayDelegate<T>*>(&display);
    if (typed == nullptr)
        return;
    mDisplay.reset(typed->Clone());
    if (mAutomationDelegate != nullptr)
        mAutomationDelegate->PostCurrentValue(Identifier(), mTaper->RealToNormalized(mValue.Get()));
}

// Only the float form is compiled.
template class AAX_CParameter<float>;
