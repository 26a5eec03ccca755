// Presets added in the editor while a host holds the instance (Save As, import): the host's
// program list and program parameter stay as the VST3 client was built, and a restore of the
// state never loads another preset. The bundle is driven through its raw interfaces, its editor in
// an X window of this test that joins this test's run loop, as a Linux host's editor does, and
// used with the X server's own pointer and keyboard (XTest).

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include "gui/XErrorHandler.h"
#include "gui/XTestInput.h"
#include "host/HostPresetFiles.h"
#include "host/RawVST3Instance.h"

#include <poll.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace
{
using Point = juce::Point<int>;

/** The host's run loop, which a plug-in's editor joins on Linux: the loop watches the plug-in's
    file descriptors and runs its timers on this thread, which so becomes the plug-in's message
    thread, as a host's own thread does. */
class HostRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.handler == handler; }),
                        handlers.end());
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override
    {
        timers.push_back ({ handler, (juce::uint32) milliseconds, juce::Time::getMillisecondCounter() });
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; }),
                      timers.end());
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Linux::IRunLoop::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    /** Serves the plug-in's descriptors and timers for this long. */
    void run (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
        {
            auto watched = handlers;
            std::vector<pollfd> fds;

            for (const auto& h : watched)
                fds.push_back ({ h.fd, POLLIN, 0 });

            ::poll (fds.data(), (nfds_t) fds.size(), 5);

            for (size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0 && isRegistered (watched[i]))
                    watched[i].handler->onFDIsSet (watched[i].fd);

            auto due = timers;

            for (auto& t : due)
            {
                if (juce::Time::getMillisecondCounter() - t.last >= t.interval && isRegistered (t.handler))
                {
                    for (auto& own : timers)
                        if (own.handler == t.handler)
                            own.last = juce::Time::getMillisecondCounter();

                    t.handler->onTimer();
                }
            }
        }
    }

private:
    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };

    struct TimerEntry
    {
        Steinberg::Linux::ITimerHandler* handler;
        juce::uint32 interval, last;
    };

    bool isRegistered (const Handler& h) const
    {
        return std::any_of (handlers.begin(), handlers.end(), [&h] (const auto& o) { return o.handler == h.handler && o.fd == h.fd; });
    }

    bool isRegistered (Steinberg::Linux::ITimerHandler* handler) const
    {
        return std::any_of (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; });
    }

    std::vector<Handler> handlers;
    std::vector<TimerEntry> timers;
};

/** The host's window frame around the plug-in's view, with the host's run loop. */
class HostFrame : public Steinberg::IPlugFrame
{
public:
    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override
    {
        return view != nullptr && newSize != nullptr ? view->onSize (newSize) : Steinberg::kInvalidArgument;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Linux::IRunLoop::iid))
            return runLoop.queryInterface (iid, object);

        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IPlugFrame::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    HostRunLoop runLoop;
};

/** The X server's pointer and keyboard, used as a user would, each step followed by a wait. */
struct XServer : XTestInput
{
    void click (Point screen, unsigned int which = 1)
    {
        // Moved there in steps, as a hand does: a menu follows the pointer before it takes a click.
        for (int dx = -8; dx <= 0; dx += 4)
        {
            moveTo (screen.translated (dx, 0));
            wait (100);
        }

        button (which, true);
        wait (200);
        button (which, false);
        wait (400);
    }

    void pressReturn()
    {
        key (XK_Return);
        wait (100);
    }

    /** The mapped top-level windows of the screen. */
    std::set<Window> topLevelWindows() const
    {
        std::set<Window> result;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes;

                if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    result.insert (children[i]);
            }

            XFree (children);
        }

        return result;
    }

    juce::Rectangle<int> boundsOf (Window window) const
    {
        XWindowAttributes attributes;
        XGetWindowAttributes (display, window, &attributes);
        return { attributes.x, attributes.y, attributes.width, attributes.height };
    }

    std::function<void (int)> wait = [] (int milliseconds) { juce::Thread::sleep (milliseconds); };
};

