#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The X display as a user meets it: what the screen shows and the mouse. Kept
// apart from the framework, whose headers clash with the X headers' macros.
namespace grelvane::host::screen
{
// False when no X display can be opened (DISPLAY unset or unreachable).
bool isAvailable();

// Makes errors that the X server reports to any connection of this process
// non-fatal, as a host must: by default the X library ends the process on the
// first one, and a plug-in's windows may well cause one. Returns the number of
// errors reported since.
void tolerateErrors();
int getNumErrors();

struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // row by row, opaque
};

// What the screen shows in a window's area, its children and whatever lies
// over it included. False when the window is not on screen.
bool capture(unsigned long window, Pixels& result);

// The whole screen, popup windows included.
bool captureScreen(Pixels& result);

// A left click at a point of a window (0 for the whole screen), made through
// the X server as if the user's mouse had done it: the pointer moves there,
// presses and releases.
bool click(unsigned long window, int x, int y);

// Whether a window with this title shows on the screen, whichever program or
// library made it (a plug-in's dialogs are windows of their own).
bool isWindowShown(const std::string& title);

// Where a window with this title shows on the screen: its area on the root
// window. False while none shows.
bool findShownWindow(const std::string& title, int& x, int& y, int& width, int& height);

// The titles of the windows of this process that show on the screen, by the
// process number each window of the framework carries: a host's own and those
// of any plug-in it has loaded alike.
std::vector<std::string> shownWindowsOfThisProcess();

// Types text on the keyboard as the user does, into whichever window has the
// keyboard focus: letters, digits and the characters . - and space.
bool typeText(const std::string& text);

// A drag of the user's mouse with its left button held, from one point of a
// window to another in one move, made through the X server as click() does.
bool drag(unsigned long window, int fromX, int fromY, int toX, int toY);

// The size of a window's first child window (a plug-in's window inside the
// host's); false when it has none that is on screen.
bool childSize(unsigned long window, int& width, int& height);

// Gives a window's first child window (a plug-in's window inside the host's)
// a size, as a host that sizes the plug-in's window with its own does; false
// when it has none that is on screen.
bool resizeChild(unsigned long window, int width, int height);
} // namespace grelvane::host::screen
