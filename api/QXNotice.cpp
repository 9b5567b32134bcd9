// Notices: their frame of ASCII text, the wait for an answer against the deadline, the
// process's console (a terminal's input and the error stream) and the replaceable
// console every notice goes to.

#include "QXNotice.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// The widest text a row of the frame holds; longer lines wrap at blanks.
constexpr std::size_t kMaxNoticeWidth = 72;
// Bytes taken from the input per read while waiting for the end of a line.
constexpr std::size_t kLineReadChunk = 256;
// One poll waits at most this long (its argument is an int); the wait goes on after.
constexpr long kLongestPollMilliseconds = 60L * 60 * 1000;

const char* LevelLabel(EQXNoticeLevel eLevel)
{
    switch (eLevel) {
    case EQXNoticeLevel::Stop:
        return "STOP";
    case EQXNoticeLevel::Caution:
        return "CAUTION";
    case EQXNoticeLevel::Note:
        break;
    }
    return "NOTE";
}

// The frame is plain ASCII: a tab becomes a blank, carriage returns go, and any
// other byte that does not print shows as "?".
char PrintableOf(unsigned char c)
{
    if (c == '\t')
        return ' ';
    return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
}

// Appends 'strLine' to 'vRows' in rows of at most kMaxNoticeWidth, broken at blanks
// (the blank at a break goes); only a word longer than a row is cut.
void AppendWrappedLine(std::vector<std::string>& vRows, const std::string& strLine)
{
    std::size_t nStart = 0;
    while (strLine.size() - nStart > kMaxNoticeWidth) {
        const std::size_t nBlank = strLine.rfind(' ', nStart + kMaxNoticeWidth);
        if (nBlank == std::string::npos || nBlank <= nStart) {
            vRows.push_back(strLine.substr(nStart, kMaxNoticeWidth));
            nStart += kMaxNoticeWidth;
        } else {
            vRows.push_back(strLine.substr(nStart, nBlank - nStart));
            nStart = nBlank + 1;
        }
    }
    vRows.push_back(strLine.substr(nStart));
}

// Appends the rows of 'pszText' (null: one empty row) to 'vRows', each line wrapped;
// a last line feed opens no row.
void AppendRows(std::vector<std::string>& vRows, const char* pszText)
{
    std::vector<std::string> vLines(1);
    for (const char* pc = pszText ? pszText : ""; *pc; ++pc) {
        if (*pc == '\n')
            vLines.emplace_back();
        else if (*pc != '\r')
            vLines.back() += PrintableOf(static_cast<unsigned char>(*pc));
    }
    if (vLines.size() > 1 && vLines.back().empty())
        vLines.pop_back();
    for (const std::string& strLine : vLines)
        AppendWrappedLine(vRows, strLine);
}

std::string ButtonRow(const char* pszButton, std::size_t nWidth)
{
    std::string strButton("[ ");
    strButton.append(pszButton ? pszButton : "").append(" ]");
    if (strButton.size() < nWidth)
        strButton.insert(0, (nWidth - strButton.size()) / 2, ' ');
    return strButton;
}

EQXNoticeResponse AwaitAnswer(CQXNoticeConsole& console, long lTimeoutMilliseconds)
{
    const long long llDeadline = console.GetMilliseconds() + std::max(lTimeoutMilliseconds, 0L);
    for (;;) {
        const long long llLeft = llDeadline - console.GetMilliseconds();
        if (llLeft <= 0)
            return EQXNoticeResponse::TimedOut;
        switch (console.WaitForLine(static_cast<long>(llLeft))) {
        case EQXLineWait::Line:
            return EQXNoticeResponse::Button;
        case EQXLineWait::Closed:
            return EQXNoticeResponse::Unattended;
        case EQXLineWait::NoLine:
            break;
        }
    }
}

CQXNoticeConsole& ProcessConsole()
{
    static CQXTerminalConsole console(STDIN_FILENO, stderr);
    return console;
}

std::atomic<CQXNoticeConsole*> pNoticeConsole{nullptr};  // null: ProcessConsole()

}  // namespace

CQXTerminalConsole::CQXTerminalConsole(int nInputFile, std::FILE* pOutput)
    : m_nInputFile(nInputFile)
    , m_pOutput(pOutput)
{
}

// A notice drawn into a file or a pipe is seen by nobody at the input's terminal, so
// waiting for them would only hold up the host and swallow what they type.
bool CQXTerminalConsole::IsAttended()
{
    return isatty(m_nInputFile) == 1 && isatty(fileno(m_pOutput)) == 1;
}

