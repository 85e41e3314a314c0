#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace grelvane::test
{
// A left click of the mouse at a point of a component, as the framework hands it over.
inline juce::MouseEvent mouseDownAt(juce::Component& target, juce::Point<int> position)
{
    const auto p = position.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            p,
            juce::ModifierKeys::leftButtonModifier,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &target,
            &target,
            now,
            p,
            now,
            1,
            false};
}
} // namespace grelvane::test
