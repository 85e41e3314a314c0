// GrelvaneAAX's editor in a real window of our AAX host on the X display (a
// virtual one in the test runs).
#include "tools/aaxhost/AaxSession.h"

#include <gtest/gtest.h>

using namespace grelvane::aaxhost;

TEST(AaxWindow, TheEditorShowsInTheHostsWindowAndGoesWithIt)
{
    std::string error;
    auto module = AaxModule::load(GRELVANE_AAX_BUNDLE, error);
    ASSERT_NE(module, nullptr) << error;
    {
        auto instance = AaxInstance::create(*module, 48000.0, 2, error);
        ASSERT_NE(instance, nullptr) << error;
        {
            juce::String message;
            const auto window = HostWindow::open(*instance, message);
            ASSERT_NE(window, nullptr) << message;
            EXPECT_EQ(module->liveObjects(), 2);

            // The plug-in's window, a child of the host's, paints over the
            // host's black within a bounded wait.
            ASSERT_TRUE(window->waitUntilShown(20000));
            AAX_ViewSize size{};
            ASSERT_TRUE(window->editor().querySize(size));
            const juce::Image shown = window->capture();
            ASSERT_TRUE(shown.isValid());
            EXPECT_EQ(shown.getWidth(), juce::roundToInt(size.horizontal));
            EXPECT_EQ(shown.getHeight(), juce::roundToInt(size.vertical));

            // The GUI asked for the native window and placed itself in it.
            const auto calls = instance->host().callsTo("ViewContainer");
            EXPECT_NE(std::find(calls.begin(), calls.end(), "ViewContainer#1.1()"), calls.end());
            EXPECT_NE(std::find(calls.begin(), calls.end(), "ViewContainer#1.2()"), calls.end());

            EXPECT_EQ(window->editor().gui()->SetParameterHighlight("tone", true, 2), AAX_SUCCESS);
        }
        // Closed: the GUI object is gone, the effect is still there.
        EXPECT_EQ(module->liveObjects(), 1);
    }
    EXPECT_EQ(module->liveObjects(), 0);
}

TEST(AaxWindow, AWindowReopenedBeforeTheFirstClosesShowsTheEditor)
{
    std::string error;
    auto module = AaxModule::load(GRELVANE_AAX_BUNDLE, error);
    ASSERT_NE(module, nullptr) << error;
    {
        auto instance = AaxInstance::create(*module, 48000.0, 2, error);
        ASSERT_NE(instance, nullptr) << error;
        juce::String message;
        auto first = HostWindow::open(*instance, message);
        ASSERT_NE(first, nullptr) << message;
        ASSERT_TRUE(first->waitUntilShown(20000));

        // The second window's GUI object takes the editor; the first one's
        // is left empty and goes without touching it.
        const auto second = HostWindow::open(*instance, message);
        ASSERT_NE(second, nullptr) << message;
        AAX_ViewSize size{};
        EXPECT_FALSE(first->editor().querySize(size));
        first.reset();
        ASSERT_TRUE(second->waitUntilShown(20000));
        ASSERT_TRUE(second->editor().querySize(size));
        const juce::Image shown = second->capture();
        EXPECT_EQ(shown.getWidth(), juce::roundToInt(size.horizontal));
        EXPECT_EQ(second->editor().gui()->SetParameterHighlight("tone", true, 2), AAX_SUCCESS);
        EXPECT_EQ(module->liveObjects(), 2);
    }
    EXPECT_EQ(module->liveObjects(), 0);
}