bool CQXTerminalConsole::Show(const SQXNotice&, const std::string& strFrame)
{
    const bool bWritten = std::fputs(strFrame.c_str(), m_pOutput) >= 0;
    return std::fflush(m_pOutput) == 0 && bWritten;
}

long long CQXTerminalConsole::GetMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The line is read from the file itself, past any buffering of the C streams: on a
// terminal a line becomes readable only as a whole, when Enter is pressed.
EQXLineWait CQXTerminalConsole::WaitForLine(long lMilliseconds)
{
    pollfd input{m_nInputFile, POLLIN, 0};
    const int nReady = poll(&input, 1, static_cast<int>(std::min(lMilliseconds, kLongestPollMilliseconds)));
    if (nReady == 0 || (nReady < 0 && errno == EINTR))
        return EQXLineWait::NoLine;
    if (nReady < 0 || (input.revents & POLLNVAL))
        return EQXLineWait::Closed;
    char aChunk[kLineReadChunk];
    const ssize_t nRead = read(m_nInputFile, aChunk, sizeof aChunk);
    if (nRead < 0 && (errno == EINTR || errno == EAGAIN))
        return EQXLineWait::NoLine;
    if (nRead <= 0)
        return EQXLineWait::Closed;
    return std::memchr(aChunk, '\n', static_cast<std::size_t>(nRead)) ? EQXLineWait::Line : EQXLineWait::NoLine;
}

// The texts are joined with std::string's members only: its free operator+, or
// std::to_string, would leave templates of the standard library among the symbols the
// library exports.
std::string FormatNoticeFrame(const SQXNotice& notice, bool bWaiting)
{
    std::string strHeader(LevelLabel(notice.eLevel));
    strHeader.append(": ").append(notice.pszHeader ? notice.pszHeader : "");
    std::vector<std::string> vHeader;
    AppendRows(vHeader, strHeader.c_str());
    std::vector<std::string> vMessage;
    AppendRows(vMessage, notice.pszMessage);
    std::vector<std::string> vAnswer;
    if (bWaiting) {
        char szSeconds[24];
        std::snprintf(szSeconds, sizeof szSeconds, "%ld", (std::max(notice.lTimeoutMilliseconds, 0L) + 999) / 1000);
        std::string strAnswer("Press Enter for ");
        strAnswer.append(notice.pszButton ? notice.pszButton : "")
            .append("; the notice closes itself after ")
            .append(szSeconds)
            .append(" seconds.");
        AppendRows(vAnswer, strAnswer.c_str());
    }

    std::size_t nWidth = 0;
    for (const std::vector<std::string>* pvRows : {&vHeader, &vMessage, &vAnswer})
        for (const std::string& strRow : *pvRows)
            nWidth = std::max(nWidth, strRow.size());
    std::vector<std::string> vButton;
    vButton.push_back(ButtonRow(notice.pszButton, nWidth));
    nWidth = std::max(nWidth, vButton.front().size());

    std::string strBorder("+");
    strBorder.append(nWidth + 2, '-').append("+\n");
    std::string strFrame(strBorder);
    for (const std::vector<std::string>* pvRows : {&vHeader, &vMessage, &vButton}) {
        for (const std::string& strRow : *pvRows)
            strFrame.append("| ").append(strRow).append(nWidth - strRow.size(), ' ').append(" |\n");
        strFrame.append(strBorder);
    }
    for (const std::string& strRow : vAnswer)
        strFrame.append("  ").append(strRow).append("\n");
    return strFrame;
}

std::int32_t DisplayNotice(const SQXNotice& notice, EQXNoticeResponse* peResponse)
{
    CQXNoticeConsole* pConsole = pNoticeConsole.load();
    CQXNoticeConsole& console = pConsole ? *pConsole : ProcessConsole();
    const bool bAttended = console.IsAttended();
    EQXNoticeResponse eResponse = EQXNoticeResponse::Unattended;
    std::int32_t nResult = 0;
    if (!console.Show(notice, FormatNoticeFrame(notice, bAttended)))
        nResult = kNoticeNotShown;
    else if (bAttended)
        eResponse = AwaitAnswer(console, notice.lTimeoutMilliseconds);
    if (peResponse)
        *peResponse = eResponse;
    return nResult;
}

CQXNoticeConsole* SetNoticeConsole(CQXNoticeConsole* pConsole)
{
    return pNoticeConsole.exchange(pConsole);
}
