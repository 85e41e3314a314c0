#pragma once

#include "tools/host/HostileSession.h"

#include <cstddef>

namespace grelvane::host
{
// Counts the heap allocations (operator new and the malloc family) that a
// thread makes between enter() and leave(): the host and the plug-in share
// one process and one allocator, which the host program interposes. Builds
// under a sanitizer bring their own allocator, so there is nothing to count.
class AllocationCount final : public AllocationCounter
{
public:
    static bool isAvailable();

    void enter() noexcept override;
    void leave() noexcept override;

    std::size_t count() const noexcept override;
};
} // namespace grelvane::host
