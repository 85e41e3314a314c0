/*
 * Counts this thread's heap allocations since construction by subtracting a snapshot of the
 * running per-thread total. Construction turns counting on, and destruction restores whatever
 * countOnThisThread reported before.
 */
#include "support/AllocationCounter.h"

#include "tools/support/HeapAllocations.h"

namespace grelvane::test
{
ScopedAllocationCounter::ScopedAllocationCounter()
    : countAtStart(heap::allocationsOnThisThread())
    , wasCounting(heap::countOnThisThread(true))
{
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    heap::countOnThisThread(wasCounting);
}

std::size_t ScopedAllocationCounter::count() const
{
    return heap::allocationsOnThisThread() - countAtStart;
}

bool ScopedAllocationCounter::isAvailable()
{
    return heap::countingAvailable();
}
} // namespace grelvane::test
