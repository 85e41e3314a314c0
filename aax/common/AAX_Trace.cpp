/*
 * Formats trace lines and sends them, along with failed-condition reports, to the host services
 * object held in AAX_GlobalHostServices. When that pointer is null, both calls do nothing, and
 * tracing still reports success.
 */
#include "aax/common/AAX_Trace.h"

#include "aax/acf/ACFModule.h"
#include "aax/host/AAX_VHostServices.h"

#include <cstdarg>
#include <cstdio>

namespace
{
// Returned when the line cannot be formatted; it has no name of its own.
constexpr AAX_ResultCode traceFormatFailed = -20051;
} // namespace

AAX_ResultCode AAX_Trace(int32_t priority, const char* format, ...)
{
    AAX_VHostServices* services = AAX_GlobalHostServices;
    if (services == nullptr)
        return AAX_SUCCESS;

    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // A negative count means the format itself failed. A positive count above 511 only means the
    // text was cut.
    const int written = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (written < 0)
        return traceFormatFailed;

    return services->Trace(priority, text);
}

void AAX_ReportAssertion(const char* sourcePath, int32_t line, const char* condition)
{
    if (AAX_VHostServices* services = AAX_GlobalHostServices)
        services->HandleAssertionFailure(sourcePath, line, condition, 1);
}
