#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// The X server's own pointer and buttons, as a user moves and presses them: the framework takes
// where the pointer is and which buttons are held from the server.
namespace xpointer
{
static Display* pointerDisplay()
{
    static Display* display = XOpenDisplay (nullptr);
    return display;
}

void moveTo (int screenX, int screenY)
{
    auto* display = pointerDisplay();

    if (display == nullptr)
        return;

    XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, screenX, screenY);
    XSync (display, False);
}

void hold (bool left, bool right)
{
    auto* display = pointerDisplay();
    static bool leftHeld = false, rightHeld = false;

    if (display == nullptr)
        return;

    if (left != leftHeld)
        XTestFakeButtonEvent (display, 1, left ? True : False, CurrentTime);

    if (right != rightHeld)
        XTestFakeButtonEvent (display, 3, right ? True : False, CurrentTime);

    leftHeld = left;
    rightHeld = right;
    XSync (display, False);
}
} // namespace xpointer
