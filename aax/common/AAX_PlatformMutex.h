#pragma once

#include <cstdint>

// The operating system's mutex, as the AAX mutex needs it: an unnamed mutex
// that no thread holds at creation, blocking acquisition without time limit,
// release by the holder, and a 32-bit identifier of the calling thread that
// is never 0.
using AAX_PlatformMutexHandle = void*;

// Null when no mutex could be made.
AAX_PlatformMutexHandle AAX_PlatformMutexCreate();
void AAX_PlatformMutexWait(AAX_PlatformMutexHandle mutex);
void AAX_PlatformMutexRelease(AAX_PlatformMutexHandle mutex);
void AAX_PlatformMutexClose(AAX_PlatformMutexHandle mutex);
uint32_t AAX_PlatformCurrentThreadID();
