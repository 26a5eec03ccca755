#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <cstdio>

// JUCE installs X error handlers only for a JUCEApplication. Xlib's default handler would end
// this console program on the first X error (for example a window gone by the time a request
// for it arrives), so count and report them instead.
namespace xerrors
{
std::atomic<int> count { 0 };
std::atomic<int> missingAtoms { 0 };

namespace
{
int onError (Display* display, XErrorEvent* event)
{
    // Without a window manager JUCE reads and writes window properties through atoms that only
    // a window manager creates; those requests fail harmlessly.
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

const bool installed = []
{
    XSetErrorHandler (onError);
    XSetIOErrorHandler (onIOError);
    return true;
}();
} // namespace
} // namespace xerrors
