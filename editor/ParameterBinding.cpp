/*
 * Keeps sliders and combo boxes in step with parameters by polling. The owner's update() pushes
 * the parameter's normalised value into the widget when it differs from shownValue, and the
 * widget's listener callbacks push user changes back through setValueNotifyingHost.
 * ignoreCallbacks is held true while update() sets the widget, so the synchronous notification
 * this triggers is not sent back to the parameter. shownValue starts at -1, outside 0..1, so the
 * first update always sets the widget.
 */
#include "editor/ParameterBinding.h"

namespace grelvane::ui
{
namespace
{
// The parameter's own mapping, carried over to the slider's double range.
juce::NormalisableRange<double> sliderRangeOf(const juce::RangedAudioParameter& parameter)
{
    const auto range = parameter.getNormalisableRange();
    // Copies the parameter's float range with new ends, so conversions over the slider's start and
    // end still use the parameter's own mapping.
    const auto with = [range](double start, double end)
    {
        auto r = range;
        r.start = static_cast<float>(start);
        r.end = static_cast<float>(end);
        return r;
    };

    // Conversion, its inverse and snapping all go through the parameter's float range, so any
    // custom mapping matches the parameter exactly.
    juce::NormalisableRange<double> result{
        static_cast<double>(range.start), static_cast<double>(range.end),
        [with](double start, double end, double normalised)
        { return static_cast<double>(with(start, end).convertFrom0to1(static_cast<float>(normalised))); },
        [with](double start, double end, double value)
        { return static_cast<double>(with(start, end).convertTo0to1(static_cast<float>(value))); },
        [with](double start, double end, double value)
        { return static_cast<double>(with(start, end).snapToLegalValue(static_cast<float>(value))); }};
    result.interval = static_cast<double>(range.interval);
    result.skew = static_cast<double>(range.skew);
    result.symmetricSkew = range.symmetricSkew;
    return result;
}

int itemIndexFor(const juce::ComboBox& box, float normalised)
{
    // Example: four items and normalised 0.66 give 0.66 × 3 = 1.98, which rounds to index 2.
    return juce::roundToInt(normalised * static_cast<float>(box.getNumItems() - 1));
}
} // namespace

SliderBinding::SliderBinding(juce::RangedAudioParameter& parameterToShow, juce::Slider& sliderToDrive)
    : parameter(parameterToShow)
    , slider(sliderToDrive)
{
    slider.setNormalisableRange(sliderRangeOf(parameter));
    slider.setDoubleClickReturnValue(true, parameter.convertFrom0to1(parameter.getDefaultValue()));
    update();
    slider.addListener(this);
}

SliderBinding::~SliderBinding()
{
    slider.removeListener(this);
}

void SliderBinding::update()
{
    const auto value = parameter.getValue();
    if (value == shownValue)
        return;

    shownValue = value;
    const juce::ScopedValueSetter<bool> ignoring(ignoreCallbacks, true);
    // Synchronous, so this binding's own listener call happens while the ignoring guard is still
    // set.
    slider.setValue(parameter.convertFrom0to1(value), juce::sendNotificationSync);
}

void SliderBinding::sliderValueChanged(juce::Slider*)
{
    if (ignoreCallbacks)
        return;

    const auto value = parameter.convertTo0to1(static_cast<float>(slider.getValue()));
    // Recorded so the next update() sees no change and leaves the slider where the user put it.
    shownValue = value;
    if (parameter.getValue() != value)
        parameter.setValueNotifyingHost(value);
}

void SliderBinding::sliderDragStarted(juce::Slider*)
{
    parameter.beginChangeGesture();
}

void SliderBinding::sliderDragEnded(juce::Slider*)
{
    parameter.endChangeGesture();
}

ComboBoxBinding::ComboBoxBinding(juce::RangedAudioParameter& parameterToShow, juce::ComboBox& boxToDrive)
    : parameter(parameterToShow)
    , box(boxToDrive)
{
    update();
    box.addListener(this);
}

ComboBoxBinding::~ComboBoxBinding()
{
    box.removeListener(this);
}

void ComboBoxBinding::update()
{
    const auto value = parameter.getValue();
    if (value == shownValue)
        return;

    shownValue = value;
    const auto index = itemIndexFor(box, value);
    // shownValue is already recorded, so later refreshes also skip this box until the parameter
    // changes.
    if (index == box.getSelectedItemIndex())
        return;

    const juce::ScopedValueSetter<bool> ignoring(ignoreCallbacks, true);
    box.setSelectedItemIndex(index, juce::sendNotificationSync);
}

void ComboBoxBinding::comboBoxChanged(juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;

    const auto numItems = box.getNumItems();
    // Example: three items with index 2 selected give 2 / 2 = 1.0.
    const auto value = numItems > 1
                           ? static_cast<float>(box.getSelectedItemIndex()) / static_cast<float>(numItems - 1)
                           : 0.0f;
    // The round trip snaps the value to what the parameter stores, so the comparison below matches
    // getValue().
    const auto normalised = parameter.convertTo0to1(parameter.convertFrom0to1(value));
    shownValue = normalised;
    if (parameter.getValue() != normalised)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost(normalised);
        parameter.endChangeGesture();
    }
}
} // namespace grelvane::ui
