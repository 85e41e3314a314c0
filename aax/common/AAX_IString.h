#pragma once

#include <cstdint>

// Text as it crosses the host interface. The host calls these operations by
// position, so their order never changes.
class AAX_IString
{
public:
    virtual ~AAX_IString() = default;

    // Bytes before the terminating zero.
    virtual uint32_t TextLength() const = 0;
    virtual uint32_t TextLengthLimit() const = 0;
    // Valid until the string is next changed or destroyed.
    virtual const char* Text() const = 0;
    virtual void SetText(const char* text) = 0;
    virtual AAX_IString& operator=(const char* text) = 0;
    virtual AAX_IString& operator=(const AAX_IString& other) = 0;

protected:
    AAX_IString() = default;
    AAX_IString(const AAX_IString&) = default;
};
