#pragma once

#include "tools/host/HostedPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace grelvane::host
{
// The run loop a host hands to the views it shows: on Linux a view asks its
// frame for one and has its X connection watched and its timers run through
// it, on the host's message thread. Many hosts hand every view the same one.
class HostRunLoop
{
public:
    HostRunLoop();
    ~HostRunLoop();

    // How long the plug-in held this thread in its longest call through the
    // run loop (for a descriptor or a timer), and in all of them, since the
    // last reset; milliseconds.
    double getLongestCallMs() const;
    double getBusyMs() const;
    void resetCallTimes();

    HostRunLoop(const HostRunLoop&) = delete;
    HostRunLoop& operator=(const HostRunLoop&) = delete;

    // What the views are handed.
    class Loop;
    Loop& getLoop() const noexcept { return *loop; }

private:
    std::unique_ptr<Loop> loop;
};
std::shared_ptr<HostRunLoop> makeHostRunLoop();

// The plug-in's view in a window of ours, spoken to in the format's own terms
// rather than through the framework's hosting: for what some hosts and window
// managers do and the framework's hosting never does, such as giving the view
// a size without asking its size constraint first (a plug-in window maximised
// on a large screen). The view belongs to a controller of our own, connected
// to a processor of its own. Message thread only; needs an X display.
class PluginView
{
public:
    // Null, with the reason in error, when the plug-in has no view for an X
    // window or no display can be opened. The view gets the run loop given,
    // which may serve other views too; by default one of its own.
    static std::unique_ptr<PluginView> open(const HostedPlugin& plugin, juce::String& error,
                                            std::shared_ptr<HostRunLoop> runLoop = makeHostRunLoop());

    // Closes the window: the view is removed and released, then the controller.
    ~PluginView();

    // The window's size.
    int getWidth() const;
    int getHeight() const;

    // The window takes the size and gives it to the view (onSize) without
    // asking the view's constraint first.
    void forceSize(int width, int height);

    // Gives the view a size (onSize) and leaves the window as it is, so that
    // only what the plug-in does with the size costs anything.
    void giveViewSize(int width, int height);

    // How the window answers the view's requests for a size of its own.
    enum class SizeRequests
    {
        followed, // it takes the size and gives it to the view
        refused,  // it keeps its size, as a maximised window does, gives that
                  // to the view again at once and answers no
        ignored,  // it answers no and does nothing
        // It keeps its size, as a maximised window does, yet answers yes: it
        // gives the view a size of its own for the one asked (answerFor: its
        // rounding of it, or another it allows) and then its own size again,
        // either from inside the request or later, one size at each turn of
        // its run loop.
        answeredInside,
        answeredLater,
    };
    void answerSizeRequests(SizeRequests answer,
                            std::function<juce::Rectangle<int>(juce::Rectangle<int> asked)> answerFor = {});

    // The sizes the view asked for, in order.
    std::vector<juce::Rectangle<int>> getSizeRequests() const;

    // The most requests the view had under way at once, each asked from
    // inside the one before (0 before any). The window answers none deeper
    // than eight, so that a view that asks without end is noticed, not
    // followed until the stack runs out.
    int getDeepestRequest() const;

    // The size of the plug-in's own window inside ours as the screen has it;
    // empty when it has none.
    juce::Rectangle<int> getViewWindowSize() const;

    // What the screen shows of the window; a null image when it is not on screen.
    juce::Image capture() const;

    // A left click of the user's mouse at a point of the window.
    bool click(juce::Point<int> position) const;

private:
    class Window;
    explicit PluginView(std::unique_ptr<Window> window);

    std::unique_ptr<Window> window;
};
} // namespace grelvane::host
