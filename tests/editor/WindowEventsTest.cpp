// A window of the framework's on the display, resized by another client: as a
// host resizes the plug-in's window.
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <thread>

// Last: its macros would rename what the headers above declare.
#include <X11/Xlib.h>

namespace
{
struct DisplayCloser
{
    void operator()(Display* d) const { XCloseDisplay(d); }
};

struct Filled final : juce::Component
{
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
};
} // namespace

// The framework reads the window's events when its display connection turns
// readable. A request it makes elsewhere (a repaint's check, asking where the
// mouse is) reads events that have arrived into Xlib's queue, and the
// connection is then not readable for them: they must still reach the window.
TEST(WindowEvents, AResizeReadAheadOfTheEventCallbackStillReachesTheWindow)
{
    Filled window;
    window.setOpaque(true);
    window.setSize(300, 200);
    window.addToDesktop(0);
    window.setVisible(true);
    ASSERT_TRUE(grelvane::test::runMessageLoopUntil(
        [&] { return window.getPeer() != nullptr && window.isShowing(); }));
    grelvane::test::runMessageLoopFor(300); // shown, painted, settled

    const std::unique_ptr<Display, DisplayCloser> other(XOpenDisplay(nullptr));
    ASSERT_NE(other, nullptr);
    const auto handle = reinterpret_cast<Window>(window.getPeer()->getNativeHandle());
    XResizeWindow(other.get(), handle, 420, 260);
    XSync(other.get(), False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the events are on their way

    // A round trip outside the event callback reads them into the queue.
    (void)juce::Desktop::getMousePosition();

    EXPECT_TRUE(grelvane::test::runMessageLoopUntil([&] { return window.getWidth() == 420; }, 3000))
        << window.getWidth() << " x " << window.getHeight();
    EXPECT_EQ(window.getHeight(), 260);
}
