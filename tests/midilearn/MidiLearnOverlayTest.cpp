#include "tests/midilearn/MidiLearnTestSupport.h"

#include "midilearn/MidiLearnOverlay.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using grelvane::test::controllers;
using grelvane::test::learn;
using grelvane::test::mouseDownAt;
using grelvane::test::TreeProcessor;
using Mapping = MidiLearnManager::Mapping;

namespace
{
// A window of controls as the editor answers for it: "m1drive" on the left
// half, nothing on the right half.
struct Fixture
{
    TreeProcessor processor;
    MidiLearnManager manager{processor.parameters};
    std::vector<juce::Point<int>> asked;
    MidiLearnOverlay overlay{manager,
                             [this](juce::Point<int> p)
                             {
                                 asked.push_back(p);
                                 return p.x < overlay.getWidth() / 2 ? juce::String("m1drive")
                                                                     : juce::String();
                             },
                             [this](const juce::String& id)
                             {
                                 auto* param = processor.parameters.getParameter(id);
                                 return param != nullptr ? param->getName(256) : juce::String();
                             }};

    Fixture() { overlay.setSize(1120, 630); }

    void click(juce::Point<int> p) { overlay.mouseDown(mouseDownAt(overlay, p)); }
};
} // namespace

// The panel, button and status line geometry at the editor's sizes and below them.
TEST(MidiLearnOverlay, LaysOutThePanelButtonsAndTextForTheWindowSize)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> panel, button, text;
        float fontHeight;
    };
    const Case cases[] = {
        {1120, 630, {406, 37, 308, 120}, {505, 113, 110, 30}, {430, 53, 260, 44}, 19.2f},
        {768, 432, {278, 25, 211, 120}, {328, 101, 110, 30}, {302, 41, 163, 44}, 19.2f},
        {1920, 1080, {800, 64, 320, 194}, {905, 214, 110, 30}, {824, 80, 272, 118}, 22.0f},
        {400, 300, {110, 18, 180, 120}, {145, 94, 110, 30}, {134, 34, 132, 44}, 19.2f},
    };

    TreeProcessor processor;
    MidiLearnManager manager{processor.parameters};
    MidiLearnOverlay overlay{manager, {}, {}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        overlay.setSize(c.width, c.height);
        EXPECT_EQ(overlay.getPanelBounds(), c.panel);
        EXPECT_EQ(overlay.getOkButton().getBounds(), c.button);
        EXPECT_EQ(overlay.getCancelButton().getBounds(), c.button);
        EXPECT_EQ(overlay.getTextArea(), c.text);
        EXPECT_FLOAT_EQ(overlay.getStatusFontHeight(), c.fontHeight);
    }
}

// Through a whole procedure: the status line and the one visible button follow
// the manager's state, and the button ends the procedure.
TEST(MidiLearnOverlay, ShowsTheStateOfTheProcedureAndEndsIt)
{
    for (auto* buttonName : {"Cancel", "OK"})
    {
        SCOPED_TRACE(buttonName);
        Fixture f;
        const auto shows = [&](const char* text, bool ok, bool cancel)
        {
            f.overlay.updateButtons();
            EXPECT_EQ(f.overlay.getStatusText(), text);
            EXPECT_EQ(f.overlay.getOkButton().isVisible(), ok);
            EXPECT_EQ(f.overlay.getCancelButton().isVisible(), cancel);
        };

        shows("", false, false);
        f.manager.startLearning();
        shows("Touch a MIDI control to begin", false, true);
        f.manager.processMidi(controllers({{16, 0, 64}}));
        f.manager.timerCallback();
        shows("Now touch a control in the plugin", false, true);

        if (juce::String(buttonName) == "OK")
        {
            f.click({10, 500});
            shows("Tube In is now mapped to CC 0  (Ch 16)", true, false);
            f.overlay.getOkButton().triggerClick();
        }
        else
        {
            f.overlay.getCancelButton().triggerClick();
        }

        EXPECT_TRUE(grelvane::test::runMessageLoopUntil(
            [&] { return f.manager.learnState == MidiLearnManager::Idle; }));
        shows("", false, false);
    }
}

TEST(MidiLearnOverlay, NamesTheRawIdentifierWithoutANameCallback)
{
    TreeProcessor processor;
    MidiLearnManager manager{processor.parameters};
    MidiLearnOverlay overlay{manager, {}, {}};
    learn(manager, 3, 74);
    manager.assignLearnedTo("m2mix");
    EXPECT_EQ(overlay.getStatusText(), "m2mix is now mapped to CC 74  (Ch 3)");
}

// A click binds only a captured controller, only outside the panel and only to
// a control that is there.
TEST(MidiLearnOverlay, BindsTheCapturedControllerToTheClickedControlOnly)
{
    Fixture f;
    const auto panel = f.overlay.getPanelBounds();

    f.manager.startLearning();
    f.click({10, 500}); // no controller yet
    EXPECT_TRUE(f.manager.mappings.empty());
    EXPECT_TRUE(f.asked.empty());

    f.manager.processMidi(controllers({{1, 7, 100}}));
    f.manager.timerCallback();
    ASSERT_EQ(f.manager.learnState, MidiLearnManager::WaitingForControl);

    f.click(panel.getTopLeft());                            // inside the panel
    f.click({panel.getRight() - 1, panel.getBottom() - 1}); // its last pixel
    f.click({f.overlay.getWidth() - 10, 500});              // no control there
    EXPECT_TRUE(f.manager.mappings.empty());
    EXPECT_EQ(f.manager.learnState, MidiLearnManager::WaitingForControl);
    EXPECT_EQ(f.asked, (std::vector<juce::Point<int>>{{f.overlay.getWidth() - 10, 500}}));

    f.click({panel.getX() - 1, panel.getY()}); // just left of the panel, on "m1drive"
    EXPECT_EQ(f.manager.mappings, (std::vector<Mapping>{{7, 1, "m1drive"}}));
    EXPECT_EQ(f.manager.learnState, MidiLearnManager::Assigned);

    f.click({10, 500}); // once assigned, clicks bind nothing more
    EXPECT_EQ(f.manager.mappings.size(), 1u);
}

TEST(MidiLearnOverlay, WithoutAControlCallbackAClickChangesNothing)
{
    TreeProcessor processor;
    MidiLearnManager manager{processor.parameters};
    MidiLearnOverlay overlay{manager, {}, {}};
    overlay.setSize(1120, 630);
    learn(manager, 1, 7);
    overlay.mouseDown(mouseDownAt(overlay, {10, 500}));
    EXPECT_TRUE(manager.mappings.empty());
    EXPECT_EQ(manager.learnState, MidiLearnManager::WaitingForControl);
}

// The veil dims what lies under it and the panel is drawn opaque on top.
TEST(MidiLearnOverlay, DimsTheWindowAroundAnOpaquePanel)
{
    Fixture f;
    f.manager.startLearning();
    f.overlay.updateButtons();

    juce::Image image(juce::Image::ARGB, 1120, 630, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        f.overlay.paintEntireComponent(g, false);
    }

    // White under black at alpha 0xb8 leaves 255 x (1 - 0xb8 / 255) = 71.
    const auto veil = image.getPixelAt(20, 600);
    EXPECT_NEAR(veil.getRed(), 71, 1);
    EXPECT_EQ(veil.getRed(), veil.getBlue());
    EXPECT_EQ(image.getPixelAt(f.overlay.getPanelBounds().getX() + 12, 45), juce::Colour(0xff1c1c1c));
}
