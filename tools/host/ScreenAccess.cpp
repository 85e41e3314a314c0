/*
 * Gives the host's tests the X display as a user sees and drives it. Each public call opens a
 * fresh Xlib connection, which DisplayPtr closes when the call returns. Windows are found by id,
 * or by walking the viewable windows a few levels below the root and matching WM_NAME or
 * _NET_WM_PID. placeOnRoot then gives their area in root coordinates. Captures read the root
 * window's pixels over that area and turn each into opaque ARGB, while clicks, drags and typing go
 * through the XTest extension as fake device events. The only state kept between calls is the
 * error count, raised by the process-wide handler that tolerateErrors installs.
 */
#include "tools/host/ScreenAccess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <memory>

namespace grelvane::host::screen
{
namespace
{
// Deleter for DisplayPtr, so each connection opened here is closed on every return path of the
// call that opened it.
struct CloseDisplay
{
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;

// A connection of our own, apart from the framework's, opened per call: the
// calls are few and a connection held open would outlive the framework's.
DisplayPtr openDisplay()
{
    // With a null name XOpenDisplay uses the DISPLAY environment variable and returns null when it
    // cannot connect, which every caller checks.
    return DisplayPtr(XOpenDisplay(nullptr));
}

// The window's place on the root window, and its size; false unless it is viewable.
bool placeOnRoot(Display* d, Window window, int& x, int& y, int& width, int& height)
{
    XWindowAttributes attributes{};
    // IsViewable requires the window and all its ancestors to be mapped, so a window inside an
    // unmapped frame counts as not on screen.
    if (XGetWindowAttributes(d, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;

    Window child = 0;
    // Translating the window's origin (0, 0) to the root gives its top-left corner in screen
    // coordinates. Width and height come from the attributes and do not include the border.
    if (!XTranslateCoordinates(d, window, attributes.root, 0, 0, &x, &y, &child))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

// Scales the field of pixel selected by mask to 0..255. For a 16-bit visual with red mask 0xf800,
// shift becomes 11 and bits 31, so a red field of 31 gives 255 and a field of 16 gives 16 * 255 /
// 31 = 131. An empty mask gives 0 instead of looping forever.
int channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const auto bits = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / bits);
}

// Reads what the root window shows in an area: whatever the depths of the
// windows there, that is what the screen shows.
bool captureArea(Display* d, int x, int y, int width, int height, Pixels& result)
{
    if (width <= 0 || height <= 0)
        return false;

    // Makes the server finish every earlier request of this connection before the image is taken.
    XSync(d, False);
    // AllPlanes with ZPixmap returns whole pixel values, which are split into colours below using
    // the image's own masks.
    auto* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;

    result.width = width;
    result.height = height;
    result.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            // XGetPixel handles any depth and byte order of the image, at the cost of one call per
            // pixel.
            const auto pixel = XGetPixel(image, column, row);
            const auto r = static_cast<std::uint32_t>(channel(pixel, image->red_mask));
            const auto g = static_cast<std::uint32_t>(channel(pixel, image->green_mask));
            const auto b = static_cast<std::uint32_t>(channel(pixel, image->blue_mask));
            result.argb[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(column)] = 0xff000000u | (r << 16) | (g << 8) | b;
        }

    XDestroyImage(image);
    return true;
}

// Returns the WM_NAME bytes as stored, nitems long and unconverted from the property's encoding;
// returns empty when the window has no name.
std::string titleOf(Display* d, Window window)
{
    XTextProperty name{};
    if (XGetWMName(d, window, &name) == 0 || name.value == nullptr)
        return {};
    std::string text(reinterpret_cast<const char*>(name.value), name.nitems);
    XFree(name.value);
    return text;
}

// The process that made a window, as its _NET_WM_PID says; 0 when it says nothing.
unsigned long processOf(Display* d, Window window)
{
    // Looked up with only_if_exists, so if the atom was never interned on the server, no window
    // can carry it and 0 is returned without asking.
    const Atom property = XInternAtom(d, "_NET_WM_PID", True);
    if (property == None)
        return 0;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    // Asks for one 32-bit item. Xlib hands back 32-bit items as longs, so data is read as unsigned
    // long. A different type, format or count leaves pid at 0.
    if (XGetWindowProperty(d, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr)
    {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return pid;
}

// Visits every viewable window at or below window, depth levels deep, until
// visit returns true; returns the window it stopped at, else 0.
template <typename Visit>
Window findViewable(Display* d, Window window, int depth, const Visit& visit)
{
    XWindowAttributes attributes{};
    // An unviewable window ends the search of its whole subtree, since none of its descendants can
    // be viewable either.
    if (XGetWindowAttributes(d, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return 0;
    if (visit(window))
        return window;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // With topLevelDepth 3, the root is visited at depth 3 and its great-grandchildren at depth 0.
    // Those are visited but not opened. A failed XQueryTree ends only this branch.
    if (depth == 0 || XQueryTree(d, window, &root, &parent, &children, &count) == 0)
        return 0;

    Window found = 0;
    // Children come in stacking order, bottom first, and the loop stops at the first match found
    // in any subtree.
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findViewable(d, children[i], depth - 1, visit);
    if (children != nullptr)
        XFree(children);
    return found;
}

// A window manager puts each top-level window into a frame of its own: a few
// levels below the root are enough.
constexpr int topLevelDepth = 3;

// Returns the first viewable window within topLevelDepth levels whose title equals title exactly,
// or 0.
Window findTitled(Display* d, const std::string& title)
{
    return findViewable(d, DefaultRootWindow(d), topLevelDepth,
                        [&](Window w) { return titleOf(d, w) == title; });
}

// Presses and releases one key, with Shift held when asked.
bool typeKey(Display* d, KeySym symbol, bool shifted)
{
    const auto key = XKeysymToKeycode(d, symbol);
    const auto shift = XKeysymToKeycode(d, XK_Shift_L);
    // A keysym with no keycode in the current keyboard map cannot be typed, so the key fails
    // before any event is sent.
    if (key == 0 || (shifted && shift == 0))
        return false;
    if (shifted)
        XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(d, shift, False, CurrentTime);
    return true;
}

// The first of a window's child windows; 0 when it has none.
Window firstChild(Display* d, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, window, &root, &parent, &children, &count) == 0)
        return 0;
    // children[0] is the bottom-most child in stacking order.
    const Window first = count > 0 ? children[0] : 0;
    if (children != nullptr)
        XFree(children);
    return first;
}

// Shared by every connection of the process, because the handler is process-wide. It is atomic
// because the handler runs on whichever thread's Xlib call received the error.
std::atomic<int> numErrors{0};

// Counted only: without a window manager the framework asks for properties
// that nothing has defined, which the server answers with an error each time.
int countError(Display*, XErrorEvent*)
{
    ++numErrors;
    return 0;
}
} // namespace

void tolerateErrors()
{
    // Replaces the handler for every connection of the process, the framework's included, until it
    // is replaced again.
    XSetErrorHandler(countError);
}

int getNumErrors()
{
    return numErrors.load();
}

bool isAvailable()
{
    // The test connection is closed again at once by DisplayPtr's destructor.
    return openDisplay() != nullptr;
}

bool capture(unsigned long window, Pixels& result)
{
    const auto d = openDisplay();
    if (d == nullptr)
        return false;

    int x = 0, y = 0, width = 0, height = 0;
    // Fails before reading any pixels when the window is unknown to the server or not viewable.
    return placeOnRoot(d.get(), window, x, y, width, height) &&
           captureArea(d.get(), x, y, width, height, result);
}

bool captureScreen(Pixels& result)
{
    const auto d = openDisplay();
    if (d == nullptr)
        return false;

    const auto screen = DefaultScreen(d.get());
    // Covers the default screen only, from its top-left corner.
    return captureArea(d.get(), 0, 0, DisplayWidth(d.get(), screen), DisplayHeight(d.get(), screen), result);
}

bool click(unsigned long window, int x, int y)
{
    // A drag to the same point: press and release with no motion between them.
    return drag(window, x, y, x, y);
}

bool drag(unsigned long window, int fromX, int fromY, int toX, int toY)
{
    const auto d = openDisplay();
    if (d == nullptr)
        return false;

    int left = 0, top = 0, width = 0, height = 0;
    // With window 0, left and top stay 0, so the points are taken as root coordinates.
    if (window != 0 && !placeOnRoot(d.get(), window, left, top, width, height))
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Without the XTest extension no fake events can be sent, so nothing is attempted.
    if (!XTestQueryExtension(d.get(), &eventBase, &errorBase, &major, &minor))
        return false;

    // Screen -1 means the screen the pointer is on; button 1 is the left button.
    XTestFakeMotionEvent(d.get(), -1, left + fromX, top + fromY, CurrentTime);
    XTestFakeButtonEvent(d.get(), 1, True, CurrentTime);
    if (toX != fromX || toY != fromY)
        XTestFakeMotionEvent(d.get(), -1, left + toX, top + toY, CurrentTime);
    XTestFakeButtonEvent(d.get(), 1, False, CurrentTime);
    // Waits until the server has handled the fake events before the connection is closed.
    XSync(d.get(), False);
    return true;
}

bool isWindowShown(const std::string& title)
{
    const auto d = openDisplay();
    return d != nullptr && findTitled(d.get(), title) != 0;
}

bool findShownWindow(const std::string& title, int& x, int& y, int& width, int& height)
{
    const auto d = openDisplay();
    if (d == nullptr)
        return false;
    const auto window = findTitled(d.get(), title);
    return window != 0 && placeOnRoot(d.get(), window, x, y, width, height);
}

std::vector<std::string> shownWindowsOfThisProcess()
{
    std::vector<std::string> titles;
    const auto d = openDisplay();
    if (d == nullptr)
        return titles;

    // Compared with each window's _NET_WM_PID, so windows that do not set it never match.
    const auto self = static_cast<unsigned long>(getpid());
    findViewable(d.get(), DefaultRootWindow(d.get()), topLevelDepth,
                 [&](Window w)
                 {
                     if (processOf(d.get(), w) == self)
                         titles.push_back(titleOf(d.get(), w));
                     // Always false, so the walk covers every viewable window in range. Windows
                     // without a name add empty strings.
                     return false;
                 });
    return titles;
}

bool typeText(const std::string& text)
{
    const auto d = openDisplay();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (d == nullptr || !XTestQueryExtension(d.get(), &eventBase, &errorBase, &major, &minor))
        return false;

    for (const char c : text)
    {
        const auto u = static_cast<unsigned char>(c);
        KeySym symbol = NoSymbol;
        // A letter is looked up by its lower-case keysym name, so 'A' and 'a' press the same key
        // and the upper case adds Shift below.
        if (std::isalnum(u) != 0)
            symbol = XStringToKeysym(std::string(1, static_cast<char>(std::tolower(u))).c_str());
        else if (c == '.')
            symbol = XK_period;
        else if (c == '-')
            symbol = XK_minus;
        else if (c == ' ')
            symbol = XK_space;
        // Any other character returns false here, after the characters before it have already been
        // typed.
        if (symbol == NoSymbol || !typeKey(d.get(), symbol, std::isupper(u) != 0))
            return false;
    }
    XSync(d.get(), False);
    return true;
}

bool childSize(unsigned long window, int& width, int& height)
{
    const auto d = openDisplay();
    if (d == nullptr)
        return false;

    const Window first = firstChild(d.get(), window);
    int x = 0, y = 0;
    // The child's root position is discarded; only its size and its being viewable count.
    return first != 0 && placeOnRoot(d.get(), first, x, y, width, height);
}

bool resizeChild(unsigned long window, int width, int height)
{
    const auto d = openDisplay();
    if (d == nullptr || width <= 0 || height <= 0)
        return false;

    const Window first = firstChild(d.get(), window);
    int x = 0, y = 0, shownWidth = 0, shownHeight = 0;
    // placeOnRoot serves only to check that the child is viewable; its outputs are not used.
    if (first == 0 || !placeOnRoot(d.get(), first, x, y, shownWidth, shownHeight))
        return false;
    XResizeWindow(d.get(), first, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Waits for the server to take the resize before the connection closes.
    XSync(d.get(), False);
    return true;
}
} // namespace grelvane::host::screen
