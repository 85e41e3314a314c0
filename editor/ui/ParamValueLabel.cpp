/*
 * Shows one parameter's value as text and stores what the user types. attachToParameter comes
 * first; until then updateText and textEntered do nothing. Shown text comes from textFor and
 * formatValue. Typed text is parsed, passed through valueMapper when set, and stored in one host
 * change gesture, then read back so the label shows the stored value.
 */
#include "editor/ui/ParamValueLabel.h"

namespace grelvane::ui
{
namespace
{
const juce::String hertz{"Hz"};
}

ParamValueLabel::ParamValueLabel()
    : juce::Label({}, {})
{
}

void ParamValueLabel::attachToParameter(juce::RangedAudioParameter* parameterToShow)
{
    parameter = parameterToShow;

    // Edited on double click only; leaving the field commits what was typed.
    setEditable(false, true, false);
    setJustificationType(juce::Justification::centred);

    setColour(juce::Label::backgroundColourId, juce::Colour(0x00000000));
    setColour(juce::Label::outlineColourId, juce::Colour(0x00000000));
    setColour(juce::Label::textColourId, juce::Colour(0xff2a2a2e));
    setColour(juce::Label::textWhenEditingColourId, juce::Colour(0xff101012));
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xebffffff));
    setColour(juce::TextEditor::textColourId, juce::Colour(0xff101012));
    setColour(juce::TextEditor::highlightColourId, juce::Colour(0x593aa0ff));

    setMinimumHorizontalScale(0.6f);
    // A committed edit runs textEntered; updateText sets text without notification, so it does not
    // call back here.
    onTextChange = [this] { textEntered(); };
    updateText();
}

void ParamValueLabel::updateText()
{
    // Skipped while editing, so a refresh does not overwrite what the user is typing.
    if (parameter == nullptr || isBeingEdited())
        return;

    setText(textFor(*parameter), juce::dontSendNotification);
}

juce::String ParamValueLabel::textFor(const juce::RangedAudioParameter& shown)
{
    const auto unit = shown.getLabel();
    if (unit.isEmpty())
        return shown.getCurrentValueAsText();

    // getValue is normalised; convertFrom0to1 turns it into plain units for the unit format.
    return formatValue(shown.convertFrom0to1(shown.getValue()), unit);
}

juce::String ParamValueLabel::formatValue(float plainValue, const juce::String& unit)
{
    if (unit == hertz)
    {
        // 2500 gives "2.50 kHz"; exactly 1000 stays "1000 Hz".
        if (plainValue > 1000.0f)
            return juce::String(plainValue / 1000.0f, 2) + " kHz";

        // Nearest whole hertz, halves to even.
        return juce::String(juce::roundToInt(plainValue)) + " Hz";
    }

    // For example -6 with "dB" reads "-6.0 dB".
    return juce::String(plainValue, 1) + " " + unit;
}

void ParamValueLabel::textEntered()
{
    if (parameter == nullptr)
        return;

    float normalised = 0.0f;

    if (parameter->getLabel() == hertz)
    {
        const auto typed = getText().trim().toLowerCase();

        // The leading number (0 when there is none); a "k" anywhere means thousands.
        auto hz = typed.getFloatValue();
        // So "2.5k" and "2.5 kHz" both become 2500.
        if (typed.containsChar('k'))
            hz *= 1000.0f;

        if (valueMapper)
            hz = valueMapper(hz);

        const auto& range = parameter->getNormalisableRange();
        // Snapping keeps the value within the range, so a typed value beyond an end is stored at
        // that end.
        normalised = range.convertTo0to1(range.snapToLegalValue(hz));
    }
    else
    {
        // Other units use the parameter's own text parser; the mapper works in plain units, so the
        // value is converted out and back.
        normalised = parameter->getValueForText(getText());

        if (valueMapper)
            normalised = parameter->convertTo0to1(valueMapper(parameter->convertFrom0to1(normalised)));
    }

    // Begin, set and end together, so the host sees the typed value as one change.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(normalised);
    parameter->endChangeGesture();

    // Shows the value as stored: snapped, clamped and formatted.
    updateText();
}
} // namespace grelvane::ui
