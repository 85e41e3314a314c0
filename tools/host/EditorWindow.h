#pragma once

#include "tools/host/HostedPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace grelvane::host
{
// The plug-in's editor in a window of its own on the X display, as a DAW
// shows it: the host's window embeds the plug-in's, passes resizes on through
// the plug-in's size constraint and closes it by deleting the editor. Message
// thread only; needs an X display (xvfb-run provides one).
class EditorWindow
{
public:
    // Null, with the reason in error, when the plug-in has no editor or no
    // display can be opened.
    static std::unique_ptr<EditorWindow> open(HostedPlugin& plugin, juce::String& error);

    // Closes the window: the editor is deleted, as when the user closes it.
    ~EditorWindow();

    // The editor's size as the host holds it.
    int getWidth() const;
    int getHeight() const;

    // Asks for a new size the way dragging the window's corner does; the
    // plug-in may hold it to its limits, and the window takes what it allows.
    void resize(int width, int height);

    // What the screen shows of the window; a null image when it is not on screen.
    juce::Image capture() const;

    // A left click of the user's mouse at a point of the window.
    bool click(juce::Point<int> position) const;

private:
    class Frame;
    explicit EditorWindow(std::unique_ptr<Frame> frame);

    std::unique_ptr<Frame> frame;
};

// The whole screen, the plug-in's popup menus included; a null image without a display.
juce::Image captureScreen();

// What the screen shows of a window of ours on the desktop, its children
// included; a null image when it is not on screen.
juce::Image captureWindow(const juce::Component& window);

// A left click of the user's mouse at a point of the screen.
bool clickOnScreen(juce::Point<int> position);

// Writes a PNG file; false, with the reason in error, when it cannot.
bool writePng(const juce::Image& image, const juce::File& file, juce::String& error);

struct Screenshot
{
    juce::File file;
    std::optional<juce::Point<int>> size; // asked of the editor first; else the size it opens with
};

// Opens the editor, plays the signal through the plug-in in real time while
// it is open and saves each screenshot in turn: the first after `seconds` of
// playing, each later one a second after the resize it asks for. The plug-in
// must be prepared for the rate and block size. Reports each file written.
bool takeScreenshots(HostedPlugin& plugin, const juce::AudioBuffer<float>& signal, double sampleRate,
                     int blockSize, const std::vector<Screenshot>& screenshots, double seconds,
                     juce::StringArray& written, juce::String& error);
} // namespace grelvane::host
