#pragma once

// Include it after the test framework and JUCE: X11 defines macros (None, Bool) they use as names.
#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

/** The X server's own pointer and keyboard (XTest), on a connection of its own: the events reach
    windows as a user's do, also while the test's message thread sits in a modal loop. Each call
    returns once the server has the event; waiting for its effect is the caller's. */
struct XTestInput
{
    XTestInput() : display (XOpenDisplay (nullptr)) {}

    ~XTestInput()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    XTestInput (const XTestInput&) = delete;
    XTestInput& operator= (const XTestInput&) = delete;

    bool hasXTest() const
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        return display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    }

    void moveTo (juce::Point<int> screen) const
    {
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
        XSync (display, False);
    }

    void button (unsigned int which, bool down) const
    {
        XTestFakeButtonEvent (display, which, down ? True : False, CurrentTime);
        XSync (display, False);
    }

    /** Presses and releases a key, with Shift held around it when shifted. */
    void key (KeySym symbol, bool shifted = false) const
    {
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);
        const auto code = XKeysymToKeycode (display, symbol);

        if (shifted)
            XTestFakeKeyEvent (display, shift, True, CurrentTime);

        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);

        if (shifted)
            XTestFakeKeyEvent (display, shift, False, CurrentTime);

        XSync (display, False);
    }

    Display* display;
};
