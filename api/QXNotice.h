// Notices: the modal message the library shows its user, made for a console since no
// desktop notification service is at hand. A notice is a framed ASCII text on the
// error stream with a header, a message, a level and one button; when the input and
// the error stream are both terminals it waits for Enter (the button) until its
// time-out, elsewhere it returns at once.
// Where the frame goes, the clock and the wait for Enter are a console object that
// tests replace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class EQXNoticeLevel { Stop, Caution, Note };

// How a notice ended: its button pressed, its time-out passed, or nobody there to
// answer (input or drawing stream that is no terminal, or input that closed while
// the notice waited).
enum class EQXNoticeResponse { Button, TimedOut, Unattended };

struct SQXNotice {
    EQXNoticeLevel eLevel;
    const char* pszHeader;
    const char* pszMessage;  // lines end with a line feed; carriage returns are dropped
    const char* pszButton;
    long lTimeoutMilliseconds;
};

// What one wait for a line of input gave.
enum class EQXLineWait { Line, NoLine, Closed };

class CQXNoticeConsole {
public:
    virtual ~CQXNoticeConsole() = default;
    // Whether someone can answer a notice.
    virtual bool IsAttended() = 0;
    // Puts up 'notice', whose text is 'strFrame'; false when it could not be written.
    virtual bool Show(const SQXNotice& notice, const std::string& strFrame) = 0;
    // A clock that never goes back.
    virtual long long GetMilliseconds() = 0;
    // Waits at most 'lMilliseconds' for a line of input and takes it; it may come
    // back early without one.
    virtual EQXLineWait WaitForLine(long lMilliseconds) = 0;
};

// The console of a process: frames go to 'pOutput', and someone can answer when
// both 'nInputFile' and 'pOutput' are terminals.
class CQXTerminalConsole : public CQXNoticeConsole {
public:
    CQXTerminalConsole(int nInputFile, std::FILE* pOutput);

    bool IsAttended() override;
    bool Show(const SQXNotice& notice, const std::string& strFrame) override;
    long long GetMilliseconds() override;
    EQXLineWait WaitForLine(long lMilliseconds) override;

private:
    int m_nInputFile;
    std::FILE* m_pOutput;
};

// The text of 'notice' as it is shown; 'bWaiting' adds how to answer it.
std::string FormatNoticeFrame(const SQXNotice& notice, bool bWaiting);

// Shows 'notice' and, when someone can answer, waits for the button or the time-out.
// Returns 0 when it was shown, kNoticeNotShown when it could not be written;
// '*peResponse' tells how it ended.
inline constexpr std::int32_t kNoticeNotShown = -1;
std::int32_t DisplayNotice(const SQXNotice& notice, EQXNoticeResponse* peResponse);

// Makes 'pConsole' the console of every notice (null: the process's own, on standard
// input and standard error) and returns the one it replaces. Call it while no
// notice is showing.
CQXNoticeConsole* SetNoticeConsole(CQXNoticeConsole* pConsole);
