/*
 * This lock knows its owner and keeps the platform mutex inside a heap Record. Enter stores the
 * calling thread's identifier after acquiring, so a repeat Enter on that thread returns false
 * instead of deadlocking. Leave releases only for the stored owner. If the Record or the mutex
 * cannot be made, the lock stays empty and Enter, Leave and the guard do nothing.
 */
#include "aax/common/AAX_CMutex.h"

#include "aax/common/AAX_PlatformMutex.h"

#include <atomic>
#include <new>

struct AAX_CMutex::Record
{
    // Written only by the holder; another thread finds its own identifier here
    // only while it is the holder, so relaxed accesses suffice.
    std::atomic<uint32_t> owner{0};
    AAX_PlatformMutexHandle handle = nullptr;
};

AAX_CMutex::AAX_CMutex()
{
    mPrivateData = new (std::nothrow) Record;
    if (mPrivateData == nullptr)
        return;
    mPrivateData->handle = AAX_PlatformMutexCreate();
    if (mPrivateData->handle == nullptr)
    {
        delete mPrivateData;
        mPrivateData = nullptr;
    }
}

AAX_CMutex::~AAX_CMutex()
{
    if (mPrivateData != nullptr)
    {
        AAX_PlatformMutexClose(mPrivateData->handle);
        delete mPrivateData;
        mPrivateData = nullptr;
    }
}

bool AAX_CMutex::Enter()
{
    if (mPrivateData == nullptr)
        return false;
    const uint32_t self = AAX_PlatformCurrentThreadID();
    // The platform never returns thread identifier 0, so the cleared owner value of 0 never
    // matches a caller.
    if (mPrivateData->owner.load(std::memory_order_relaxed) == self)
        return false;
    AAX_PlatformMutexWait(mPrivateData->handle);
    mPrivateData->owner.store(self, std::memory_order_relaxed);
    return true;
}

void AAX_CMutex::Leave()
{
    if (mPrivateData == nullptr)
        return;
    if (mPrivateData->owner.load(std::memory_order_relaxed) != AAX_PlatformCurrentThreadID())
        return;
    // The owner is cleared before the release, because clearing it afterwards could wipe the
    // identifier of a thread that has just acquired the mutex.
    mPrivateData->owner.store(0, std::memory_order_relaxed);
    AAX_PlatformMutexRelease(mPrivateData->handle);
}

AAX_CMutexGuard::AAX_CMutexGuard(AAX_CMutex* mutex)
    : mMutex(mutex)
    , mAcquired(mutex != nullptr && mutex->Enter())
{
}

AAX_CMutexGuard::~AAX_CMutexGuard()
{
    if (mAcquired)
        mMutex->Leave();
}
