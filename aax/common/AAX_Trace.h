#pragma once

#include "aax/common/AAX_Errors.h"

#include <cstdint>

// Priorities passed to the host with each trace line.
inline constexpr int32_t AAX_TRACE_PRIORITY_ERROR = 0x10000000;
inline constexpr int32_t AAX_TRACE_PRIORITY_WARNING = 0x08000000;
inline constexpr int32_t AAX_TRACE_PRIORITY_NOTICE = 0x04000000;

// Formats a line (at most 511 characters, longer output is cut) and sends it to
// the host's trace service. Without host services it does nothing and succeeds.
AAX_ResultCode AAX_Trace(int32_t priority, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Tells the host that an internal condition failed; the caller goes on.
void AAX_ReportAssertion(const char* sourcePath, int32_t line, const char* condition);
