/*
 * Draws the analyser's current scope magnitudes as a filled and stroked line. Each bin between 20
 * Hz and the lower of 20 kHz and half the sample rate is placed by the log of its frequency, and
 * its level is mapped from -100..0 dB to bottom..top. The frame stays blank when no bin falls on
 * the axis or the loudest one is at or below the quiet level.
 */
#include "editor/ui/MagnitudeDisplay.h"

#include <algorithm>
#include <cmath>

namespace grelvane::ui
{
namespace
{
constexpr double lowestFrequency = 20.0;
constexpr double highestFrequency = 20000.0;
// Nothing is drawn unless a bin on the axis rises above this.
constexpr float quietLevel = -94.0f;
} // namespace

MagnitudeDisplay::MagnitudeDisplay(SpectrumAnalyser& analyserToShow, double sampleRateOfAnalyser)
    : analyser(&analyserToShow)
    , sampleRate(sampleRateOfAnalyser)
{
}

void MagnitudeDisplay::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // At 44.1 kHz the top is 20 kHz; at 32 kHz it drops to the Nyquist frequency, 16 kHz.
    const double top = std::min(sampleRate * 0.5, highestFrequency);
    const double axisLength = std::log(top / lowestFrequency);

    juce::Path spectrum;
    bool started = false;
    float peak = -100.0f;

    for (int i = 1; i < SpectrumAnalyser::scopeSize; ++i)
    {
        // Bin i lies at i times the sample rate over the FFT size; bin 0 is never drawn.
        const double f = i * sampleRate / SpectrumAnalyser::fftSize;
        if (f < lowestFrequency)
            continue;
        if (f > top)
            break;

        const float level = analyser->scopeData[static_cast<std::size_t>(i)];
        const float x =
            static_cast<float>(std::clamp(std::log(f / lowestFrequency) / axisLength, 0.0, 1.0)) * w;
        // Levels at or below -100 dB sit on the bottom edge and 0 dB or more on the top; -50 dB
        // lands halfway.
        const float y = h - std::clamp((level + 100.0f) / 100.0f, 0.0f, 1.0f) * h;

        if (started)
            spectrum.lineTo(x, y);
        else
            spectrum.startNewSubPath(x, y);
        started = true;
        peak = std::max(peak, level);
    }

    if (!started || peak <= quietLevel)
        return;

    // The fill copies the line and closes it down to the bottom-right and bottom-left corners.
    auto area = spectrum;
    area.lineTo(w, h);
    area.lineTo(0.0f, h);
    area.closeSubPath();
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(56)));
    g.fillPath(area);

    g.setColour(colour.darker(0.4f).withAlpha(static_cast<juce::uint8>(242)));
    g.strokePath(spectrum, juce::PathStrokeType(1.6f));
}
} // namespace grelvane::ui
