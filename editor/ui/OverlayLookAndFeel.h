#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace grelvane::ui
{
// The look of controls that lie over the window's pictures: buttons, slider
// tracks and thumbs and the combo box body paint nothing, so the picture under
// them is what the user sees; they keep their mouse behaviour. Combo box text
// and popup menus keep a light, readable style.
class OverlayLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OverlayLookAndFeel();
    ~OverlayLookAndFeel() override = default;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;

    // Grows with the window through scale, within readable limits.
    juce::Font getPopupMenuFont() override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                          juce::Slider&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // Factor of the popup-menu font: the window width over its design width.
    float scale = 1.0f;

protected:
    // The combo box text height: 62 % of the box, at most 15.
    static float comboTextHeight(const juce::ComboBox& box);
};

// The overlay look with a visible combo box body (rounded, arrow at the right),
// for the module type choosers.
class MenuComboLookAndFeel : public OverlayLookAndFeel
{
public:
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
};
} // namespace grelvane::ui
