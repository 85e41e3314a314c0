/*
 * An abstract interface that takes a failed assertion's source location, condition text and flags,
 * and prioritised trace text; each call answers with a result code.
 */
#pragma once

#include "aax/common/AAX_Errors.h"

#include <cstdint>

// The host's trace and assertion services.
class AAX_IHostServices
{
public:
    virtual ~AAX_IHostServices() = default;

    virtual AAX_ResultCode HandleAssertionFailure(const char* sourcePath, int32_t line, const char* condition,
                                                  int32_t flags) = 0;
    virtual AAX_ResultCode Trace(int32_t priority, const char* message) = 0;
    virtual AAX_ResultCode Operation3() = 0;
};
