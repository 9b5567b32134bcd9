// Runs kovra_demo as its users do, from the directory of its operator files: with a
// given standard input, or on a pseudo-terminal the test types into. A run that
// does not end within its limit is killed and reported, so no test hangs.
#pragma once

#include "PseudoTerminal.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

// Where the build put kovra_demo, and the directory it runs from.
inline constexpr char kDemoProgram[] = KOVRA_DEMO_PROGRAM;
inline constexpr char kDemoDirectory[] = KOVRA_DEMO_DIRECTORY;

// The menu, as the program prints it before each choice, with the input prompt.
inline const std::string kMenuPrompt =
    "\n\n"
    " --------------------------------\n"
    "|||| Kovra Demonstration Menu ||||\n"
    " --------------------------------\n"
    "\n"
    "10 -- Command Line\n"
    "20 -- External Operator Demo\n"
    "30 -- External Variable Demo\n"
    "40 -- Recursive Operator Demo\n"
    "50 -- Multiple Context Demo\n"
    "60 -- Select-Case Demo\n"
    "70 -- Performance Test\n"
    "80 -- Data Type Sizes\n"
    "90 -- Life Game Demo\n"
    "\n"
    "99 -- Quit\n"
    "\n"
    "Selection > ";

struct SDemoRun {
    bool bEnded;  // false: killed at the limit
    int nExitStatus;
    std::string strOutput;
};

// Starts kovra_demo in 'pszDirectory' with 'nInput' as its standard input and
// 'nOutput' as its standard output and error; returns its process id, -1 on failure.
inline pid_t StartDemo(int nInput, int nOutput, bool bOwnTerminal, const char* pszDirectory = kDemoDirectory)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (bOwnTerminal)
        setsid();
    if (chdir(pszDirectory) != 0 || dup2(nInput, STDIN_FILENO) < 0 || dup2(nOutput, STDOUT_FILENO) < 0 ||
        dup2(nOutput, STDERR_FILENO) < 0)
        _exit(127);
    execl(kDemoProgram, kDemoProgram, static_cast<char*>(nullptr));
    _exit(127);
}

// Waits for the process 'pid' for at most 'tLimit'; kills it when it has not ended.
inline bool AwaitDemo(pid_t pid, int* pnExitStatus, std::chrono::seconds tLimit)
{
    const auto tEnd = std::chrono::steady_clock::now() + tLimit;
    int nStatus = 0;
    while (waitpid(pid, &nStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > tEnd) {
            kill(pid, SIGKILL);
            waitpid(pid, &nStatus, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    *pnExitStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return true;
}

inline std::string ReadWhole(std::FILE* pFile)
{
    std::string strText;
    std::rewind(pFile);
    char aChunk[4096];
    for (std::size_t n; (n = std::fread(aChunk, 1, sizeof aChunk, pFile)) > 0;)
        strText.append(aChunk, n);
    return strText;
}

// Runs kovra_demo in 'pszDirectory' on 'strInput', which ends where the text ends.
inline SDemoRun RunDemoIn(const char* pszDirectory, const std::string& strInput,
                          std::chrono::seconds tLimit = std::chrono::seconds(240))
{
    SDemoRun run{false, -1, ""};
    std::FILE* pInput = std::tmpfile();
    std::FILE* pOutput = std::tmpfile();
    if (!pInput || !pOutput)
        return run;
    std::fwrite(strInput.data(), 1, strInput.size(), pInput);
    std::fflush(pInput);
    std::rewind(pInput);
    const pid_t pid = StartDemo(fileno(pInput), fileno(pOutput), false, pszDirectory);
    if (pid > 0)
        run.bEnded = AwaitDemo(pid, &run.nExitStatus, tLimit);
    run.strOutput = ReadWhole(pOutput);
    std::fclose(pInput);
    std::fclose(pOutput);
    return run;
}

// Runs kovra_demo beside its operator files.
inline SDemoRun RunDemo(const std::string& strInput, std::chrono::seconds tLimit = std::chrono::seconds(240))
{
    return RunDemoIn(kDemoDirectory, strInput, tLimit);
}

// kovra_demo on a pseudo-terminal of its own, as a user at a terminal runs it.
class CDemoOnTerminal {
public:
    CDemoOnTerminal()
    {
        if (m_terminal.IsOpen())
            m_pid = StartDemo(m_terminal.Slave(), m_terminal.Slave(), true);
        m_terminal.CloseSlave();  // the program holds the terminal now
    }
    ~CDemoOnTerminal()
    {
        if (m_pid > 0 && !m_bAwaited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    CDemoOnTerminal(const CDemoOnTerminal&) = delete;
    CDemoOnTerminal& operator=(const CDemoOnTerminal&) = delete;

    bool IsRunning() const { return m_pid > 0; }
    bool Type(const std::string& strKeys) { return m_terminal.Type(strKeys); }
    // Everything the terminal showed, up to and including 'strWanted' when it came.
    std::string ReadUntil(const std::string& strWanted) { return m_terminal.ReadUntil(strWanted); }
    // Whether the program ended within 'tLimit', with its status.
    bool Await(int* pnExitStatus, std::chrono::seconds tLimit = std::chrono::seconds(60))
    {
        m_bAwaited = true;
        return AwaitDemo(m_pid, pnExitStatus, tLimit);
    }

private:
    CPseudoTerminal m_terminal;
    pid_t m_pid = -1;
    bool m_bAwaited = false;
};
