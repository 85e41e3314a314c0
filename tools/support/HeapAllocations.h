#pragma once

// Counts the heap allocations (operator new and the malloc family) that a
// thread makes while it asks for counting. A program that links this
// interposes the C library's allocator, for itself and every library it
// loads. Builds under a sanitizer bring their own allocator, which is left
// alone: there is nothing to count there.

#include <cstddef>

namespace grelvane::heap
{
bool countingAvailable() noexcept;

// Starts or stops counting on the calling thread; returns whether it counted.
bool countOnThisThread(bool on) noexcept;

// The allocations the calling thread made while counting.
std::size_t allocationsOnThisThread() noexcept;
} // namespace grelvane::heap
