// A host that attaches the editor's view to its own run loop (Linux::IRunLoop), as hosts on Linux
// do: from then on the plug-in's message thread is the host's UI thread. Host calls from the
// host's other threads never wait for it, whatever the UI thread is doing: waiting for a lock of
// the host's, calling into the plug-in, or not running its loop at all. A host that hangs here
// would hang CI too, so a watchdog ends the program with a failure instead.
// The TSan stage builds the bundle and this test with ThreadSanitizer: any race fails it there.

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include "host/HostPresetFiles.h"
#include "host/PlainPlugFrame.h"
#include "host/RawVST3Instance.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace
{
using namespace std::chrono_literals;

/** Ends the program with a failure when the scope has not been left in time. */
class Watchdog
{
public:
    explicit Watchdog (const char* whatIn, std::chrono::seconds limit = 60s)
        : what (whatIn),
          thread ([this, limit]
          {
              std::unique_lock<std::mutex> lock (mutex);

              if (! condition.wait_for (lock, limit, [this] { return done; }))
              {
                  std::fprintf (stderr, "FAILED: the host hangs: %s\n", what);
                  std::fflush (stderr);
                  std::_Exit (3);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        condition.notify_all();
        thread.join();
    }

private:
    const char* what;
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    std::thread thread;
};

/** A component handler of the host's, owned by the test. */
class TestComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Vst::IComponentHandler::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            *obj = this;
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

/** The host's component handler: it takes the host's own lock for every call from the plug-in. */
class LockingComponentHandler : public TestComponentHandler
{
public:
    explicit LockingComponentHandler (std::mutex& lockIn) : hostLock (lockIn) {}

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return locked(); }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override { return locked(); }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return locked(); }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return locked(); }

    std::atomic<int> calls { 0 };

private:
    Steinberg::tresult locked()
    {
        const std::lock_guard<std::mutex> lock (hostLock);
        ++calls;
        return Steinberg::kResultOk;
    }

    std::mutex& hostLock;
};

/** The host's component handler as a host keeps its automation: the open edit of each parameter,
    and every beginEdit that came while one was open and every endEdit that came with none. */
class GestureCountingHandler : public TestComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (std::exchange (open[id], true))
            ++unbalanced[id];

        ++begins[id];
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (! std::exchange (open[id], false))
            ++unbalanced[id];

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }

    bool isOpen (Steinberg::Vst::ParamID id)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return open[id];
    }

    int beginsOf (Steinberg::Vst::ParamID id)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return begins[id];
    }

    /** Every parameter with an edit still open or an unbalanced call, with their numbers. */
    std::string faults()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::string text;

        for (const auto& [id, count] : unbalanced)
            if (count > 0)
                text += "parameter " + std::to_string (id) + ": " + std::to_string (count) + " unbalanced; ";

        for (const auto& [id, isOpen] : open)
            if (isOpen)
                text += "parameter " + std::to_string (id) + " left open; ";

        return text;
    }

private:
    std::mutex mutex;
    std::map<Steinberg::Vst::ParamID, bool> open;
    std::map<Steinberg::Vst::ParamID, int> unbalanced, begins;
};

class VST3HostRunLoop : public RawVST3Test
{
protected:
    void SetUp() override
    {
        RawVST3Test::SetUp();

        if (HasFatalFailure())
            return;

        writePreset ("Alpha", 0.25);
        writePreset ("Beta", 0.75);

        display = XOpenDisplay (nullptr);

        if (display == nullptr)
        {
            if (std::getenv ("HISSGARDEN_X_SERVER") != nullptr)
                FAIL() << "no X server";

            GTEST_SKIP() << "no display";
        }

        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);
    }

    void TearDown() override
    {
        if (display != nullptr)
        {
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
        }

        RawVST3Test::TearDown();
    }

    /** Opens the editor's view and attaches it to the host's window and run loop, on this thread. */
    void attach (RawVST3Instance& instance)
    {
        instance.openEditor();
        ASSERT_NE (instance.view, nullptr);
        instance.view->setFrame (&frame);
        ASSERT_EQ (instance.view->attached (reinterpret_cast<void*> (parent), Steinberg::kPlatformTypeX11EmbedWindowID),
                   Steinberg::kResultTrue);
        ASSERT_TRUE (frame.hasHandlers()) << "the plug-in runs its events in the host's loop";
        frame.runFor (200ms);
    }

    /** Removes the view from the host's window, releases it, and runs the loop a little. */
    void detach (RawVST3Instance& instance)
    {
        if (instance.view == nullptr)
            return;

        instance.view->removed();
        instance.view->setFrame (nullptr);
        instance.closeEditor();
        frame.runFor (50ms);
    }

    /** Runs work on a host thread of its own while the UI thread runs uiTurn and the host's loop
        between turns, until the work is done. */
    void runWithUIThread (const std::function<void()>& work, const std::function<void()>& uiTurn)
    {
        std::atomic<bool> done { false };
        std::thread worker ([&] { work(); done = true; });

        while (! done)
        {
            uiTurn();
            frame.runFor (2ms);
        }

        worker.join();
    }

    /** The state of stateWithTone (0.4) in place, every parameter in range; then detach. */
    void expectRestoredThenDetach (RawVST3Instance& instance)
    {
        EXPECT_EQ (instance.presetAndTone().first, "Beta");
        EXPECT_NEAR (instance.presetAndTone().second, 0.4, 1.0e-6);
        instance.expectParametersInRange();
        detach (instance);
    }

    Display* display = nullptr;
    ::Window parent = 0;
    PlainPlugFrame frame;
};

