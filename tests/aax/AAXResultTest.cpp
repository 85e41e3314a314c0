/*
 * Tests the AAX result and tracing helpers against a fake host. It covers the names
 * AAX_ResultToString gives each code, the messages of the two exception types, and when
 * AAX_CheckedResult throws and what it keeps. It also covers how AAX_Trace and AAX_ReportAssertion
 * reach the host. Calls reach the host only while a StartedLibrary is alive, and takeLog is called
 * first so the log holds only the calls under test.
 */
#include "AAXTestSupport.h"

#include "aax/common/AAX_CheckedResult.h"
#include "aax/common/AAX_Exception.h"
#include "aax/common/AAX_Trace.h"

#include <gtest/gtest.h>

#include <climits>

TEST(AAXResult, NamesCodesAndRanges)
{
    // Known codes map to their names, but gaps such as -20029 and -20047 stay unnamed. Codes from
    // -21000 through -20600 inclusive read as plug-in defined, and -21001 and -20599, just outside
    // that range, are unknown.
    const std::pair<AAX_ResultCode, const char*> cases[] = {
        {0, "AAX_SUCCESS"},
        {-20001, "AAX_ERROR_INVALID_PARAMETER_ID"},
        {-20004, "AAX_ERROR_NULL_OBJECT"},
        {-20028, "AAX_RESULT_NEW_PACKET_POSTED"},
        {-20029, "<unknown error code>"},
        {-20030, "AAX_ERROR_PLUGIN_NULL_PARAMETER"},
        {-20046, "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW"},
        {-20047, "<unknown error code>"},
        {-20051, "<unknown error code>"},
        {-333, "<unknown error code>"},
        {1, "<unknown error code>"},
        {INT32_MIN, "<unknown error code>"},
        {-21000, "plug-in defined error"},
        {-20800, "plug-in defined error"},
        {-20600, "plug-in defined error"},
        {-21001, "<unknown error code>"},
        {-20599, "<unknown error code>"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(AAX_ResultToString(code).Text(), name) << code;
}

TEST(AAXResult, ExceptionMessages)
{
    const AAX::Exception::ResultError nullObject(-20004);
    EXPECT_EQ(nullObject.Result(), -20004);
    EXPECT_EQ(nullObject.What(), "AAX_ERROR_NULL_OBJECT (-20004)");
    EXPECT_EQ(AAX::Exception::ResultError(-20700).What(), "plug-in defined error (-20700)");

    // Any joins the message with func: and line: parts, and leaves out each part whose text is
    // empty.
    EXPECT_EQ(AAX::Exception::Any("broken", "", "12").What(), "broken line:12");
    EXPECT_EQ(AAX::Exception::Any("broken", "Load", "").What(), "broken func:Load");
    EXPECT_EQ(AAX::Exception::Any("broken", "Load", "12").What(), "broken func:Load line:12");

    // A copy keeps the message (as its description) and the result.
    const AAX::Exception::Any original("broken", "Load", "12");
    const AAX::Exception::Any copy(original);
    EXPECT_EQ(copy.What(), original.What());
    const AAX::Exception::ResultError copiedError(nullObject);
    EXPECT_EQ(copiedError.What(), nullObject.What());
    EXPECT_EQ(copiedError.Result(), -20004);
}

TEST(AAXResult, CheckedResultThrowsOnlyFailures)
{
    aaxtest::FakeHost host;
    StartedLibrary library(host);

    AAX_CheckedResult result;
    result = AAX_SUCCESS;
    EXPECT_EQ(result.Result(), 0);
    EXPECT_TRUE(tracedLines(host).empty());

    try
    {
        // Assigning a failure code throws a ResultError that carries the code, and sends one trace
        // line to the host.
        result = AAX_ERROR_NULL_OBJECT;
        FAIL() << "no exception";
    }
    catch (const AAX::Exception::ResultError& error)
    {
        EXPECT_EQ(error.Result(), -20004);
        EXPECT_EQ(error.What(), "AAX_ERROR_NULL_OBJECT (-20004)");
    }
    // The failed assignment leaves Result at the last successful value, 0, while LastError keeps
    // -20004.
    EXPECT_EQ(result.Result(), 0);
    EXPECT_EQ(result.LastError(), -20004);
    EXPECT_EQ(
        tracedLines(host),
        std::vector<std::string>{"67108864: AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)"});

    // Construction is checked as well: a plug-in defined failure such as -20700 throws, and
    // success does not.
    EXPECT_THROW(AAX_CheckedResult{-20700}, AAX::Exception::ResultError);
    EXPECT_NO_THROW(AAX_CheckedResult{0});
}

TEST(AAXTrace, WithoutHostServicesNothingIsSent)
{
    aaxtest::FakeHost host;
    // Before any library is started, Trace returns 0 and the assertion report is dropped.
    EXPECT_EQ(AAX_Trace(AAX_TRACE_PRIORITY_ERROR, "lost %d", 1), 0);
    AAX_ReportAssertion("file", 1, "false");
    {
        StartedLibrary library(host);
    }
    // Clearing the log here means the empty check below covers only the calls made after the
    // library has ended.
    host.takeLog();
    EXPECT_EQ(AAX_Trace(AAX_TRACE_PRIORITY_ERROR, "lost %d", 2), 0);
    AAX_ReportAssertion("file", 2, "false");
    EXPECT_TRUE(host.log().empty());
}

TEST(AAXTrace, SendsFormattedLinesCutAt511Characters)
{
    aaxtest::FakeHost host;
    StartedLibrary library(host);
    host.takeLog();

    EXPECT_EQ(AAX_Trace(AAX_TRACE_PRIORITY_WARNING, "value %d of %s", 3, "four"), 0);
    const std::string longText(600, 'x');
    EXPECT_EQ(AAX_Trace(AAX_TRACE_PRIORITY_NOTICE, "%s", longText.c_str()), 0);
    // Each line is prefixed by the numeric priority the host received, here the warning and then
    // the notice value. The 600-character text arrives as 511 characters.
    EXPECT_EQ(tracedLines(host),
              (std::vector<std::string>{"134217728: value 3 of four", "67108864: " + std::string(511, 'x')}));

    // The host's answer comes back unchanged.
    host.answer("HostServices", 2, 17);
    EXPECT_EQ(AAX_Trace(AAX_TRACE_PRIORITY_ERROR, "answered"), 17);
}

TEST(AAXTrace, UnformattableLineIsNotSent)
{
    aaxtest::FakeHost host;
    StartedLibrary library(host);
    host.takeLog();

    // A wide character that has no multibyte form makes formatting fail.
    const wchar_t unpaired[] = {static_cast<wchar_t>(0xD800), 0};
    // When formatting fails, Trace returns -20051 and sends nothing.
    EXPECT_EQ(AAX_Trace(AAX_TRACE_PRIORITY_ERROR, "%ls", unpaired), -20051);
    EXPECT_TRUE(host.log().empty());
}

TEST(AAXTrace, AssertionReportsNeedTheThirdVersion)
{
    {
        aaxtest::FakeHost host;
        StartedLibrary library(host);
        host.takeLog();
        AAX_ReportAssertion("c:\\source\\file", 847, "0 < numSteps");
        // The report arrives as a single HostServices call with the file, line and condition text
        // passed unchanged.
        EXPECT_EQ(host.log(), std::vector<std::string>{
                                  "HostServices#3.4(\"c:\\source\\file\", 847, \"0 < numSteps\", 1)"});
    }
    {
        aaxtest::FakeHost host;
        host.lack(IID_AAX_IACFHostServices_V3);
        StartedLibrary library(host);
        host.takeLog();
        AAX_ReportAssertion("file", 1, "false");
        // Without the third version the assertion report is dropped silently.
        EXPECT_TRUE(host.log().empty());
        // Trace needs only the first version.
        EXPECT_EQ(AAX_Trace(AAX_TRACE_PRIORITY_ERROR, "still traced"), 0);
        EXPECT_EQ(tracedLines(host), std::vector<std::string>{"268435456: still traced"});
    }
    {
        aaxtest::FakeHost host;
        host.lack(IID_AAX_IACFHostServices_V1);
        StartedLibrary library(host);
        // Without the first version there is nothing to trace through, and Trace returns -20004,
        // the null-object code.
        EXPECT_EQ(AAX_Trace(AAX_TRACE_PRIORITY_ERROR, "no trace service"), -20004);
    }
}
