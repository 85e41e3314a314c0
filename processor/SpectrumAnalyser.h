#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// The output spectrum's capture block. The audio thread fills the FIFO and
// hands a full one over in fftData; the message thread transforms it into
// scopeData.
//
// Hand-over: the audio thread writes fftData only while nextFFTBlockReady is
// false and then sets it (release); the message thread reads fftData only after
// seeing the flag set (acquire) and clears it (release) when done with it.
// fifo and fifoIndex belong to the audio thread, scopeData to the message thread.
struct SpectrumAnalyser
{
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int scopeSize = 1024;

    SpectrumAnalyser();

    // Audio thread. A FIFO that fills while the previous block is still pending
    // is dropped, so the pending block keeps the older samples.
    void pushNextSampleIntoFifo(float sample) noexcept;

    // Message thread. Transforms a handed-over block into scopeData (dB,
    // -100..0): a level rises at once and falls by 30 % of the gap per block.
    // Returns false, changing nothing, when no block is ready. Works in place.
    bool updateMagnitudes() noexcept;

    juce::dsp::FFT fft{fftOrder};
    juce::dsp::WindowingFunction<float> window{static_cast<std::size_t>(fftSize),
                                               juce::dsp::WindowingFunction<float>::hann, true};
    std::array<float, fftSize> fifo{};
    std::array<float, 2 * fftSize> fftData{};
    std::array<float, scopeSize> scopeData{};
    int fifoIndex = 0;
    std::atomic<bool> nextFFTBlockReady{false};
};
