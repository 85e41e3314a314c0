#pragma once

#include <cstdint>

// A lock over one operating-system mutex that knows its owner: a second Enter
// on the owning thread returns false instead of acquiring again, and Leave
// from any other thread does nothing. Nest it only through AAX_CMutexGuard.
class AAX_CMutex
{
public:
    AAX_CMutex();
    ~AAX_CMutex();

    AAX_CMutex(const AAX_CMutex&) = delete;
    AAX_CMutex& operator=(const AAX_CMutex&) = delete;

    // True when this call acquired the mutex; false at once when the calling
    // thread already holds it or no mutex could be made.
    bool Enter();
    void Leave();

private:
    struct Record;
    Record* mPrivateData = nullptr;
};

// Enters on construction and leaves on destruction when it was the one that
// acquired, so inner guards on the owning thread leave the mutex held.
class AAX_CMutexGuard
{
public:
    explicit AAX_CMutexGuard(AAX_CMutex* mutex);
    ~AAX_CMutexGuard();

    AAX_CMutexGuard(const AAX_CMutexGuard&) = delete;
    AAX_CMutexGuard& operator=(const AAX_CMutexGuard&) = delete;

private:
    AAX_CMutex* mMutex;
    bool mAcquired;
};
