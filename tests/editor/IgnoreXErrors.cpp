// A bare virtual display has no window manager, so the names of the window
// properties a manager would define are unknown to the server, and setting
// them is an error. With no error handler installed (the framework installs
// one only in applications), Xlib ends the process on such an error. Installed
// before anything opens the display; the errors concern only those properties.
#include <X11/Xlib.h>

namespace
{
const auto previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}
