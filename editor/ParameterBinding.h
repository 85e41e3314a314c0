#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace grelvane::ui
{
// Keeps a slider and a parameter in step as the framework's slider attachment
// does (the parameter's range, skew and default on double click; drags as
// change gestures), except that it never listens to the parameter: the
// framework's attachments post a message from whichever thread changes the
// parameter, and on the audio thread (host automation) that locks and
// allocates. The owner calls update() on the message thread instead, on every
// refresh, and the slider follows the parameter there.
class SliderBinding final : private juce::Slider::Listener
{
public:
    SliderBinding(juce::RangedAudioParameter& parameter, juce::Slider& slider);
    ~SliderBinding() override;

    // Message thread: moves the slider to the parameter's value if that has
    // changed since the slider last showed it.
    void update();

private:
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;

    juce::RangedAudioParameter& parameter;
    juce::Slider& slider;
    float shownValue = -1.0f; // normalised
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE(SliderBinding)
};

// The same for a choice parameter and a combo box of one item per choice: a
// pick is one complete change gesture.
class ComboBoxBinding final : private juce::ComboBox::Listener
{
public:
    ComboBoxBinding(juce::RangedAudioParameter& parameter, juce::ComboBox& box);
    ~ComboBoxBinding() override;

    void update();

private:
    void comboBoxChanged(juce::ComboBox*) override;

    juce::RangedAudioParameter& parameter;
    juce::ComboBox& box;
    float shownValue = -1.0f; // normalised
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE(ComboBoxBinding)
};
} // namespace grelvane::ui
