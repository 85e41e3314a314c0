#pragma once

#include <array>
#include <atomic>

// Levels of the last block, written by the audio thread and read by the editor.
struct LevelMeters
{
    std::array<std::atomic<float>, 2> inputRms{};
    std::array<std::atomic<float>, 2> outputRms{};
    std::atomic<float> peakHold{0.0f};
    std::atomic<bool> clipFlag{false};
};
