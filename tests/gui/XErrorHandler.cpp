#include "XErrorHandler.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>

namespace xerrors
{
std::atomic<int> count { 0 };
std::atomic<int> missingAtoms { 0 };

namespace
{
XErrorHandler previousHandler = nullptr;
XIOErrorHandler previousIOHandler = nullptr;

int onError (Display* display, XErrorEvent* event)
{
    // Without a window manager JUCE reads and writes window properties of its own windows
    // through atoms that only a window manager creates; those requests fail harmlessly.
    const bool propertyRequest = event->request_code == X_GetProperty || event->request_code == X_ChangeProperty
                              || event->request_code == X_DeleteProperty;

    if (event->error_code == BadAtom && propertyRequest)
    {
        ++missingAtoms;
        return 0;
    }

    char text[256] {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    std::fprintf (stderr, "X error: %s (request %d)\n", text, (int) event->request_code);
    ++count;
    return 0;
}

int onIOError (Display*)
{
    std::fprintf (stderr, "X connection lost\n");
    return 0;
}
} // namespace

ScopedHandler::ScopedHandler()
{
    previousHandler = XSetErrorHandler (onError);
    previousIOHandler = XSetIOErrorHandler (onIOError);
}

ScopedHandler::~ScopedHandler()
{
    XSetErrorHandler (previousHandler);
    XSetIOErrorHandler (previousIOHandler);
}
} // namespace xerrors
