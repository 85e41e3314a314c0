#pragma once

#include "aax/parameters/AAX_IParameterValue.h"

#include <atomic>
#include <cstddef>

// The value of a parameter with its identifier (at most 31 characters; a
// longer one is reported and cut). The value may be read on another thread
// than the one that sets it (packets are made from it), hence atomic. Only
// the float form exists.
template <typename T>
class AAX_CParameterValue : public AAX_IParameterValue
{
public:
    static constexpr size_t identifierSize = 32;

    AAX_CParameterValue(const char* identifier, T value);
    AAX_CParameterValue(const AAX_CParameterValue& other);
    AAX_CParameterValue& operator=(const AAX_CParameterValue&) = delete;
    ~AAX_CParameterValue() override;

    AAX_IParameterValue* Clone() const override;
    const char* Identifier() const override { return mIdentifier; }
    bool GetValueAsBool(bool& value) const override;
    bool GetValueAsInt32(int32_t& value) const override;
    bool GetValueAsFloat(float& value) const override;
    bool GetValueAsDouble(double& value) const override;
    bool GetValueAsString(AAX_IString* value) const override;

    T Get() const { return mValue.load(std::memory_order_relaxed); }
    void Set(T value) { mValue.store(value, std::memory_order_relaxed); }

private:
    char mIdentifier[identifierSize];
    std::atomic<T> mValue;
};
