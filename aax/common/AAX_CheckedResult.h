#pragma once

#include "aax/common/AAX_Errors.h"

#include <set>

// Holds a result and throws AAX::Exception::ResultError as soon as it is
// given one that is not accepted (anything but AAX_SUCCESS).
class AAX_CheckedResult
{
public:
    explicit AAX_CheckedResult(AAX_ResultCode result = AAX_SUCCESS);
    AAX_CheckedResult& operator=(AAX_ResultCode result);

    AAX_ResultCode Result() const { return mCurrent; }
    // The last code that threw, 0 before any.
    AAX_ResultCode LastError() const { return mLastError; }

private:
    void Check();

    AAX_ResultCode mCurrent;
    AAX_ResultCode mLastError = AAX_SUCCESS;
    std::set<AAX_ResultCode> mAcceptedResults;
};
