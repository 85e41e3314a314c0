#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace grelvane
{
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

// True when the two values differ by at most FLT_MIN, or by at most FLT_EPSILON
// relative to the larger magnitude; values that are not finite must match
// exactly.
inline bool approximatelyEqual(float a, float b) noexcept
{
    if (!(std::isfinite(a) && std::isfinite(b)))
        return a == b;

    const float difference = std::abs(a - b);
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max(std::abs(a), std::abs(b));
}

// A setting written by any thread and read by the audio thread: the value and a
// count of its changes share one atomic word, so a reader never pairs a value
// with the count of another store and never misses a change that was undone.
// Floats compare approximately, choices exactly.
template <typename T>
class Counted
{
    static_assert(sizeof(T) == sizeof(std::uint32_t));

public:
    struct Snapshot
    {
        T value;
        std::uint32_t changes;
    };

    explicit Counted(T initial) noexcept
        : word(pack(initial, 0))
    {
    }

    // Stores the value unless it equals the stored one; returns whether it stored.
    bool setIfChanged(T value) noexcept
    {
        auto current = word.load(std::memory_order_relaxed);
        do
        {
            if (isSame(unpack(current).value, value))
                return false;
        } while (!word.compare_exchange_weak(current, pack(value, unpack(current).changes + 1),
                                             std::memory_order_release, std::memory_order_relaxed));
        return true;
    }

    Snapshot load() const noexcept { return unpack(word.load(std::memory_order_acquire)); }
    T get() const noexcept { return load().value; }

private:
    static bool isSame(float a, float b) noexcept { return approximatelyEqual(a, b); }
    static bool isSame(int a, int b) noexcept { return a == b; }

    static std::uint64_t pack(T value, std::uint32_t changes) noexcept
    {
        return (static_cast<std::uint64_t>(changes) << 32) | std::bit_cast<std::uint32_t>(value);
    }

    static Snapshot unpack(std::uint64_t w) noexcept
    {
        return {std::bit_cast<T>(static_cast<std::uint32_t>(w)), static_cast<std::uint32_t>(w >> 32)};
    }

    std::atomic<std::uint64_t> word;
};

using CountedValue = Counted<float>;
using CountedChoice = Counted<int>;

// A module's band edges, stored together so a reader never sees the low edge of
// one change with the high edge of another.
class SharedBand
{
public:
    SharedBand(float lowHz, float highHz) noexcept
        : word(pack(lowHz, highHz))
    {
    }

    void store(float lowHz, float highHz) noexcept
    {
        word.store(pack(lowHz, highHz), std::memory_order_release);
    }

    std::pair<float, float> load() const noexcept { return unpack(word.load(std::memory_order_acquire)); }

    // The raw word, for telling whether anything changed.
    std::uint64_t loadWord() const noexcept { return word.load(std::memory_order_acquire); }
    static std::pair<float, float> unpack(std::uint64_t w) noexcept
    {
        return {std::bit_cast<float>(static_cast<std::uint32_t>(w)),
                std::bit_cast<float>(static_cast<std::uint32_t>(w >> 32))};
    }

private:
    static std::uint64_t pack(float lowHz, float highHz) noexcept
    {
        return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(highHz)) << 32) |
               std::bit_cast<std::uint32_t>(lowHz);
    }

    std::atomic<std::uint64_t> word;
};
} // namespace grelvane
