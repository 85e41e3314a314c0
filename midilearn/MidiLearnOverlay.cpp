/*
 * Draws the learn veil and turns clicks into bindings. Every read goes to the manager's public
 * learn state, and every change goes through cancelLearning or assignLearnedTo. The editor calls
 * updateButtons after each reported change, which lays the buttons out again and repaints the
 * status line. The layout comes from the component size alone: getPanelBounds fixes the panel, and
 * the text area, font height and button position are all measured from it.
 */
#include "midilearn/MidiLearnOverlay.h"

namespace
{
// The OK and Cancel buttons share one rectangle of this size, and updateButtons shows at most one
// of them.
constexpr int buttonWidth = 110;
constexpr int buttonHeight = 30;
constexpr int buttonRow = 44; // from the panel's bottom edge to the button's top
} // namespace

MidiLearnOverlay::MidiLearnOverlay(MidiLearnManager& managerToUse,
                                   std::function<juce::String(juce::Point<int>)> controlAtPoint,
                                   std::function<juce::String(const juce::String&)> displayNameOfParameter)
    : manager(managerToUse)
    , controlAt(std::move(controlAtPoint))
    , displayNameOf(std::move(displayNameOfParameter))
{
    // The veil takes clicks itself, so a click over a control beneath reaches mouseDown here
    // instead of moving the control, while the buttons still get their own clicks.
    setInterceptsMouseClicks(true, true);

    styleButton(okButton);
    styleButton(cancelButton);

    // Both end the procedure: OK after a binding, Cancel before one. The
    // editor closes the overlay when the manager reports Idle.
    okButton.onClick = cancelButton.onClick = [this] { manager.cancelLearning(); };

    updateButtons();
}

MidiLearnOverlay::~MidiLearnOverlay() = default;

void MidiLearnOverlay::styleButton(juce::TextButton& button)
{
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::white);
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::black);
    button.setColour(juce::TextButton::textColourOnId, juce::Colours::black);
    button.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible(button);
}

void MidiLearnOverlay::updateButtons()
{
    const auto state = manager.learnState;
    okButton.setVisible(state == MidiLearnManager::Assigned);
    cancelButton.setVisible(state == MidiLearnManager::WaitingForMidi ||
                            state == MidiLearnManager::WaitingForControl);
    // resized places the shared rectangle again, and repaint redraws the status text for the new
    // state.
    resized();
    repaint();
}

juce::Rectangle<int> MidiLearnOverlay::getPanelBounds() const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    // For an 800 by 600 overlay this gives width 220, x 290, y 36, and a height of 108 that is
    // clamped up to 120.
    const int pw = juce::jlimit(180, 320, static_cast<int>(w * 0.275f));
    const int px = (getWidth() - pw) / 2;
    const int py = static_cast<int>(h * 0.06f);
    const int ph = static_cast<int>(juce::jlimit(120.0f, 200.0f, h * 0.18f));
    return {px, py, pw, ph};
}

juce::Rectangle<int> MidiLearnOverlay::getTextArea() const
{
    const auto panel = getPanelBounds();
    // The panel height less 16 above and 16 below, and less the button row. A 120-pixel panel
    // leaves 44 pixels for text, and the max calls keep a tiny panel from giving negative sizes.
    const int height = std::max(0, panel.getHeight() - 32);
    return {panel.getX() + 24, panel.getY() + 16, std::max(0, panel.getWidth() - 48),
            std::max(0, height - buttonRow)};
}

float MidiLearnOverlay::getStatusFontHeight() const
{
    // A 120-pixel panel gives 19.2. From 137.5 pixels upward the cap of 22 holds.
    return std::min(static_cast<float>(getPanelBounds().getHeight()) * 0.16f, 22.0f);
}

juce::String MidiLearnOverlay::getStatusText() const
{
    switch (manager.learnState)
    {
        case MidiLearnManager::WaitingForMidi:
            return "Touch a MIDI control to begin";
        case MidiLearnManager::WaitingForControl:
            return "Now touch a control in the plugin";
        case MidiLearnManager::Assigned:
        {
            // Falls back to the raw identifier when no name function was given.
            const auto name = displayNameOf ? displayNameOf(manager.lastParamID) : manager.lastParamID;
            return name + " is now mapped to CC " + juce::String(manager.learnedCC) + "  (Ch " +
                   juce::String(manager.learnedChannel) + ")";
        }
        default:
            return {};
    }
}

void MidiLearnOverlay::mouseDown(const juce::MouseEvent& event)
{
    if (manager.learnState != MidiLearnManager::WaitingForControl)
        return;

    const auto position = event.getPosition();
    // Clicks on the panel itself bind nothing, so pressing around the text or the button never
    // picks a control.
    if (getPanelBounds().contains(position) || !controlAt)
        return;

    const auto id = controlAt(position);
    // The overlay covers the editor's whole area, so its position serves as editor coordinates.
    // The state is checked again after controlAt runs, and learnedCC must hold a captured
    // controller.
    if (id.isNotEmpty() && manager.learnState == MidiLearnManager::WaitingForControl &&
        manager.learnedCC >= 0)
        manager.assignLearnedTo(id);
}

void MidiLearnOverlay::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0xb8)));

    const auto panel = getPanelBounds().toFloat();
    g.setColour(juce::Colour(0xff1c1c1c));
    g.fillRoundedRectangle(panel, 10.0f);
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x40)));
    g.drawRoundedRectangle(panel, 10.0f, 1.5f);

    g.setColour(juce::Colours::white);
    font.setHeight(getStatusFontHeight());
    g.setFont(font);
    g.drawFittedText(getStatusText(), getTextArea(), juce::Justification::centred, 3);
}

void MidiLearnOverlay::resized()
{
    const auto panel = getPanelBounds();
    // Centred on the panel with its top 44 pixels above the panel's bottom, so the 30-pixel button
    // ends 14 pixels above that edge.
    const juce::Rectangle<int> button{panel.getX() + panel.getWidth() / 2 - buttonWidth / 2,
                                      panel.getBottom() - buttonRow, buttonWidth, buttonHeight};
    okButton.setBounds(button);
    cancelButton.setBounds(button);
}
