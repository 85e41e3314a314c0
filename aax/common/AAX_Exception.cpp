/*
 * Any composes its full message once, when it is built, from the description and the optional
 * function and line. A copy keeps only that message, with the function and line left empty, so
 * What returns the same text after a throw by value. ResultError builds its description from the
 * code's name and number.
 */
#include "aax/common/AAX_Exception.h"

namespace AAX::Exception
{
namespace
{
std::string composeMessage(const std::string& description, const std::string& function,
                           const std::string& line)
{
    std::string message = description;
    if (!function.empty())
        message += " func:" + function;
    if (!line.empty())
        message += " line:" + line;
    return message;
}
} // namespace

Any::Any(std::string description, std::string function, std::string line)
    : mDescription(std::move(description))
    , mFunction(std::move(function))
    , mLine(std::move(line))
    , mMessage(composeMessage(mDescription, mFunction, mLine))
{
}

Any::Any(const Any& other)
    : Any(other.mMessage)
{
}

Any& Any::operator=(const Any& other)
{
    if (&other != this)
    {
        mDescription = other.mMessage;
        mFunction.clear();
        mLine.clear();
        mMessage = mDescription;
    }
    return *this;
}

Any::~Any() = default;

ResultError::ResultError(AAX_ResultCode result)
    : Any(std::string(AAX_ResultToString(result).Text()) + " (" + std::to_string(result) + ")")
    , mResult(result)
{
}

ResultError::~ResultError() = default;
} // namespace AAX::Exception
