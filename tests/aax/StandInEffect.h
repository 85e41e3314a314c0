#pragma once

#include "aax/effect/AAX_CEffectParameters.h"
#include "aax/parameters/AAX_CLinearTaperDelegate.h"
#include "aax/parameters/AAX_CNumberDisplayDelegate.h"
#include "aax/parameters/AAX_CParameter.h"
#include "aax/parameters/AAX_CParameterManager.h"

#include <optional>
#include <string>
#include <vector>

// An effect's parameter component whose parameters a test adds directly, as
// the packet dispatcher finds them by identifier. Never initialised, so it
// reaches no host.
class StandInEffect final : public AAX_CEffectParameters
{
public:
    AAX_CParameterManager& parameters = mParameterManager;
};

// A float parameter on 0..1 whose value can also be given, or only be
// given, as another type; values set as another type are recorded, not applied.
class TypedParameter final : public AAX_CParameter<float>
{
public:
    explicit TypedParameter(const char* identifier, float value = 0.0f)
        : AAX_CParameter<float>(identifier, AAX_CString(identifier), value,
                                AAX_CLinearTaperDelegate<float, 0>(0, 1),
                                AAX_CNumberDisplayDelegate<float, 3, 0>(), true)
    {
    }

    std::optional<bool> flag;
    std::optional<int32_t> integer;
    std::optional<double> number;
    std::optional<std::string> text;
    bool hasFloat = true;
    // "int32 5", "bool true", "double 0.25", "text abc", in order.
    std::vector<std::string> applied;

    bool GetValueAsBool(bool& value) const override { return give(flag, value); }
    bool GetValueAsInt32(int32_t& value) const override { return give(integer, value); }
    bool GetValueAsDouble(double& value) const override { return give(number, value); }
    bool GetValueAsFloat(float& value) const override
    {
        return hasFloat && AAX_CParameter<float>::GetValueAsFloat(value);
    }
    bool GetValueAsString(AAX_IString* value) const override
    {
        if (!text || value == nullptr)
            return false;
        *value = text->c_str();
        return true;
    }
    bool SetValueWithInt32(int32_t value) override { return apply("int32 " + std::to_string(value)); }
    bool SetValueWithBool(bool value) override { return apply(value ? "bool true" : "bool false"); }
    bool SetValueWithDouble(double value) override { return apply("double " + std::to_string(value)); }
    bool SetValueWithString(const AAX_IString& value) override
    {
        return apply(std::string("text ") + value.Text());
    }

private:
    bool apply(std::string what)
    {
        applied.push_back(std::move(what));
        return true;
    }

    template <typename T>
    static bool give(const std::optional<T>& held, T& value)
    {
        if (!held)
            return false;
        value = *held;
        return true;
    }
};
