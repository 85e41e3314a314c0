/*
 * A result holder that throws. The constructor and each assignment store the code and check it
 * against the accepted set, which holds only AAX_SUCCESS. Any other code throws ResultError at
 * once.
 */
#include "aax/common/AAX_CheckedResult.h"

#include "aax/common/AAX_Exception.h"
#include "aax/common/AAX_Trace.h"

AAX_CheckedResult::AAX_CheckedResult(AAX_ResultCode result)
    : mCurrent(result)
{
    mAcceptedResults.clear();
    mAcceptedResults.insert(AAX_SUCCESS);
    Check();
}

AAX_CheckedResult& AAX_CheckedResult::operator=(AAX_ResultCode result)
{
    mCurrent = result;
    Check();
    return *this;
}

void AAX_CheckedResult::Check()
{
    if (mAcceptedResults.count(mCurrent) != 0)
        return;

    const AAX::Exception::ResultError error(mCurrent);
    // Once the exception has left, the holder no longer reports the failure.
    mLastError = mCurrent;
    mCurrent = AAX_SUCCESS;
    AAX_Trace(AAX_TRACE_PRIORITY_NOTICE, "AAX_CheckedResult - throwing %s", error.What().c_str());
    throw error;
}
