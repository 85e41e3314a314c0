/*
 * Tests AAX_CMutex and AAX_CMutexGuard: the mutex is owned by a thread, a second Enter by the
 * owner returns false, and Leave from another thread is ignored. A guard releases only if it took
 * the mutex, and the mutex keeps threads out of each other under contention. A helper parks a
 * second thread on Enter and records whether it got in before or after the release.
 */
#include "aax/common/AAX_CMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Runs enter on another thread and tells whether it got the mutex only after
// the owner let go: the owner waits a little, marks its release, then leaves.
bool otherThreadWaitsForRelease(AAX_CMutex& mutex, const std::function<void()>& leave)
{
    std::atomic<bool> released{false};
    std::atomic<bool> enteredAfterRelease{false};
    std::thread other(
        [&]
        {
            if (mutex.Enter())
            {
                enteredAfterRelease = released.load();
                mutex.Leave();
            }
        });
    // The pause lets the other thread reach Enter and block there. If the mutex were free, that
    // thread would enter at once and read released as false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    released = true;
    leave();
    other.join();
    return enteredAfterRelease;
}
} // namespace

TEST(AAXMutex, SecondEnterOnTheOwningThreadDoesNotAcquire)
{
    AAX_CMutex mutex;
    EXPECT_TRUE(mutex.Enter());
    // A repeated Enter by the owner does not nest, so no extra Leave is owed for it.
    EXPECT_FALSE(mutex.Enter());
    // One Leave frees it for everyone.
    EXPECT_TRUE(otherThreadWaitsForRelease(mutex, [&] { mutex.Leave(); }));
    EXPECT_TRUE(mutex.Enter());
    mutex.Leave();
}

TEST(AAXMutex, LeaveFromAnotherThreadDoesNothing)
{
    AAX_CMutex mutex;
    ASSERT_TRUE(mutex.Enter());
    // If this foreign Leave had freed the mutex, the helper's thread would enter before the
    // release mark and the check below would fail.
    std::thread([&] { mutex.Leave(); }).join();
    EXPECT_TRUE(otherThreadWaitsForRelease(mutex, [&] { mutex.Leave(); }));
}

TEST(AAXMutex, OnlyTheOutermostGuardReleases)
{
    AAX_CMutex mutex;
    auto outer = std::make_unique<AAX_CMutexGuard>(&mutex);
    {
        AAX_CMutexGuard inner(&mutex);
    }
    EXPECT_FALSE(mutex.Enter()) << "still held by this thread after the inner guard";
    EXPECT_TRUE(otherThreadWaitsForRelease(mutex, [&] { outer.reset(); }));

    AAX_CMutexGuard none(nullptr);
}

TEST(AAXMutex, ExcludesOtherThreads)
{
    AAX_CMutex mutex;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    AAX_CMutexGuard guard(&mutex);
                    ++counter;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    // Four threads each make 10000 guarded increments, giving 40000. Any lost update from
    // overlapping entries would show as a smaller count.
    EXPECT_EQ(counter, 40000);
}
