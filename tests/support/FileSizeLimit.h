#pragma once

#include <csignal>
#include <sys/resource.h>

/** Makes every file write beyond a number of bytes fail, even for root, while it exists; the
    writes come up short instead of stopping the process. */
struct FileSizeLimit
{
    explicit FileSizeLimit (rlim_t maxBytes = 16)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = maxBytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};
