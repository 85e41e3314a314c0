#pragma once

#include "tools/host/HostileSession.h"
#include "tools/support/HeapAllocations.h"

#include <cstddef>

namespace grelvane::host
{
// Counts the heap allocations that the thread calling the plug-in makes
// between enter() and leave(): the host and the plug-in share one process and
// one allocator, which a program using this interposes (it links
// grelvane_heap_allocations).
class AllocationCount final : public AllocationCounter
{
public:
    static bool isAvailable() { return heap::countingAvailable(); }

    void enter() noexcept override
    {
        startedAt = heap::allocationsOnThisThread();
        wasCounting = heap::countOnThisThread(true);
    }

    void leave() noexcept override
    {
        heap::countOnThisThread(wasCounting);
        total += heap::allocationsOnThisThread() - startedAt;
    }

    std::size_t count() const noexcept override { return total; }

private:
    std::size_t startedAt = 0;
    std::size_t total = 0;
    bool wasCounting = false;
};
} // namespace grelvane::host
