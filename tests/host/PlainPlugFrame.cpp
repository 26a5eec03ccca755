/*
 * Runs a one-thread event loop over the descriptors and timers the plug-in registers through the
 * frame's Linux::IRunLoop face. registerEventHandler and registerTimer append entries, and the
 * unregister calls drop every entry of that handler. runFor polls the descriptors until the
 * earliest timer or the end, then calls the handlers of ready descriptors and of due timers.
 * resizeView records the request and hands it back to the view; queryInterface gives out this same
 * object as IPlugFrame and as IRunLoop.
 */
#include "PlainPlugFrame.h"

#include <poll.h>

#include <algorithm>

using namespace Steinberg;

void PlainPlugFrame::runFor (std::chrono::milliseconds duration)
{
    using Clock = std::chrono::steady_clock;
    // The end is fixed once, so a duration of zero runs no round at all.
    const auto end = Clock::now() + duration;

    for (auto now = Clock::now(); now < end; now = Clock::now())
    {
        // poll sleeps only until the nearest timer: with the end 500 ms away and a timer due in 20
        // ms, the wait is 20 ms.
        auto wakeUp = end;

        for (const auto& timer : timers)
            wakeUp = std::min (wakeUp, timer.due);

        std::vector<pollfd> fds;

        for (const auto& entry : handlers)
            fds.push_back ({ entry.second, POLLIN, 0 });

        // An overdue timer gives a negative timeout, which poll would take as an endless wait;
        // clamping to 0 makes it return at once.
        const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds> (wakeUp - now).count();
        ::poll (fds.data(), (nfds_t) fds.size(), (int) std::max<long long> (0, timeout));

        // A handler may register or unregister others: the loop works on what it saw.
        const auto ready = handlers;

        // fds[i] was built from handlers[i], and nothing changes handlers during poll, so ready[i]
        // is the entry whose descriptor fds[i] holds.
        for (size_t i = 0; i < fds.size() && i < ready.size(); ++i)
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                ready[i].first->onFDIsSet (ready[i].second);

        const auto dueTimers = timers;

        for (const auto& timer : dueTimers)
        {
            // Each timer is checked against the clock again, since the handlers called before it
            // take time.
            if (timer.due > Clock::now())
                continue;

            timer.handler->onTimer();

            // The next due time counts from after the call, for every entry of that handler, so a
            // slow handler does not pile up missed ticks.
            for (auto& t : timers)
                if (t.handler == timer.handler)
                    t.due = Clock::now() + t.interval;
        }
    }
}

tresult PLUGIN_API PlainPlugFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;

    // Kept for the test to read; the view's own answer is what the frame returns.
    requestedSize = *newSize;
    return view->onSize (newSize);
}

tresult PLUGIN_API PlainPlugFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    handlers.emplace_back (handler, fd);
    return kResultOk;
}

tresult PLUGIN_API PlainPlugFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Removes every entry of this handler, whatever its descriptor.
    handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& e) { return e.first == handler; }),
                    handlers.end());
    return kResultOk;
}

tresult PLUGIN_API PlainPlugFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    const auto interval = std::chrono::milliseconds (milliseconds);
    // The first call comes one interval after registration, not at once.
    timers.push_back ({ handler, interval, std::chrono::steady_clock::now() + interval });
    return kResultOk;
}

tresult PLUGIN_API PlainPlugFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; }),
                  timers.end());
    return kResultOk;
}

tresult PLUGIN_API PlainPlugFrame::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *obj = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }

    if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}
