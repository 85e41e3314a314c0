#include "processor/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

SpectrumAnalyser::SpectrumAnalyser()
{
    scopeData.fill(-100.0f);
}

void SpectrumAnalyser::pushNextSampleIntoFifo(float sample) noexcept
{
    if (fifoIndex == fftSize)
    {
        // Acquire: the message thread's last reads of fftData come before our writes.
        if (!nextFFTBlockReady.load(std::memory_order_acquire))
        {
            fftData.fill(0.0f);
            std::copy(fifo.begin(), fifo.end(), fftData.begin());
            nextFFTBlockReady.store(true, std::memory_order_release);
        }
        fifoIndex = 0;
    }

    fifo[static_cast<std::size_t>(fifoIndex++)] = sample;
}

bool SpectrumAnalyser::updateMagnitudes() noexcept
{
    // Acquire: the audio thread's writes of fftData come before the flag.
    if (!nextFFTBlockReady.load(std::memory_order_acquire))
        return false;

    window.multiplyWithWindowingTable(fftData.data(), static_cast<std::size_t>(fftSize));
    fft.performFrequencyOnlyForwardTransform(fftData.data());

    for (std::size_t i = 0; i < scopeData.size(); ++i)
    {
        // The window sums to the transform size: a full-scale sine at a bin's
        // centre reads half of it, -6 dB.
        const float magnitude = fftData[i] * (1.0f / static_cast<float>(fftSize));
        const float level =
            magnitude <= 0.0f ? -100.0f : std::clamp(20.0f * std::log10(magnitude), -100.0f, 0.0f);

        auto& shown = scopeData[i];
        if (level > shown)
            shown = level;
        else
            shown += (level - shown) * 0.3f;
    }

    // Release: our reads of fftData come before the audio thread refills it.
    nextFFTBlockReady.store(false, std::memory_order_release);
    return true;
}
