// A host that breaks the VST3 rules: it destroys the window that holds the plug-in's view before it
// calls removed(), or never calls removed() and lets the view go as it shuts down. Each request on
// the dead window fails; a host with Xlib's default error handling ends right there, in the middle
// of the editor's destruction. Here the host's X error handler counts them without ending the
// program, as a host built on xcb sees them.

#include <gtest/gtest.h>

#include "gui/XErrorHandler.h"
#include "host/PlainPlugFrame.h"
#include "host/RawVST3Instance.h"

#include <X11/Xlib.h>

#include <chrono>

namespace
{
using namespace std::chrono_literals;

/** The host's own connection, open as long as the host runs: a virtual X server with no client
    left resets itself, and refuses connections while it does. */
struct HostConnection
{
    HostConnection() : display (XOpenDisplay (nullptr)) {}

    ~HostConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* const display;
};

/** A top-level window of the host's, shown. */
struct HostWindow
{
    explicit HostWindow (Display* hostDisplay) : display (hostDisplay)
    {
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, 500, 346, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow() { destroy(); }

    void destroy()
    {
        if (window != 0)
            XDestroyWindow (display, window);

        window = 0;
        XSync (display, False);
    }

    Display* const display;
    Window window = 0;
};

using DeadHostWindow = RawVST3Test;

/** How the host lets the view go once its window is gone. */
enum class Goodbye
{
    removedThenReleased, // the calls in the right order, only late
    releasedWithoutRemoved // as a host's exit does
};
} // namespace

TEST_F (DeadHostWindow, TheEditorGoesWithoutAskingAnythingOfItsDeadWindow)
{
    xerrors::ScopedHandler errors;
    const HostConnection connection;
    ASSERT_NE (connection.display, nullptr) << "no X server";

    for (const auto goodbye : { Goodbye::removedThenReleased, Goodbye::releasedWithoutRemoved })
    {
        SCOPED_TRACE (goodbye == Goodbye::removedThenReleased ? "removed, then released" : "released without removed");

        HostWindow host (connection.display);

        RawVST3Instance instance;
        instance.openEditor();
        ASSERT_NE (instance.view, nullptr);

        PlainPlugFrame frame;
        instance.view->setFrame (&frame);
        ASSERT_EQ (instance.view->attached ((void*) host.window, Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);

        // The meters keep asking for repaints while the editor is shown, and after its window died.
        frame.runFor (800ms);
        host.destroy();
        frame.runFor (300ms);
        const int failedBefore = xerrors::count;

        if (goodbye == Goodbye::removedThenReleased)
        {
            EXPECT_EQ (instance.view->removed(), Steinberg::kResultTrue);
            instance.view->setFrame (nullptr);
            instance.closeEditor();
            frame.runFor (200ms);
        }
        else
        {
            // The frame dies with the host; what the view registered in its loop is never served again.
            instance.closeEditor();
        }

        // The framework's own window goes with two requests on it that fail (its icon hints, then
        // the window itself); the editor's panels, hidden before they go, ask nothing of it.
        EXPECT_LE (xerrors::count - failedBefore, 2);

        // The instance still works after its editor went this way.
        instance.sync();
    }
}