/** Answers this many dialogs with Return, on a thread of its own: a modal dialog runs its own
    loop inside the host's, so the host's thread is busy until the dialog closes. A dialog is a
    top-level window that is not among those already there; each gets the keyboard and Return
    until it goes. Gives up on a dialog that does not come, or does not go, within a while. */
std::thread answerDialogsWithReturn (int count, std::set<Window> existing)
{
    return std::thread ([count, existing]
    {
        XServer keys;

        for (int answered = 0; answered < count; ++answered)
        {
            Window dialog = 0;

            for (int wait = 0; wait < 200 && dialog == 0; ++wait)
            {
                juce::Thread::sleep (100);

                for (auto window : keys.topLevelWindows())
                    if (existing.count (window) == 0)
                        dialog = window;
            }

            if (dialog == 0)
                return;

            juce::Thread::sleep (300);

            for (int attempt = 0; attempt < 20 && keys.topLevelWindows().count (dialog) != 0; ++attempt)
            {
                XSetInputFocus (keys.display, dialog, RevertToParent, CurrentTime);
                keys.pressReturn();
                juce::Thread::sleep (500);
            }
        }
    });
}

/** The plug-in's editor in a window of this test, as a host shows it. */
class EditorWindow
{
public:
    static constexpr int left = 40, top = 40;

    EditorWindow (RawVST3Instance& i, XServer& x) : instance (i), server (x)
    {
        server.wait = [this] (int milliseconds) { frame.runLoop.run (milliseconds); };

        window = XCreateSimpleWindow (server.display, DefaultRootWindow (server.display), left, top, 500, 346, 0, 0, 0);
        XMapWindow (server.display, window);
        XSync (server.display, False);

        instance.openEditor();

        if (instance.view != nullptr)
        {
            instance.view->setFrame (&frame);
            EXPECT_EQ (instance.view->attached ((void*) window, Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
        }

        server.wait (1500);
    }

    ~EditorWindow()
    {
        if (instance.view != nullptr)
        {
            instance.view->removed();
            instance.view->setFrame (nullptr);
        }

        instance.closeEditor();
        XDestroyWindow (server.display, window);
        XSync (server.display, False);
        server.wait = [] (int milliseconds) { juce::Thread::sleep (milliseconds); };
    }

    /** A point of the editor, at its default size, on the screen. */
    static Point onScreen (Point inEditor) { return inEditor + Point (left, top); }

    /** SAVE AS, taking the proposed name, then closing the notice. */
    void saveAsProposedName()
    {
        auto keys = answerDialogsWithReturn (2, server.topLevelWindows());
        server.click (onScreen ({ 125, 26 }));
        keys.join();
        server.wait (500);
    }

    /** Import Preset from the preset display's menu, then closing the notice. */
    void importPreset()
    {
        const auto before = server.topLevelWindows();
        server.click (onScreen ({ 250, 26 }), 3);

        // The menu: New, a separator, Save, Save As, a separator, Import, Export; separators are
        // 10 pixels high, the items share the rest inside a border of 2.
        for (auto window : server.topLevelWindows())
        {
            if (before.count (window) != 0)
                continue;

            const auto menu = server.boundsOf (window);
            const auto itemHeight = (menu.getHeight() - 4 - 20) / 5;

            auto keys = answerDialogsWithReturn (1, server.topLevelWindows());
            server.click ({ menu.getCentreX(), menu.getY() + 2 + 3 * itemHeight + 20 + itemHeight / 2 });
            keys.join();
            break;
        }

        server.wait (500);
    }

private:
    RawVST3Instance& instance;
    XServer& server;
    HostFrame frame;
    Window window = 0;
};

class VST3ProgramList : public RawVST3Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.hasXTest()) << "no X server with XTest";
        RawVST3Test::SetUp();

        if (HasFatalFailure())
            return;

