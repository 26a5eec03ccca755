#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace statetest
{
/** A preset worker process (tests/state/worker) with the test's HOME, killed (SIGKILL) when it is
    still running at the end. */
class Worker
{
public:
    explicit Worker (std::vector<std::string> arguments)
    {
        int out[2], in[2];
        EXPECT_EQ (::pipe2 (out, O_CLOEXEC), 0);
        EXPECT_EQ (::pipe2 (in, O_CLOEXEC), 0);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
        posix_spawn_file_actions_adddup2 (&actions, in[0], 0);

        arguments.insert (arguments.begin(), PRESET_WORKER_PATH);
        std::vector<char*> argv;

        for (auto& a : arguments)
            argv.push_back (a.data());

        argv.push_back (nullptr);
        EXPECT_EQ (::posix_spawn (&pid, PRESET_WORKER_PATH, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy (&actions);
        ::close (out[1]);
        ::close (in[0]);
        output = out[0];
        input = in[1];
    }

    ~Worker()
    {
        ::close (input);
        kill();
        ::close (output);
    }

    Worker (const Worker&) = delete;
    Worker& operator= (const Worker&) = delete;

    /** Writes text to its standard input; false when it has ended. */
    bool write (const std::string& text)
    {
        ::signal (SIGPIPE, SIG_IGN);
        return ::write (input, text.data(), text.size()) == (ssize_t) text.size();
    }

    /** The next line it prints; empty when it ends first, or prints nothing for 20 s (hung). */
    std::string readLine()
    {
        std::string line;
        char c = 0;

        for (;;)
        {
            pollfd p { output, POLLIN, 0 };

            if (::poll (&p, 1, 20000) <= 0 || ::read (output, &c, 1) != 1 || c == '\n')
                return line;

            line += c;
        }
    }

    void kill()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            wait();
        }
    }

    /** Waits for its end; its exit status, or 128 + the signal that ended it. */
    int wait()
    {
        int status = 0;

        if (pid > 0 && ::waitpid (pid, &status, 0) == pid)
        {
            pid = -1;
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        }

        return -1;
    }

private:
    pid_t pid = -1;
    int output = -1, input = -1;
};

} // namespace statetest
