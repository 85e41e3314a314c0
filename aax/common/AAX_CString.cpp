/*
 * The string is kept in a std::string, so Text stays valid until the next change. Numbers are
 * formatted and parsed through streams set to the classic locale, so the decimal point is '.'
 * whatever the process locale.
 */
#include "aax/common/AAX_CString.h"

#include <locale>
#include <sstream>

AAX_CString::AAX_CString(const char* text)
{
    if (text != nullptr)
        mString = text;
}

uint32_t AAX_CString::TextLength() const
{
    return static_cast<uint32_t>(mString.size());
}

uint32_t AAX_CString::TextLengthLimit() const
{
    return 0xFFFFFFFEu;
}

const char* AAX_CString::Text() const
{
    return mString.c_str();
}

void AAX_CString::SetText(const char* text)
{
    mString.assign(text);
}

AAX_CString& AAX_CString::operator=(const char* text)
{
    SetText(text);
    return *this;
}

AAX_CString& AAX_CString::operator=(const AAX_IString& other)
{
    if (&other == this)
        return *this;
    if (const auto* own = dynamic_cast<const AAX_CString*>(&other))
        mString.assign(own->mString.c_str());
    else
        mString.assign(other.Text());
    return *this;
}

AAX_CString& AAX_CString::operator=(const AAX_CString& other)
{
    return *this = static_cast<const AAX_IString&>(other);
}

void AAX_CString::MakeEmpty()
{
    mString.clear();
}

void AAX_CString::AppendFixed(double value, int32_t decimals)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.setf(std::ios::fixed, std::ios::floatfield);
    // With decimals set to 2, 3.14159 appends "3.14" and 2.5 appends "2.50".
    stream.precision(decimals);
    stream << value;
    mString += stream.str();
}

void AAX_CString::RemoveRange(uint32_t position, uint32_t count)
{
    mString.erase(position, count);
}

bool AAX_CString::ParseDouble(double* value) const
{
    std::istringstream stream(mString);
    stream.imbue(std::locale::classic());
    double parsed = 0.0;
    stream >> parsed;
    // Leading spaces are skipped and trailing text is ignored: " 12.5dB" gives 12.5 and true,
    // while "dB" gives 0 and false.
    if (stream.fail())
    {
        *value = 0.0;
        return false;
    }
    *value = parsed;
    return true;
}
