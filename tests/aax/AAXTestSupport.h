#pragma once

#include "aax/acf/ACFEntryPoints.h"
#include "aax/testhost/FakeDescription.h"
#include "aax/testhost/FakeHost.h"
#include "aax/testhost/FakeServices.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include <string>
#include <vector>

// The position of a virtual operation in its object's table of functions, where
// a caller that knows only the positions (the host) finds it. Read from the
// compiler's representation of a pointer to a virtual member function.
template <typename Member>
size_t vtableSlot(Member member)
{
    struct Representation
    {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } raw;
    static_assert(sizeof(Member) == sizeof(Representation));
    std::memcpy(&raw, &member, sizeof raw);
#if defined(__arm__) || defined(__aarch64__)
    return raw.pointer / sizeof(void*);
#else
    return (raw.pointer - 1) / sizeof(void*);
#endif
}

// Starts the library on a host for the length of a scope, so that traces and
// assertion reports reach that host.
class StartedLibrary
{
public:
    explicit StartedLibrary(aaxtest::FakeHost& host) { AAX_StartUp(host.unknown()); }
    ~StartedLibrary() { AAX_StartUp(nullptr); }

    StartedLibrary(const StartedLibrary&) = delete;
    StartedLibrary& operator=(const StartedLibrary&) = delete;
};

// The texts traced to host so far, as "priority: text".
inline std::vector<std::string> tracedLines(const aaxtest::FakeHost& host)
{
    std::vector<std::string> lines;
    for (const std::string& call : host.callsTo("HostServices"))
    {
        const auto open = call.find(".2(");
        if (open == std::string::npos)
            continue;
        const std::string arguments = call.substr(open + 3, call.size() - open - 4);
        const auto comma = arguments.find(", ");
        lines.push_back(arguments.substr(0, comma) + ": " +
                        arguments.substr(comma + 3, arguments.size() - comma - 4));
    }
    return lines;
}

// The assertion reports that reached host so far, as logged.
inline std::vector<std::string> reportedAssertions(const aaxtest::FakeHost& host)
{
    std::vector<std::string> reports;
    for (const std::string& call : host.callsTo("HostServices"))
        if (call.find(".4(") != std::string::npos)
            reports.push_back(call.substr(call.find('(')));
    return reports;
}

// One wrapper operation: what it sends to the host, through which host
// interface version, and what it answers when the host lacks that version.
template <typename Wrapper>
struct Forwarding
{
    std::function<AAX_ResultCode(Wrapper&)> call;
    // As logged: "Kind#instance.operation(arguments)".
    std::string hostCall;
    ACFIdentifier version;
    AAX_ResultCode fallback;
};

// Whether a wrapper gives back the references it took when it goes.
enum class Releases
{
    everything,
    nothing
};

// Each operation reaches its host operation with its arguments and returns
// the host's answer unchanged; without its version it answers its fallback
// and calls nothing. Either way the wrapper's destruction leaves every host
// reference count where it was before the wrapper was made (or, for a wrapper
// that releases nothing, where it was before the destruction).
template <typename Wrapper>
void expectForwarding(const std::vector<Forwarding<Wrapper>>& rows,
                      const std::function<std::unique_ptr<Wrapper>(aaxtest::FakeHost&)>& make,
                      Releases releases = Releases::everything)
{
    const auto destroy = [releases](aaxtest::FakeHost& host, std::unique_ptr<Wrapper>& wrapper)
    {
        const std::vector<std::string> before =
            releases == Releases::everything ? std::vector<std::string>{} : host.heldObjects();
        wrapper.reset();
        EXPECT_EQ(host.heldObjects(), before);
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.hostCall);
        const std::string kind = row.hostCall.substr(0, row.hostCall.find('#'));
        const int operation = std::stoi(row.hostCall.substr(row.hostCall.find('.') + 1));
        {
            aaxtest::FakeHost host;
            host.answer(kind, operation, 7);
            auto wrapper = make(host);
            host.takeLog();
            EXPECT_EQ(row.call(*wrapper), 7);
            EXPECT_EQ(host.callsTo(kind), std::vector<std::string>{row.hostCall});
            destroy(host, wrapper);
        }
        {
            aaxtest::FakeHost host;
            host.lack(row.version);
            auto wrapper = make(host);
            host.takeLog();
            EXPECT_EQ(row.call(*wrapper), row.fallback);
            EXPECT_EQ(host.callsTo(kind), std::vector<std::string>{});
            destroy(host, wrapper);
        }
    }
}
