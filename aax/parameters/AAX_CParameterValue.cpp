/*
 * Holds one parameter value with a copy of its identifier in a fixed 32-byte buffer. Copying and
 * Clone copy both, so a clone is independent of the parameter it came from. Only GetValueAsFloat
 * answers; every other getter returns false and leaves its output untouched. The template is
 * instantiated for float only.
 */
#include "aax/parameters/AAX_CParameterValue.h"

#include "aax/common/AAX_Trace.h"

#include <cstring>

namespace
{
template <size_t size>
void copyIdentifier(char (&destination)[size], const char* identifier)
{
    // strlen requires a non-null identifier.
    const size_t length = std::strlen(identifier);
    if (length >= size)
        AAX_ReportAssertion("c:\\sdks\\aax\\interfaces\\aax_cparameter", 204,
                            "len < eParameterDefaultMaxIdentifierSize");
    // Keeps at most size - 1 characters: a 40-character identifier with size 32 keeps 31 and puts
    // the terminator at position 31.
    const size_t kept = length < size ? length : size - 1;
    std::memcpy(destination, identifier, kept);
    destination[kept] = '\0';
}
} // namespace

template <typename T>
AAX_CParameterValue<T>::AAX_CParameterValue(const char* identifier, T value)
    : mValue(value)
{
    copyIdentifier(mIdentifier, identifier);
}

template <typename T>
AAX_CParameterValue<T>::AAX_CParameterValue(const AAX_CParameterValue& other)
    : AAX_IParameterValue()
    , mValue(other.Get())
{
    copyIdentifier(mIdentifier, other.mIdentifier);
}

template <typename T>
AAX_CParameterValue<T>::~AAX_CParameterValue() = default;

template <typename T>
AAX_IParameterValue* AAX_CParameterValue<T>::Clone() const
{
    return new AAX_CParameterValue(*this);
}

template <typename T>
bool AAX_CParameterValue<T>::GetValueAsBool(bool&) const
{
    return false;
}

template <typename T>
bool AAX_CParameterValue<T>::GetValueAsInt32(int32_t&) const
{
    return false;
}

template <typename T>
bool AAX_CParameterValue<T>::GetValueAsFloat(float& value) const
{
    value = Get();
    return true;
}

template <typename T>
bool AAX_CParameterValue<T>::GetValueAsDouble(double&) const
{
    return false;
}

template <typename T>
bool AAX_CParameterValue<T>::GetValueAsString(AAX_IString*) const
{
    return false;
}

// Only float is instantiated here, so other types have no definitions to link against.
template class AAX_CParameterValue<float>;
