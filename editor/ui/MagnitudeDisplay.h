#pragma once

#include "processor/SpectrumAnalyser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace grelvane::ui
{
// The output spectrum, drawn straight over the window's picture: the
// analyser's magnitudes from 20 Hz to 20 kHz (or the Nyquist frequency) on a
// logarithmic axis, -100 dB at the bottom and 0 dB at the top. A quiet signal
// leaves it empty.
class MagnitudeDisplay : public juce::Component
{
public:
    // The analyser must outlive the display; the sample rate places the bins.
    MagnitudeDisplay(SpectrumAnalyser& analyserToShow, double sampleRateOfAnalyser);
    ~MagnitudeDisplay() override = default;

    void paint(juce::Graphics&) override;

    SpectrumAnalyser* analyser;
    double sampleRate;
    juce::Colour colour{0xff35d07f};
};
} // namespace grelvane::ui
