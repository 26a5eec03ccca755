#include <X11/Xlib.h>

// The X server's own pointer, for tests that must put it where their mouse events go: the
// framework asks the server where the pointer is when it decides what lies under it.
namespace xpointer
{
void moveTo (int screenX, int screenY)
{
    static Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, screenX, screenY);
    XSync (display, False);
}
} // namespace xpointer
