#pragma once

#include "aax/common/AAX_IString.h"

#include <string>

// The library's text string: bytes stored as given, cut at the first zero byte.
class AAX_CString : public AAX_IString
{
public:
    AAX_CString() = default;
    // A null text gives the empty string.
    AAX_CString(const char* text);
    AAX_CString(const AAX_CString& other) = default;
    ~AAX_CString() override = default;

    uint32_t TextLength() const override;
    uint32_t TextLengthLimit() const override;
    const char* Text() const override;
    void SetText(const char* text) override;
    AAX_CString& operator=(const char* text) override;
    AAX_CString& operator=(const AAX_IString& other) override;
    AAX_CString& operator=(const AAX_CString& other);

    void MakeEmpty();
    // Appends value in fixed notation with that many decimals, in the classic locale.
    void AppendFixed(double value, int32_t decimals);
    // Removes up to count bytes from position; throws std::out_of_range past the end.
    void RemoveRange(uint32_t position, uint32_t count);
    // Reads a number from the start of the text as an input stream does; 0 and
    // false when there is none.
    bool ParseDouble(double* value) const;

private:
    std::string mString;
};
