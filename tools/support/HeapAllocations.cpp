/*
 * Replaces glibc's malloc, calloc, realloc and aligned allocators with versions that bump a
 * thread-local counter and then forward to the __libc_ entry points. A thread counts only while it
 * has switched counting on through countOnThisThread. allocationsOnThisThread returns that
 * thread's running total, which nothing here resets. Sanitized builds leave out the replacements,
 * and countingAvailable then reports false.
 */
#include "tools/support/HeapAllocations.h"

#include <cstdlib>

// g++ announces a sanitizer with a macro, clang through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define GRELVANE_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GRELVANE_SANITIZED_BUILD 1
#endif

namespace
{
// Both values are thread-local, so one thread's counting never adds to another thread's total.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

// Only the replacements call this; maybe_unused keeps sanitized builds, which drop them, free of
// warnings.
[[maybe_unused]] inline void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

namespace grelvane::heap
{
bool countingAvailable() noexcept
{
#if defined(GRELVANE_SANITIZED_BUILD)
    return false;
#else
    return true;
#endif
}

// Returning the old flag lets callers nest: save it when counting starts and pass it back when it
// ends.
bool countOnThisThread(bool on) noexcept
{
    const bool was = counting;
    counting = on;
    return was;
}

// The total covers every counted period since the thread began, so callers compare a before and an
// after reading.
std::size_t allocationsOnThisThread() noexcept
{
    return allocations;
}
} // namespace grelvane::heap

#if !defined(GRELVANE_SANITIZED_BUILD)
// glibc lets a program interpose the malloc family. operator new allocates
// through malloc, and the framework's heap blocks use malloc directly.
extern "C"
{
    // These are glibc's own allocator entry points; forwarding to them keeps the replacements from
    // calling themselves.
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);

    void* malloc(std::size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t n, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc(n, size);
    }

    // Each realloc counts as one allocation, whether it grows or shrinks the block.
    void* realloc(void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc(p, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* memalign(std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** out, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        void* p = __libc_memalign(alignment, size);
        if (p == nullptr)
            return 12; // ENOMEM
        *out = p;
        return 0;
    }
}
#endif
