#pragma once

#include <cstddef>

namespace grelvane::test
{
// Counts heap allocations (operator new and the malloc family) made by the
// calling thread while an instance is alive. Sanitizer builds replace the
// allocator themselves, so counting is unavailable there: check
// isAvailable() and skip.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;

    std::size_t count() const;

    static bool isAvailable();

private:
    std::size_t countAtStart;
    bool wasCounting;
};
} // namespace grelvane::test
