#pragma once

#include "editor/KSGrelvaneAudioProcessorEditor.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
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

    // Opens the window anew on the pictures of a folder, as the first window
    // of a processor reads them.
    void reopenWithPicturesFrom(const juce::File& folder)
    {
        editor.reset();
        processor.images = {};
        processor.images.loadFromFolder(folder);
        open();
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
} // namespace grelvane::test
