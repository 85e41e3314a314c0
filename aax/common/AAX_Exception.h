#pragma once

#include "aax/common/AAX_Errors.h"

#include <string>

namespace AAX::Exception
{
// A failure carried through code that prefers to throw.
class Any
{
public:
    explicit Any(std::string description, std::string function = {}, std::string line = {});
    // A copy takes the original's message as its description.
    Any(const Any& other);
    Any& operator=(const Any& other);
    virtual ~Any();

    // The description, then " func:" and the function, then " line:" and the
    // line, each only when present.
    const std::string& What() const { return mMessage; }

private:
    std::string mDescription;
    std::string mFunction;
    std::string mLine;
    std::string mMessage;
};

// A failing result code, described by its name and value.
class ResultError : public Any
{
public:
    explicit ResultError(AAX_ResultCode result);
    ResultError(const ResultError& other) = default;
    ResultError& operator=(const ResultError& other) = default;
    ~ResultError() override;

    AAX_ResultCode Result() const { return mResult; }

private:
    AAX_ResultCode mResult;
};
} // namespace AAX::Exception
