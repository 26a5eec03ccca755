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

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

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

/** The host's component handler: it takes the host's own lock for every call from the plug-in. */
class LockingComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    explicit LockingComponentHandler (std::mutex& lockIn) : hostLock (lockIn) {}

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return locked(); }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override { return locked(); }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return locked(); }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return locked(); }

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
