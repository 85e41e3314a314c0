#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

// g++ announces a sanitizer with a macro, clang through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define GRELVANE_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GRELVANE_SANITIZED_BUILD 1
#endif

#if defined(GRELVANE_SANITIZED_BUILD)
#define GRELVANE_COUNT_ALLOCATIONS 0
#else
#define GRELVANE_COUNT_ALLOCATIONS 1
#endif

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

#if GRELVANE_COUNT_ALLOCATIONS
inline void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
#endif
} // namespace

namespace grelvane::test
{
ScopedAllocationCounter::ScopedAllocationCounter()
    : countAtStart(allocations)
    , wasCounting(counting)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = wasCounting;
}

std::size_t ScopedAllocationCounter::count() const
{
    return allocations - countAtStart;
}

bool ScopedAllocationCounter::isAvailable()
{
    return GRELVANE_COUNT_ALLOCATIONS != 0;
}
} // namespace grelvane::test

#if GRELVANE_COUNT_ALLOCATIONS
// glibc lets a program interpose the malloc family; the framework's heap
// blocks use malloc directly, so operator new alone would miss them.
extern "C"
{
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
