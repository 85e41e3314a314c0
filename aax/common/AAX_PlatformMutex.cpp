/*
 * The platform mutex is built on POSIX threads: each handle is a heap-allocated pthread_mutex_t
 * with default attributes. The thread identifier is the Linux thread id, which is never 0.
 */
#include "aax/common/AAX_PlatformMutex.h"

#include <new>
#include <pthread.h>
#include <unistd.h>

AAX_PlatformMutexHandle AAX_PlatformMutexCreate()
{
    // The nothrow form turns a failed allocation into a null handle, which is the failure
    // AAX_CMutex checks for.
    auto* mutex = new (std::nothrow) pthread_mutex_t;
    if (mutex == nullptr)
        return nullptr;
    if (pthread_mutex_init(mutex, nullptr) != 0)
    {
        delete mutex;
        return nullptr;
    }
    return mutex;
}

void AAX_PlatformMutexWait(AAX_PlatformMutexHandle mutex)
{
    pthread_mutex_lock(static_cast<pthread_mutex_t*>(mutex));
}

void AAX_PlatformMutexRelease(AAX_PlatformMutexHandle mutex)
{
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex));
}

void AAX_PlatformMutexClose(AAX_PlatformMutexHandle mutex)
{
    auto* pthreadMutex = static_cast<pthread_mutex_t*>(mutex);
    pthread_mutex_destroy(pthreadMutex);
    delete pthreadMutex;
}

uint32_t AAX_PlatformCurrentThreadID()
{
    return static_cast<uint32_t>(gettid());
}
