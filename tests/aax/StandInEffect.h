#pragma once

#include "aax/effect/AAX_IEffectParameters.h"
#include "aax/parameters/AAX_CLinearTaperDelegate.h"
#include "aax/parameters/AAX_CNumberDisplayDelegate.h"
#include "aax/parameters/AAX_CParameter.h"
#include "aax/parameters/AAX_CParameterManager.h"

#include <optional>

// An effect's parameter component reduced to what the packet dispatcher asks
// of it: its parameters by identifier.
class StandInEffect final : public AAX_IEffectParameters
{
public:
    AAX_CParameterManager parameters;

    AAX_ResultCode GetParameter(const char* identifier, AAX_IParameter** parameter) override
    {
        *parameter = parameters.GetParameterByID(identifier);
        return *parameter != nullptr ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
    }
};

// A float parameter on 0..1 whose value can also be given, or only be
// given, as another type.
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
    bool hasFloat = true;

    bool GetValueAsBool(bool& value) const override { return give(flag, value); }
    bool GetValueAsInt32(int32_t& value) const override { return give(integer, value); }
    bool GetValueAsDouble(double& value) const override { return give(number, value); }
    bool GetValueAsFloat(float& value) const override
    {
        return hasFloat && AAX_CParameter<float>::GetValueAsFloat(value);
    }

private:
    template <typename T>
    static bool give(const std::optional<T>& held, T& value)
    {
        if (!held)
            return false;
        value = *held;
        return true;
    }
};
