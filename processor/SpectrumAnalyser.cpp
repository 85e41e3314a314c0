#include "processor/SpectrumAnalyser.h"

#include <algorithm>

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
