#pragma once

#include "editor/KSGrelvaneAudioProcessorEditor.h"
#include "support/MessageLoop.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace grelvane::test
{
// A processor with its window, as a host holds them: the window is deleted
// before the processor. Shown, the window is on the (virtual) desktop.
struct EditorWindow
{
    enum class Shown
    {
        no,
        yes
    };

    explicit EditorWindow(Shown shown = Shown::no, double sampleRate = 48000.0)
    {
        if (sampleRate > 0.0)
            processor.prepareToPlay(sampleRate, 512);
        open();
        if (shown == Shown::yes)
            show();
    }

    ~EditorWindow() { editor.reset(); }

    void open()
    {
        editor.reset(dynamic_cast<KSGrelvaneAudioProcessorEditor*>(processor.createEditor()));
        if (editor == nullptr)
            throw std::runtime_error("the processor made no window of its own");
    }

    void show()
    {
        editor->addToDesktop(0);
        editor->setVisible(true);
    }

    KSGrelvaneAudioProcessorEditor& operator*() { return *editor; }
    KSGrelvaneAudioProcessorEditor* operator->() { return editor.get(); }

    KSGrelvaneAudioProcessor processor;
    std::unique_ptr<KSGrelvaneAudioProcessorEditor> editor;
};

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
