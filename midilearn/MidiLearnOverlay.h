#pragma once

#include "midilearn/MidiLearnManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The veil the editor lays over its whole area while MIDI learn runs: it dims
// the window, shows a panel with a status line and one button, and binds the
// captured controller to the control the user clicks. It keeps no learn state
// of its own: it reads the manager's and changes it through the manager.
class MidiLearnOverlay : public juce::Component
{
public:
    // controlAt: the parameter identifier of the control under a point in
    // editor coordinates, or empty. displayNameOf: a parameter's name, or empty.
    MidiLearnOverlay(MidiLearnManager& manager, std::function<juce::String(juce::Point<int>)> controlAt,
                     std::function<juce::String(const juce::String&)> displayNameOf);
    ~MidiLearnOverlay() override;

    // Shows the button that fits the manager's learn state; the editor calls it
    // on every state change the manager reports.
    void updateButtons();

    juce::Rectangle<int> getPanelBounds() const;
    // Where paint fits the status line: the panel inset, above the button row.
    juce::Rectangle<int> getTextArea() const;
    float getStatusFontHeight() const;
    juce::String getStatusText() const;

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void styleButton(juce::TextButton& button);

    MidiLearnManager& manager;
    std::function<juce::String(juce::Point<int>)> controlAt;
    std::function<juce::String(const juce::String&)> displayNameOf;
    juce::TextButton okButton{"OK"};
    juce::TextButton cancelButton{"Cancel"};
    juce::Font font{18.0f, juce::Font::plain};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiLearnOverlay)
};
