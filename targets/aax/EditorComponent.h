#pragma once

#include "aax/effect/AAX_CEffectGUI.h"
#include "targets/aax/PluginMessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace grelvane::aax
{
class ProcessorComponent;

// Colours the host may ask a parameter's control to be highlighted in.
enum HighlightColour : int32_t
{
    highlightRed = 0,
    highlightBlue = 1,
    highlightGreen = 2,
    highlightYellow = 3,
};

// The GUI component of GrelvaneAAX: the processor's editor, made when the
// host initialises the component and shown as a child of the host's window
// when the host gives a view container of the native-window type. A GUI
// object the host makes later for the same instance takes the editor over;
// this one then answers as one without an editor. The host calls it on its
// own thread; every step that touches the editor holds the plug-in's message
// thread still.
class EditorComponent final : public AAX_CEffectGUI
{
public:
    // The creation function registered with the effect descriptor.
    static IACFUnknown* create();

    EditorComponent();
    ~EditorComponent() override;

    // Also lets the editor go when the host never showed it, before the
    // component gives back its reference on the processor it shows.
    AAX_ResultCode Uninitialize() override;
    void CreateViewContents() override;
    void CreateViewContainer() override;
    void DeleteViewContainer() override;
    // The editor's height and width, as the host's window must be; -20004
    // without an editor.
    AAX_ResultCode QueryViewSize(AAX_ViewSize* size) const override;
    AAX_ResultCode ParameterUpdated(const char* identifier) override;
    AAX_ResultCode SetParameterHighlight(const char* identifier, bool highlighted, int32_t colour) override;

    // The editor while it exists (for the host's tests: look, never keep).
    juce::AudioProcessorEditor* getEditor() const;

private:
    class Content;

    ProcessorComponent* processorComponent() const;

    juce::ScopedJuceInitialiser_GUI libraryInitialiser;
    juce::SharedResourcePointer<PluginMessageThread> messageThread;
    std::unique_ptr<Content> content;
};
} // namespace grelvane::aax
