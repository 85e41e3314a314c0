/*
 * Formats a value as a fixed-point number with Precision decimals, optionally cut to a maximum
 * length, and parses text back to a value. Both formatting calls start from ValueToString, so they
 * always agree up to the cut. Parsing reports failure and zeroes the value instead of leaving it
 * unchanged.
 */
#include "aax/parameters/AAX_CNumberDisplayDelegate.h"

template <typename T, int32_t Precision, int32_t Reserved>
AAX_CNumberDisplayDelegate<T, Precision, Reserved>*
AAX_CNumberDisplayDelegate<T, Precision, Reserved>::Clone() const
{
    return new AAX_CNumberDisplayDelegate(*this);
}

template <typename T, int32_t Precision, int32_t Reserved>
bool AAX_CNumberDisplayDelegate<T, Precision, Reserved>::ValueToStringOfLength(T value, int32_t maxLength,
                                                                               AAX_CString& text) const
{
    ValueToString(value, text);
    // Zero or a negative maxLength becomes a limit of 0, which empties the text.
    const uint32_t limit = maxLength > 0 ? static_cast<uint32_t>(maxLength) : 0;
    if (text.TextLength() > limit)
        text.RemoveRange(limit, text.TextLength() - limit);
    // Example: 12.345 with maxLength 3 is first cut to "12." and then to "12", so no bare point is
    // left at the end.
    if (limit > 0 && text.TextLength() == limit && text.Text()[limit - 1] == '.')
        text.RemoveRange(limit - 1, 1);
    return true;
}

template <typename T, int32_t Precision, int32_t Reserved>
bool AAX_CNumberDisplayDelegate<T, Precision, Reserved>::ValueToString(T value, AAX_CString& text) const
{
    // Emptying first makes text hold only this value, whatever it held before.
    text.MakeEmpty();
    text.AppendFixed(static_cast<double>(value), Precision);
    return true;
}

template <typename T, int32_t Precision, int32_t Reserved>
bool AAX_CNumberDisplayDelegate<T, Precision, Reserved>::StringToValue(const AAX_CString& text,
                                                                       T& value) const
{
    double parsed = 0.0;
    if (!text.ParseDouble(&parsed))
    {
        // On failure the caller still gets a defined value, 0, along with false.
        value = 0;
        return false;
    }
    value = static_cast<T>(parsed);
    return true;
}

// Only the float form with three decimals is compiled.
template class AAX_CNumberDisplayDelegate<float, 3, 0>;
