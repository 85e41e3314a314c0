#pragma once

#include "aax/common/AAX_Errors.h"

class AAX_IParameter;

// The effect's parameter component, as the library's packet dispatcher
// reaches it.
class AAX_IEffectParameters
{
public:
    // The parameter with that identifier, or null and a failure when there is none.
    virtual AAX_ResultCode GetParameter(const char* identifier, AAX_IParameter** parameter) = 0;

protected:
    ~AAX_IEffectParameters() = default;
};
