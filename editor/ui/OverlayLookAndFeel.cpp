/*
 * Defines a look whose button, slider and combo box painters draw nothing. Combo box text is
 * centred over the whole box and sized from the box height. Popup menus get fixed colours and a
 * font scaled by the scale field. The menu variant hands the combo box body back to the standard
 * painter and leaves room at the right for its arrow.
 */
#include "editor/ui/OverlayLookAndFeel.h"

#include <algorithm>

namespace grelvane::ui
{
OverlayLookAndFeel::OverlayLookAndFeel()
{
    // The background and outline are transparent, so only the label text shows over the picture.
    setColour(juce::ComboBox::backgroundColourId, juce::Colour(0x00000000));
    setColour(juce::ComboBox::outlineColourId, juce::Colour(0x00000000));
    setColour(juce::ComboBox::textColourId, juce::Colour(0xff222226));
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xfff2f2f5));
    setColour(juce::PopupMenu::textColourId, juce::Colour(0xff222226));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xff3aa0ff));
    setColour(juce::PopupMenu::highlightedTextColourId, juce::Colour(0xffffffff));
}

void OverlayLookAndFeel::drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void OverlayLookAndFeel::drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) {}

juce::Font OverlayLookAndFeel::getPopupMenuFont()
{
    // 16 times the scale, held to 9..24: scale 0.5 gives 9, 1.2 gives 19.2, 2 gives 24.
    return juce::Font(std::clamp(16.0f * scale, 9.0f, 24.0f), juce::Font::plain);
}

void OverlayLookAndFeel::drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font OverlayLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    return juce::Font(comboTextHeight(box));
}

void OverlayLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // With no arrow drawn, the label covers the whole box.
    label.setBounds(0, 0, box.getWidth(), box.getHeight());
    label.setJustificationType(juce::Justification::centred);
    label.setFont(juce::Font(comboTextHeight(box)));
}

void OverlayLookAndFeel::drawLinearSlider(juce::Graphics&, int, int, int, int, float, float, float,
                                          juce::Slider::SliderStyle, juce::Slider&)
{
}

void OverlayLookAndFeel::drawRotarySlider(juce::Graphics&, int, int, int, int, float, float, float,
                                          juce::Slider&)
{
}

float OverlayLookAndFeel::comboTextHeight(const juce::ComboBox& box)
{
    // A 20-high box gets 12.4; from about 24.2 high the text stays at 15.
    return std::min(static_cast<float>(box.getHeight()) * 0.62f, 15.0f);
}

void MenuComboLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown,
                                        int buttonX, int buttonY, int buttonW, int buttonH,
                                        juce::ComboBox& box)
{
    // Calls the standard painter by name, bypassing the empty override it inherits.
    juce::LookAndFeel_V4::drawComboBox(g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH,
                                       box);
}

void MenuComboLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Room for the arrow at the right; the box's own justification stays.
    label.setBounds(1, 1, box.getWidth() - 30, box.getHeight() - 2);
    // Same height rule as the overlay look, so both kinds of box show equal text.
    label.setFont(juce::Font(comboTextHeight(box)));
}
} // namespace grelvane::ui
