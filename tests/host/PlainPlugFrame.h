#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <utility>
#include <vector>

/**
    The plug frame of a plain Linux host: it takes the view's resize requests and runs the host's
    event loop, in which the plug-in registers its file descriptors and timers (Linux::IRunLoop).
*/
class PlainPlugFrame : public Steinberg::IPlugFrame,
                       public Steinberg::Linux::IRunLoop
{
public:
    /** Runs the loop for about this long: the handlers of ready descriptors and due timers. */
    void runFor (std::chrono::milliseconds duration);

    /** The last size the view asked for, or {}. */
    Steinberg::ViewRect requestedSize {};

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    bool hasHandlers() const { return ! handlers.empty(); }

private:
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };

    std::vector<std::pair<Steinberg::Linux::IEventHandler*, int>> handlers;
    std::vector<Timer> timers;
};
