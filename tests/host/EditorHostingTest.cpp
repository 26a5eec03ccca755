#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "PlainPlugFrame.h"
#include "PlainVST3Host.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>

// The editor as a host opens it: through JUCE's VST3 hosting of the built bundle, and attached
// to the window of a plain Xlib host.
namespace
{
juce::File getEditorTestBundle()
{
    return juce::File (HISSGARDEN_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}
} // namespace

TEST (VST3Editor, OpensAndClosesThroughTheHostInterface)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, getEditorTestBundle().getFullPathName());
    ASSERT_EQ (descriptions.size(), 1);

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (instance->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // The host window takes the size the plug-in's view reports: the editor's initial size.
        EXPECT_EQ (editor->getWidth(), 500);
        EXPECT_EQ (editor->getHeight(), 346);

        instance->editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
    }

    instance.reset();
}

// A host that uses Xlib directly: no toolkit, Xlib's default error handler (any X error ends the
// host), on an X server without a window manager on which nobody has created the window
// manager's atoms (WM_PROTOCOLS, WM_STATE, _NET_WM_WINDOW_TYPE and the like). The editor's view
// is attached to a window of the host and must come up inside it.
TEST (PlainXlibHost, AttachesTheEditorToItsWindowOnABareServer)
{
    // Set by the CTest entry that starts a fresh virtual X server for this test alone.
    const bool bareServerPromised = std::getenv ("HISSGARDEN_BARE_X_SERVER") != nullptr;

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        if (bareServerPromised)
            FAIL() << "no X server";

        GTEST_SKIP() << "no display";
    }

    const bool bare = XInternAtom (display, "WM_PROTOCOLS", True) == None
                   && XInternAtom (display, "WM_STATE", True) == None
                   && XInternAtom (display, "_NET_WM_WINDOW_TYPE", True) == None;

    if (! bare)
    {
        XCloseDisplay (display);

        if (bareServerPromised)
            FAIL() << "the X server already has the window manager's atoms";

        GTEST_SKIP() << "the X server is not bare";
    }

    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow (display, parent);
    XSync (display, False);

    PlainVST3Host host;
    ASSERT_TRUE (host.load()) << host.error();
    ASSERT_TRUE (host.createInstance()) << host.error();

    auto* view = host.createView();
    ASSERT_NE (view, nullptr);

    PlainPlugFrame frame;
    view->setFrame (&frame);
    ASSERT_EQ (view->isPlatformTypeSupported (Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
    ASSERT_EQ (view->attached (reinterpret_cast<void*> (parent), Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
    EXPECT_TRUE (frame.hasHandlers()) << "the plug-in runs its events in the host's loop";

    frame.runFor (std::chrono::milliseconds (1500));
    XSync (display, False);

    // The editor's window is the one child of the host's window, shown, at the editor's size.
    ::Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    XQueryTree (display, parent, &root, &parentOfParent, &children, &numChildren);
    ASSERT_EQ (numChildren, 1u);

    XWindowAttributes attributes {};
    XGetWindowAttributes (display, children[0], &attributes);
    XFree (children);
    EXPECT_EQ (attributes.map_state, IsViewable);
    EXPECT_EQ (attributes.width, 500);
    EXPECT_EQ (attributes.height, 346);

    Steinberg::ViewRect size {};
    ASSERT_EQ (view->getSize (&size), Steinberg::kResultTrue);
    EXPECT_EQ (size.getWidth(), 500);
    EXPECT_EQ (size.getHeight(), 346);

    EXPECT_EQ (view->removed(), Steinberg::kResultTrue);
    view->setFrame (nullptr);
    view->release();
    frame.runFor (std::chrono::milliseconds (100));

    host.destroyInstance();
    EXPECT_TRUE (host.unload()) << host.error();

    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}