/** The restored state of the test: Beta loaded, Tone moved on to this value. */
juce::MemoryBlock stateWithTone (double tone)
{
    RawVST3Instance saver;
    saver.chooseProgram (1);
    saver.controller->setParamNormalized (saver.toneID, tone);
    return saver.getState();
}
} // namespace

// The host serialises its calls into the instance with a lock of its own. A worker holds it for
// state and program calls, while the UI thread waits for it to set a parameter.
TEST_F (VST3HostRunLoop, AWorkerHoldingTheHostsLockNeverWaitsForTheUIThread)
{
    RawVST3Instance instance;
    ASSERT_EQ (instance.numPrograms, 2);
    attach (instance);
    const auto state = stateWithTone (0.4);
    std::mutex hostLock;

    {
        const Watchdog watchdog ("a worker holds the host's lock");
        runWithUIThread ([&]
        {
            for (int turn = 0; turn < 50; ++turn)
            {
                const std::lock_guard<std::mutex> lock (hostLock);
                instance.getState();
                instance.setState (state);
                instance.chooseProgram (turn % 2);
                instance.getState();
            }
        },
        [&]
        {
            const std::lock_guard<std::mutex> lock (hostLock);
            instance.controller->setParamNormalized (instance.levelID, 0.5);
        });
    }

    // A restore has applied its values and named its preset when it returns.
    instance.setState (state);
    expectRestoredThenDetach (instance);
}

// The plug-in calls into the host (its component handler takes the host's lock) from the UI thread
// while a worker holds that lock and restores a state.
TEST_F (VST3HostRunLoop, ARestoreNeverWaitsForTheUIThreadCallingIntoTheHost)
{
    RawVST3Instance instance;
    ASSERT_EQ (instance.numPrograms, 2);
    std::mutex hostLock;
    LockingComponentHandler handler (hostLock);
    instance.controller->setComponentHandler (&handler);
    attach (instance);
    const auto state = stateWithTone (0.4);

    {
        const Watchdog watchdog ("a worker restores while the plug-in calls into the host");
        int turn = 0;
        runWithUIThread ([&]
        {
            for (int i = 0; i < 50; ++i)
            {
                const std::lock_guard<std::mutex> lock (hostLock);
                instance.setState (state);
                std::this_thread::sleep_for (1ms);
            }
        },
        [&]
        {
            // A program chosen in the host's window: the plug-in loads it on this thread and tells
            // the host of each change through the handler.
            instance.chooseProgram (turn++ % 2);
        });
    }

    EXPECT_GT (handler.calls.load(), 0) << "the plug-in called into the host";
    detach (instance);
    instance.controller->setComponentHandler (nullptr);
}

// VST3 lets a host remove the view and attach it again later. In between nothing turns the
// plug-in's messages, and host calls from a worker still return, with their effect in place.
TEST_F (VST3HostRunLoop, HostCallsReturnWhileTheViewIsRemovedButKept)
{
    RawVST3Instance instance;
    ASSERT_EQ (instance.numPrograms, 2);
    attach (instance);
    ASSERT_EQ (instance.view->removed(), Steinberg::kResultTrue);

    const auto state = stateWithTone (0.4);

    {
        const Watchdog watchdog ("the view is removed but kept");
        std::thread worker ([&]
        {
            instance.chooseProgram (0);
            EXPECT_EQ (instance.presetAndTone().first, "Alpha");
            instance.setState (state);
            instance.setComponentState (state);
            EXPECT_EQ (instance.presetAndTone().first, "Beta");
            EXPECT_NEAR (instance.presetAndTone().second, 0.4, 1.0e-6);
            instance.controller->setParamNormalized (instance.levelID, 0.3);
        });
        worker.join();
    }

    ASSERT_EQ (instance.view->attached (reinterpret_cast<void*> (parent), Steinberg::kPlatformTypeX11EmbedWindowID),
               Steinberg::kResultTrue);
    frame.runFor (300ms);
    expectRestoredThenDetach (instance);
}

