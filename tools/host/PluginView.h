#pragma once

#include "tools/host/HostedPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace grelvane::host
{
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
    // window or no display can be opened.
    static std::unique_ptr<PluginView> open(const HostedPlugin& plugin, juce::String& error);

    // Closes the window: the view is removed and released, then the controller.
    ~PluginView();

    // The window's size.
    int getWidth() const;
    int getHeight() const;

    // The window takes the size and gives it to the view (onSize) without
    // asking the view's constraint first.
    void forceSize(int width, int height);

    // What the screen shows of the window; a null image when it is not on screen.
    juce::Image capture() const;

private:
    class Window;
    explicit PluginView(std::unique_ptr<Window> window);

    std::unique_ptr<Window> window;
};
} // namespace grelvane::host