        // The file chooser on Linux runs zenity; this one answers with the file to import.
        tools.createDirectory();
        const auto zenity = tools.getChildFile ("zenity");
        zenity.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$HISSGARDEN_CHOSEN_FILE\"\n", false, false, "\n");
        zenity.setExecutePermission (true);
        ::setenv ("PATH", (tools.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {})).toRawUTF8(), 1);

        imported = tools.getChildFile ("Imported.crvhgpreset");
        ::setenv ("HISSGARDEN_CHOSEN_FILE", imported.getFullPathName().toRawUTF8(), 1);
    }

    /** The name of the preset the state names, and its Tone value. */
    static std::pair<juce::String, double> presetAndTone (const juce::MemoryBlock& state)
    {
        return RawVST3Instance::presetAndTone (state);
    }

    XServer server;
    juce::File tools { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("tools") };
    juce::File imported;
};
} // namespace

TEST_F (VST3ProgramList, PresetsAddedInTheEditorLeaveTheHostsProgramsAsTheyWere)
{
    for (const int presets : { 0, 1, 2, 5 })
    {
        SCOPED_TRACE (juce::String (presets) + " presets at creation");
        presetFolder().deleteRecursively();
        juce::StringArray created;

        for (int i = 0; i < presets; ++i)
        {
            writePreset ("Preset " + juce::String (i), 0.1 + 0.2 * i);
            created.add ("Preset " + juce::String (i));
        }

        // The file to import, a preset of this system's.
        writePreset ("Imported", 0.3);
        ASSERT_TRUE (presetFolder().getChildFile ("Imported.crvhgpreset").moveFileTo (imported));

        RawVST3Instance instance;
        ASSERT_NE (instance.controller, nullptr);
        int count = 0;
        const auto names = instance.programList (count);
        ASSERT_EQ (count, presets > 0 ? presets : -1);
        ASSERT_EQ (instance.numPrograms, presets > 1 ? presets : 0);

        // The host saves the project and opens it again: the same preset, with the same values,
        // and every parameter, the program parameter among them, inside 0..1.
        auto restoreKeepsThePreset = [&instance]
        {
            const auto state = instance.getState();
            const auto before = presetAndTone (state);
            EXPECT_EQ (before.first, "Imported");
            EXPECT_NEAR (before.second, 0.3, 1.0e-6);

            instance.setState (state);
            instance.setComponentState (state);

            const auto after = presetAndTone (instance.getState());
            EXPECT_EQ (after.first, before.first) << "the restore loaded another preset";
            EXPECT_NEAR (after.second, before.second, 1.0e-6) << "the restore loaded another preset";
            instance.expectParametersInRange();
        };

        {
            const xerrors::ScopedHandler handler;
            EditorWindow editor (instance, server);

            // Tone at 0.4, saved as a new preset under the proposed name, "Untitled".
            instance.controller->setParamNormalized (instance.toneID, 0.4);
            editor.saveAsProposedName();
            ASSERT_TRUE (presetFolder().getChildFile ("Untitled.crvhgpreset").existsAsFile());
            EXPECT_EQ (presetAndTone (instance.getState()).first, "Untitled");

            editor.importPreset();
            ASSERT_TRUE (presetFolder().getChildFile ("Imported.crvhgpreset").existsAsFile());

            SCOPED_TRACE ("editor open");
            restoreKeepsThePreset();
        }

        {
            SCOPED_TRACE ("editor closed");
            restoreKeepsThePreset();
        }

        // The host's list is the one it was given, name by name, and its programs still load. The
        // restored preset is none of them, so the host is still shown program 0, and a request for
        // that one keeps the restored sound: the last program is chosen first.
        int countAfter = 0;
        EXPECT_EQ (instance.programList (countAfter), names);
        EXPECT_EQ (countAfter, count);

        for (int i = instance.numPrograms - 1; i >= 0; --i)
        {
            EXPECT_EQ (instance.programName (i), names[i]);

            instance.chooseProgram (i);
            EXPECT_EQ (presetAndTone (instance.getState()).first, names[i]);
            instance.expectParametersInRange();
        }

        // A new instance lists the added presets too.
        RawVST3Instance next;
        int nextCount = 0;
        auto nextNames = next.programList (nextCount);
        EXPECT_EQ (nextCount, presets + 2);
        nextNames.sort (false);
        auto expected = created;
        expected.addArray (juce::StringArray { "Untitled", "Imported" });
        expected.sort (false);
        EXPECT_EQ (nextNames, expected);
    }
}