// State, program and parameter calls from two host threads while the UI thread opens the editor,
// runs its loop and closes it again, over and over.
TEST_F (VST3HostRunLoop, TwoHostThreadsWhileTheEditorOpensAndCloses)
{
    RawVST3Instance instance;
    ASSERT_EQ (instance.numPrograms, 2);
    const auto state = stateWithTone (0.4);
    std::atomic<bool> stop { false };

    const Watchdog watchdog ("two host threads while the editor opens and closes", 120s);

    std::thread components ([&]
    {
        for (int turn = 0; ! stop; ++turn)
        {
            const auto saved = instance.getState();
            instance.setState (turn % 3 == 0 ? state : saved);
            std::this_thread::sleep_for (1ms);
        }
    });

    std::thread controls ([&]
    {
        for (int turn = 0; ! stop; ++turn)
        {
            instance.controller->setParamNormalized (instance.levelID, (double) (turn % 11) / 10.0);
            instance.chooseProgram (turn % 2);
            instance.controller->getParamNormalized (instance.programID);
            std::this_thread::sleep_for (1ms);
        }
    });

    for (int round = 0; round < 8; ++round)
    {
        attach (instance);
        frame.runFor (100ms);
        detach (instance);
    }

    stop = true;
    components.join();
    controls.join();
    frame.runFor (100ms);
    instance.expectParametersInRange();
}

// The host's UI thread restores states over and over while a worker loads programs and restores
// too, with and without the user holding a knob: each parameter's edits reach the host as whole
// pairs, never an end without a beginning nor a second beginning, and none stays open.
TEST_F (VST3HostRunLoop, EditsStayWholeWhileTheUIThreadRestoresAndAWorkerLoads)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE (XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor)) << "no XTest";

    // The X server's own pointer, as a user moves it.
    const auto moveTo = [this] (int x, int y) { XTestFakeMotionEvent (display, -1, x, y, CurrentTime); XSync (display, False); };
    const auto button = [this] (bool down) { XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime); XSync (display, False); };

    for (const auto held : { false, true })
    {
        SCOPED_TRACE (held ? "Tone held" : "nothing held");
        RawVST3Instance instance;
        ASSERT_EQ (instance.numPrograms, 2);
        GestureCountingHandler handler;
        instance.controller->setComponentHandler (&handler);
        attach (instance);
        const auto state = stateWithTone (0.4);

        // The Tone knob of the editor, which sits at the host window's corner at its default size.
        const int toneX = 80, toneY = 150;

        if (held)
        {
            moveTo (toneX, toneY);
            button (true);

            for (int step = 1; step <= 3; ++step)
            {
                moveTo (toneX, toneY - 8 * step);
                frame.runFor (40ms);
            }

            ASSERT_TRUE (handler.isOpen (instance.toneID)) << "the knob is held";
        }

        {
            // Far longer than the loop takes, also in a ThreadSanitizer build on a busy machine.
            const Watchdog watchdog ("restores against program loads", 360s);
            std::atomic<bool> stop { false };

            std::thread worker ([&]
            {
                for (int turn = 0; ! stop; ++turn)
                {
                    if (turn % 5 == 4)
                        instance.setState (state);
                    else
                        instance.chooseProgram (turn % 2);

                    // A host's worker loads when asked, not in a spin: many loads land within
                    // each turn of the UI thread's loop all the same.
                    std::this_thread::sleep_for (200us);
                }
            });

            for (int restore = 0; restore < 1000; ++restore)
            {
                instance.setState (state);
                frame.runFor (1ms);
            }

            stop = true;
            worker.join();
        }

        if (held)
        {
            // The rest of the press changes nothing and tells the host nothing.
            const auto begins = handler.beginsOf (instance.toneID);
            moveTo (toneX, toneY - 60);
            frame.runFor (40ms);
            button (false);
            frame.runFor (100ms);
            EXPECT_EQ (handler.beginsOf (instance.toneID), begins);
        }

        frame.runFor (300ms);
        EXPECT_EQ (handler.faults(), "");
        detach (instance);
        instance.controller->setComponentHandler (nullptr);
    }
}
