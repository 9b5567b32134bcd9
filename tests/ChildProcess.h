// Runs a piece of a test in a child process, so that a crash or a hang there is a
// failed test and not a dead or hung test program: the child's status, or a kill at
// the limit.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

// How a child ended: its exit code, the signal that ended it, or the limit.
struct SChildEnd {
    bool bExited = false;
    int nExitCode = -1;
    int nSignal = 0;
    bool bTimedOut = false;

    bool Succeeded() const { return bExited && nExitCode == 0; }
    std::string Describe() const
    {
        if (bTimedOut)
            return "killed at the limit";
        if (!bExited)
            return "ended by signal " + std::to_string(nSignal);
        return "exited with " + std::to_string(nExitCode);
    }
};

// Runs 'fnChild' in a fork of the calling process; its result is the child's exit
// code. The child ends with _exit, running no exit hooks of the parent's program.
template <typename F>
SChildEnd RunInChild(F fnChild, std::chrono::seconds tLimit = std::chrono::seconds(60))
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(fnChild());
    SChildEnd tEnd;
    if (pid < 0)
        return tEnd;
    int nStatus = 0;
    auto tDeadline = std::chrono::steady_clock::now() + tLimit;
    while (waitpid(pid, &nStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > tDeadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &nStatus, 0);
            tEnd.bTimedOut = true;
            return tEnd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    tEnd.bExited = WIFEXITED(nStatus);
    tEnd.nExitCode = tEnd.bExited ? WEXITSTATUS(nStatus) : -1;
    tEnd.nSignal = WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0;
    return tEnd;
}
