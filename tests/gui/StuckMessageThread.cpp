// Loaded into the Standalone (LD_PRELOAD) to leave its message thread stuck, as a call into a hung
// mount leaves it: once the file named by HISSGARDEN_STUCK_WHEN exists, the main thread's next wait
// for events (poll) never returns. Signal handlers still run; nothing else changes.

#include <cstdlib>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

extern "C" int poll (struct pollfd* fds, nfds_t count, int timeout)
{
    using Poll = int (*) (struct pollfd*, nfds_t, int);
    static const auto realPoll = reinterpret_cast<Poll> (::dlsym (RTLD_NEXT, "poll"));
    static const char* const trigger = std::getenv ("HISSGARDEN_STUCK_WHEN");

    if (trigger != nullptr && ::gettid() == ::getpid() && ::access (trigger, F_OK) == 0)
        for (;;)
            ::pause();

    return realPoll (fds, count, timeout);
}
