/*
 * These tests check the overlay and menu-combo look-and-feels. The popup-menu font height follows
 * a scale factor within limits, and combo text height follows the box height. Controls drawn with
 * the overlay paint no pixels, apart from combo text. The menu combo fills its body with the box
 * colour and draws its arrow in a strip at the right. Each test puts a look-and-feel on a
 * component and detaches it again with nullptr before the component goes.
 */
#include "editor/ui/OverlayLookAndFeel.h"

#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using grelvane::test::countPaintedPixels;
using grelvane::test::render;

TEST(OverlayLookAndFeel, PopupMenuFontGrowsWithTheScaleWithinLimits)
{
    grelvane::ui::OverlayLookAndFeel lookAndFeel;
    // At the default scale the popup font is 16 pixels high.
    EXPECT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), 16.0f);

    // Heights are 16 times the scale, held between 9 and 24: 0.5 would give 8 but gives 9, 1.2
    // gives 19.2, and 2.0 would give 32 but gives 24.
    const std::pair<float, float> cases[] = {
        {0.5f, 9.0f}, {0.6f, 9.6f}, {1.0f, 16.0f}, {1.2f, 19.2f}, {2.0f, 24.0f}};
    for (const auto& [scale, height] : cases)
    {
        lookAndFeel.scale = scale;
        const auto font = lookAndFeel.getPopupMenuFont();
        EXPECT_FLOAT_EQ(font.getHeight(), height) << "scale " << scale;
        EXPECT_EQ(font.getStyleFlags(), juce::Font::plain);
    }
}

TEST(OverlayLookAndFeel, ComboTextIsSixtyTwoPercentOfTheBoxUpToFifteen)
{
    grelvane::ui::OverlayLookAndFeel overlay;
    grelvane::ui::MenuComboLookAndFeel menuCombo;

    // Text height is 0.62 of the box height, capped at 15: 20 gives 12.4, 24 gives 14.88, and 30
    // would give 18.6 but gives 15.
    const std::pair<int, float> cases[] = {{20, 12.4f}, {24, 14.88f}, {30, 15.0f}};
    for (const auto& [boxHeight, textHeight] : cases)
    {
        SCOPED_TRACE(boxHeight);
        // Fresh boxes for each case, so the label layout is worked out from this box height alone.
        juce::ComboBox overlayBox, menuBox;
        for (auto* box : {&overlayBox, &menuBox})
            box->setJustificationType(juce::Justification::centredLeft);
        overlayBox.setLookAndFeel(&overlay);
        menuBox.setLookAndFeel(&menuCombo);
        overlayBox.setBounds(0, 0, 200, boxHeight);
        menuBox.setBounds(0, 0, 200, boxHeight);
        EXPECT_FLOAT_EQ(overlay.getComboBoxFont(overlayBox).getHeight(), textHeight);

        // The overlay's text covers the whole box, centred.
        const auto* label = dynamic_cast<juce::Label*>(overlayBox.getChildComponent(0));
        // ASSERT ends this case if the first child is not a Label, so the next lines never
        // dereference null.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(0, 0, 200, boxHeight));
        EXPECT_EQ(label->getJustificationType(), juce::Justification::centred);
        EXPECT_FLOAT_EQ(label->getFont().getHeight(), textHeight);

        // The menu combo leaves room for its arrow and keeps the box's justification.
        label = dynamic_cast<juce::Label*>(menuBox.getChildComponent(0));
        ASSERT_NE(label, nullptr);
        // An inset of one pixel each side, ending at x = 171, leaves the right 29 pixels of the
        // 200 for the arrow.
        EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(1, 1, 170, boxHeight - 2));
        EXPECT_EQ(label->getJustificationType(), juce::Justification::centredLeft);
        EXPECT_FLOAT_EQ(label->getFont().getHeight(), textHeight);

        overlayBox.setLookAndFeel(nullptr);
        menuBox.setLookAndFeel(nullptr);
    }
}

TEST(OverlayLookAndFeel, ControlsOverThePicturesPaintNothing)
{
    grelvane::ui::OverlayLookAndFeel overlay;

    juce::TextButton button("Caption");
    button.setBounds(0, 0, 60, 24);
    // The toggle is on and the knob is moved, so the default look has a visible state to paint.
    button.setToggleState(true, juce::dontSendNotification);

    juce::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setBounds(0, 0, 60, 60);
    knob.setValue(5.0);

    juce::Slider band(juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    band.setBounds(0, 0, 200, 20);

    juce::ComboBox box;
    box.setBounds(0, 0, 200, 24);

    // Each control is rendered twice. The default look must paint something, so a count of zero
    // under the overlay shows that the overlay suppresses drawing, not that the render was empty.
    for (juce::Component* component : std::initializer_list<juce::Component*>{&button, &knob, &band, &box})
    {
        component->setLookAndFeel(nullptr);
        EXPECT_GT(countPaintedPixels(render(*component)), 0) << "the check needs a visible default";
        component->setLookAndFeel(&overlay);
        EXPECT_EQ(countPaintedPixels(render(*component)), 0);
        component->setLookAndFeel(nullptr);
    }

    // Combo text does show, over the picture.
    box.addItem("Crunch", 1);
    box.setSelectedId(1, juce::dontSendNotification);
    box.setLookAndFeel(&overlay);
    EXPECT_GT(countPaintedPixels(render(box)), 0);
    box.setLookAndFeel(nullptr);
}

TEST(MenuComboLookAndFeel, DrawsAComboBodyInTheBoxColours)
{
    grelvane::ui::MenuComboLookAndFeel menuCombo;
    juce::ComboBox box;
    box.setLookAndFeel(&menuCombo);
    box.setBounds(0, 0, 200, 24);
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colour(0x8c000000));

    // The centre pixel equals the background colour exactly, alpha included, so the body is a
    // plain fill there.
    EXPECT_EQ(render(box).getPixelAt(100, 12).getARGB(), 0x8c000000u);

    // Without a body colour only the arrow shows, at the right.
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colour(0x00000000));
    box.setColour(juce::ComboBox::arrowColourId, juce::Colours::white);
    const auto image = render(box);
    // More than ten arrow pixels lie in the strip from x = 170 to 199, and nothing is painted to
    // its left.
    EXPECT_GT(countPaintedPixels(image, {170, 0, 30, 24}), 10);
    EXPECT_EQ(countPaintedPixels(image, {0, 0, 170, 24}), 0);
    box.setLookAndFeel(nullptr);
}
} // namespace
