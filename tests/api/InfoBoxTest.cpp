// The information box and the notices it goes through: what a notice shows, its
// levels, its frame and how it wraps, the wait for OK against the time-out on a
// clock of the test's own, and returning at once where nobody can answer; the
// process's console on a pipe, on a pseudo-terminal, and drawing into a file.

#include "QXInfoBox.h"
#include "QXNotice.h"
#include "kovra.h"

#include "PseudoTerminal.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One call to Show as the fake console saw it: the notice's texts are copied into strings so they
// outlive the notice, and the frame it was given is kept alongside.
struct SShownNotice {
    EQXNoticeLevel eLevel;
    std::string strHeader;
    std::string strMessage;
    std::string strButton;
    long lTimeoutMilliseconds;
    std::string strFrame;
};

// A console whose clock moves only when a wait passes; each wait asks 'm_fnAnswer'
// what happens and how long it took.
class CFakeConsole : public CQXNoticeConsole {
public:
    // What a scripted wait reports: its outcome, and the milliseconds it used up, which
    // WaitForLine adds to the clock.
    struct SWaitResult {
        EQXLineWait eWait;
        long lMillisecondsTaken;
    };

    bool IsAttended() override { return m_bAttended; }
    // Every call is recorded, even when m_bCanShow is false, so a test sees a notice that was
    // tried but failed; the return value is all that tells the caller it was not shown.
    bool Show(const SQXNotice& notice, const std::string& strFrame) override
    {
        m_vShown.push_back({notice.eLevel, notice.pszHeader, notice.pszMessage, notice.pszButton,
                            notice.lTimeoutMilliseconds, strFrame});
        return m_bCanShow;
    }
    // The clock moves only in WaitForLine, so the time a notice spends is exactly the sum of the
    // milliseconds its waits report taking.
    long long GetMilliseconds() override { return m_llNow; }
    EQXLineWait WaitForLine(long lMilliseconds) override
    {
        m_vWaits.push_back(lMilliseconds);
        // With no script, a wait finds no line and uses all the time it was given, so one wait
        // reaches the deadline.
        SWaitResult result = m_fnAnswer ? m_fnAnswer(lMilliseconds) : SWaitResult{EQXLineWait::NoLine, lMilliseconds};
        m_llNow += result.lMillisecondsTaken;
        return result.eWait;
    }

    bool m_bAttended = false;
    bool m_bCanShow = true;
    // Tests read the clock before showing a notice and compare the difference, so only its changes
    // matter.
    long long m_llNow = 1000000;
    std::function<SWaitResult(long)> m_fnAnswer;
    std::vector<SShownNotice> m_vShown;
    std::vector<long> m_vWaits;  // the milliseconds each wait was given
};

// Every notice of a test goes to its fake console.
class InfoBox : public ::testing::Test {
protected:
    // Installs the fake for this test and keeps the console it replaced; TearDown puts that one
    // back, so later tests are not left with a console that no longer exists.
    void SetUp() override { m_pPrevious = SetNoticeConsole(&m_console); }
    void TearDown() override { SetNoticeConsole(m_pPrevious); }

    const SShownNotice& OnlyNotice()
    {
        // Each test expects exactly one notice; the first one is returned for the checks.
        EXPECT_EQ(m_console.m_vShown.size(), 1u);
        return m_console.m_vShown.front();
    }

    CFakeConsole m_console;
    CQXNoticeConsole* m_pPrevious = nullptr;
};

// The time-out the tests expect from uShowMessageBox and qxShowInfoBox.
constexpr long kFifteenSeconds = 15000;

// The rows of a frame's message box, without the frame and the blanks that pad them.
std::vector<std::string> MessageRows(const std::string& strFrame)
{
    std::vector<std::string> vRows;
    // Rows that start with '+' are borders: the first is above the header and the second below it,
    // so only the rows after the second border are message rows, until the third border ends them
    // before the button row.
    int nBorders = 0;
    std::istringstream tFrame(strFrame);
    for (std::string strLine; std::getline(tFrame, strLine);) {
        if (strLine.rfind("+", 0) == 0)
            ++nBorders;
        else if (nBorders == 2 && strLine.size() >= 4) {
            // Drops "| " in front and " |" behind; for "| first line                 |" this
            // leaves "first line" and then the padding blanks.
            std::string strRow = strLine.substr(2, strLine.size() - 4);
            // A row of blanks only gives npos, and npos + 1 wraps to 0, so that row becomes empty
            // instead of throwing.
            vRows.push_back(strRow.erase(strRow.find_last_not_of(' ') + 1));
        }
    }
    return vRows;
}

TEST_F(InfoBox, ShowsTheTitleVersionAndCreditsAsANoteWithOneOKButton)
{
    qxShowInfoBox();
    const SShownNotice& notice = OnlyNotice();
    EXPECT_EQ(notice.eLevel, EQXNoticeLevel::Note);
    EXPECT_EQ(notice.strHeader, "Kovra Math Parser");
    EXPECT_EQ(notice.strButton, "OK");
    EXPECT_EQ(notice.lTimeoutMilliseconds, kFifteenSeconds);
    // The message starts with this title line, ended by "\r\n"; the credits follow it.
    const std::string strTitleLine = "Kovra Math Parser 2.5.0\r\n";
    ASSERT_EQ(notice.strMessage.compare(0, strTitleLine.size(), strTitleLine), 0) << notice.strMessage;
    EXPECT_GT(notice.strMessage.size(), strTitleLine.size()) << "the credits follow the title line";
    EXPECT_NE(notice.strFrame.find("| Kovra Math Parser 2.5.0 "), std::string::npos) << notice.strFrame;
}

// The credits are longer than a row: they wrap between words.
TEST_F(InfoBox, TheCreditsWrapWithNoWordSplit)
{
    qxShowInfoBox();
    const SShownNotice& notice = OnlyNotice();
    // The credits are everything after the first "\r\n".
    const std::string strCredits = notice.strMessage.substr(notice.strMessage.find("\r\n") + 2);
    ASSERT_GT(strCredits.size(), 72u) << "credits that fit one row show nothing here";
    const std::vector<std::string> vRows = MessageRows(notice.strFrame);
    ASSERT_GT(vRows.size(), 2u) << notice.strFrame;
    // Row 0 is the title line. Joining the other rows with single blanks gives back the credits
    // only if every break fell on one blank between words and cut no word.
    std::string strJoined = vRows[1];
    for (std::size_t i = 2; i < vRows.size(); ++i)
        strJoined.append(" ").append(vRows[i]);
    EXPECT_EQ(strJoined, strCredits) << notice.strFrame;
}

TEST_F(InfoBox, TheKindOfAMessageBoxGivesItsLevel)
{
    struct SCase {
        long lKind;
        EQXNoticeLevel eLevel;
        const char* pszLabel;
    };
    // Kinds 3, 2 and 1 give Stop, Caution and Note; 0, 4 and a negative kind all fall back to
    // Note. Every kind returns 0 and keeps the same header, OK button and time-out.
    const SCase kCases[] = {
        {3, EQXNoticeLevel::Stop, "| STOP: Kovra Math Parser"},
        {2, EQXNoticeLevel::Caution, "| CAUTION: Kovra Math Parser"},
        {1, EQXNoticeLevel::Note, "| NOTE: Kovra Math Parser"},
        {0, EQXNoticeLevel::Note, "| NOTE: Kovra Math Parser"},
        {4, EQXNoticeLevel::Note, "| NOTE: Kovra Math Parser"},
        {-3, EQXNoticeLevel::Note, "| NOTE: Kovra Math Parser"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.lKind);
        // Clears the notices of the previous kind so that OnlyNotice counts only this one.
        m_console.m_vShown.clear();
        EXPECT_EQ(uShowMessageBox(c.lKind, "text"), 0);
        const SShownNotice& notice = OnlyNotice();
        EXPECT_EQ(notice.eLevel, c.eLevel);
        EXPECT_EQ(notice.strHeader, "Kovra Math Parser");
        EXPECT_EQ(notice.strMessage, "text");
        EXPECT_EQ(notice.strButton, "OK");
        EXPECT_EQ(notice.lTimeoutMilliseconds, kFifteenSeconds);
        EXPECT_NE(notice.strFrame.find(c.pszLabel), std::string::npos) << notice.strFrame;
    }
}

TEST_F(InfoBox, ANullTextShowsAnEmptyMessage)
{
    EXPECT_EQ(uShowMessageBox(kMessageBoxCaution, nullptr), 0);
    EXPECT_EQ(OnlyNotice().strMessage, "");
}

TEST_F(InfoBox, WithoutATerminalTheNoticeNeitherReadsNorWaits)
{
    m_console.m_bAttended = false;
    const long long llStart = m_console.m_llNow;
    EQXNoticeResponse eResponse = EQXNoticeResponse::Button;
    const SQXNotice notice{EQXNoticeLevel::Note, "header", "message", "OK", kFifteenSeconds};
    // An unattended console still shows the notice and returns 0, but reports Unattended without a
    // single wait, so the clock stays where it was.
    EXPECT_EQ(DisplayNotice(notice, &eResponse), 0);
    EXPECT_EQ(eResponse, EQXNoticeResponse::Unattended);
    EXPECT_TRUE(m_console.m_vWaits.empty());
    EXPECT_EQ(m_console.m_llNow, llStart);
    EXPECT_EQ(OnlyNotice().strFrame.find("Press Enter"), std::string::npos) << "nobody is asked to answer";
}

TEST_F(InfoBox, OnATerminalTheNoticeTimesOutAfterFifteenSeconds)
{
    m_console.m_bAttended = true;
    // The input wakes the wait early now and then; the deadline still holds.
    m_console.m_fnAnswer = [](long lMilliseconds) {
        // No wait uses more than 4000 ms, and each wait is given the time left before the
        // deadline: 15000, then 11000, 7000 and 3000. The last one uses all of its 3000, which
        // ends at exactly 15000.
        return CFakeConsole::SWaitResult{EQXLineWait::NoLine, std::min(lMilliseconds, 4000L)};
    };
    const long long llStart = m_console.m_llNow;
    EXPECT_EQ(uShowMessageBox(kMessageBoxNote, "waits"), 0);
    EXPECT_EQ(m_console.m_llNow - llStart, kFifteenSeconds);
    EXPECT_EQ(m_console.m_vWaits, (std::vector<long>{15000, 11000, 7000, 3000}));
    EXPECT_NE(OnlyNotice().strFrame.find("Press Enter for OK; the notice closes itself after 15 seconds."),
              std::string::npos)
        << OnlyNotice().strFrame;
}

TEST_F(InfoBox, EnterOnATerminalPressesTheButtonBeforeTheTimeOut)
{
    m_console.m_bAttended = true;
    int nWaits = 0;
    m_console.m_fnAnswer = [&](long) {
        // Two empty waits of 1000 ms each, then a line after 500 ms. The waits are given 15000,
        // 14000 and 13000, which shows the time left is worked out again from the clock before
        // each wait.
        return ++nWaits < 3 ? CFakeConsole::SWaitResult{EQXLineWait::NoLine, 1000}
                            : CFakeConsole::SWaitResult{EQXLineWait::Line, 500};
    };
    EQXNoticeResponse eResponse = EQXNoticeResponse::TimedOut;
    const SQXNotice notice{EQXNoticeLevel::Stop, "header", "message", "OK", kFifteenSeconds};
    EXPECT_EQ(DisplayNotice(notice, &eResponse), 0);
    EXPECT_EQ(eResponse, EQXNoticeResponse::Button);
    EXPECT_EQ(m_console.m_vWaits, (std::vector<long>{15000, 14000, 13000}));
}

TEST_F(InfoBox, InputThatClosesEndsTheWait)
{
    m_console.m_bAttended = true;
    // Input that closes on the first wait ends the notice as Unattended, not TimedOut, and no
    // second wait follows.
    m_console.m_fnAnswer = [](long) { return CFakeConsole::SWaitResult{EQXLineWait::Closed, 0}; };
    EQXNoticeResponse eResponse = EQXNoticeResponse::Button;
    const SQXNotice notice{EQXNoticeLevel::Note, "header", "message", "OK", kFifteenSeconds};
    EXPECT_EQ(DisplayNotice(notice, &eResponse), 0);
    EXPECT_EQ(eResponse, EQXNoticeResponse::Unattended);
    EXPECT_EQ(m_console.m_vWaits.size(), 1u);
}

TEST_F(InfoBox, ANoticeThatCannotBeWrittenIsNotWaitedFor)
{
    m_console.m_bAttended = true;
    m_console.m_bCanShow = false;
    EQXNoticeResponse eResponse = EQXNoticeResponse::Button;
    const SQXNotice notice{EQXNoticeLevel::Note, "header", "message", "OK", kFifteenSeconds};
    // A notice that could not be shown gives kNoticeNotShown and no wait, even though someone is
    // at the console.
    EXPECT_EQ(DisplayNotice(notice, &eResponse), kNoticeNotShown);
    EXPECT_EQ(eResponse, EQXNoticeResponse::Unattended);
    EXPECT_TRUE(m_console.m_vWaits.empty());
}

TEST(NoticeFrame, FramesTheHeaderTheMessageLinesAndTheButton)
{
    // Both "\r\n" and "\n" break lines, and the trailing "\n" adds no empty row. The box is as
    // wide as its longest row: "CAUTION: Kovra Math Parser" is 26 characters, plus a blank and a
    // bar on each side, which makes 30. The button is centred in that width.
    const SQXNotice notice{EQXNoticeLevel::Caution, "Kovra Math Parser", "first line\r\nsecond\n", "OK", 15000};
    EXPECT_EQ(FormatNoticeFrame(notice, false),
              "+----------------------------+\n"
              "| CAUTION: Kovra Math Parser |\n"
              "+----------------------------+\n"
              "| first line                 |\n"
              "| second                     |\n"
              "+----------------------------+\n"
              "|           [ OK ]           |\n"
              "+----------------------------+\n");
}

TEST(NoticeFrame, KeepsToPrintableASCII)
{
    const SQXNotice notice{EQXNoticeLevel::Note, "h", "tab\there \x01 caf\xc3\xa9", "OK", 15000};
    const std::string strFrame = FormatNoticeFrame(notice, false);
    EXPECT_NE(strFrame.find("| tab here ? caf?? |"), std::string::npos) << strFrame;
    for (char c : strFrame)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
}

TEST(NoticeFrame, WrapsAtBlanksAndCutsOnlyAWordLongerThanARow)
{
    // 72 characters fill exactly one row.
    const std::string strRow(72, 'a');
    const std::string strWord(100, 'w');
    struct SCase {
        std::string strMessage;
        std::vector<std::string> vRows;
    };
    // 72 + " b" breaks at the blank; 70 + " bb" is 73 characters and moves "bb" to a new row; a
    // newline ends a row before wrapping goes on; the 100-character word fits no row, so it gets a
    // row of its own, is cut after 72, and its last 28 characters share a row with " tail end".
    const SCase kCases[] = {
        {strRow, {strRow}},
        {strRow + " b", {strRow, "b"}},
        {strRow.substr(2) + " bb", {strRow.substr(2), "bb"}},
        {"one two\n" + strRow.substr(1) + " b c", {"one two", strRow.substr(1), "b c"}},
        {"short " + strWord + " tail end", {"short", strWord.substr(0, 72), strWord.substr(72) + " tail end"}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.strMessage);
        const SQXNotice notice{EQXNoticeLevel::Note, "h", c.strMessage.c_str(), "OK", 15000};
        EXPECT_EQ(MessageRows(FormatNoticeFrame(notice, false)), c.vRows);
    }
}

// The process's console, on files the test makes: the notice is drawn into a file
// unless the test draws it on a terminal.
class TerminalConsole : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Closes the temporary file, or the duplicate descriptor that DrawOn put in its place.
        if (m_pOutput)
            std::fclose(m_pOutput);
    }

    // Draws the notices on the terminal 'nTerminalFile' from now on.
    void DrawOn(int nTerminalFile)
    {
        // The drawing goes to a duplicate of the terminal's descriptor, so closing the stream
        // later closes only the duplicate and leaves the pseudo-terminal's own descriptor open.
        std::fclose(m_pOutput);
        m_pOutput = fdopen(dup(nTerminalFile), "w");
        ASSERT_NE(m_pOutput, nullptr);
    }

    EQXNoticeResponse ShowOn(int nInputFile, long lTimeoutMilliseconds)
    {
        // The terminal console reads from nInputFile and draws into m_pOutput; it is installed
        // only for this one notice, and the console before it is put back.
        CQXTerminalConsole console(nInputFile, m_pOutput);
        CQXNoticeConsole* pPrevious = SetNoticeConsole(&console);
        EQXNoticeResponse eResponse = EQXNoticeResponse::Button;
        const SQXNotice notice{EQXNoticeLevel::Note, "header", "message", "OK", lTimeoutMilliseconds};
        EXPECT_EQ(DisplayNotice(notice, &eResponse), 0);
        SetNoticeConsole(pPrevious);
        return eResponse;
    }

    // What was drawn into the file.
    std::string Output()
    {
        // Flushes what was drawn and reads the file back from its start.
        std::fflush(m_pOutput);
        std::rewind(m_pOutput);
        std::string strOutput;
        for (int c; (c = std::fgetc(m_pOutput)) != EOF;)
            strOutput += static_cast<char>(c);
        return strOutput;
    }

    std::FILE* m_pOutput = std::tmpfile();
};

TEST_F(TerminalConsole, InputFromAPipeIsNotReadAndNotWaitedFor)
{
    int aPipe[2];
    ASSERT_EQ(pipe(aPipe), 0);
    // The line is written before the notice is shown, so a console that read the pipe would take
    // it.
    ASSERT_EQ(write(aPipe[1], "\n", 1), 1);
    // A time-out the test would not outlive shows that nothing waits.
    EXPECT_EQ(ShowOn(aPipe[0], 3600 * 1000L), EQXNoticeResponse::Unattended);
    pollfd input{aPipe[0], POLLIN, 0};
    // Polling with no time-out still finds the line, so the notice read nothing from the pipe.
    EXPECT_EQ(poll(&input, 1, 0), 1) << "the line is still there";
    close(aPipe[0]);
    close(aPipe[1]);
    EXPECT_NE(Output().find("| message "), std::string::npos) << Output();
}

// Whoever sits at the terminal does not see a notice drawn into a file (a host run
// with its error stream redirected), so nothing waits for them and what they type
// is left for the host.
TEST_F(TerminalConsole, ANoticeDrawnIntoAFileIsNotWaitedForEvenWithATerminalOnInput)
{
    CPseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    ASSERT_TRUE(terminal.Type("typed for the host\n"));
    // The input is a terminal, but the output is still the temporary file, so the notice does not
    // wait and reports Unattended.
    EXPECT_EQ(ShowOn(terminal.Slave(), 3600 * 1000L), EQXNoticeResponse::Unattended);
    pollfd input{terminal.Slave(), POLLIN, 0};
    EXPECT_EQ(poll(&input, 1, 0), 1) << "the line is still there";
    EXPECT_NE(Output().find("| message "), std::string::npos) << Output();
    EXPECT_EQ(Output().find("Press Enter"), std::string::npos) << "nobody is asked to answer";
}

TEST_F(TerminalConsole, EnterOnATerminalAnswersTheNotice)
{
    CPseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    DrawOn(terminal.Slave());
    ASSERT_TRUE(terminal.Type("\n"));
    EXPECT_EQ(ShowOn(terminal.Slave(), 3600 * 1000L), EQXNoticeResponse::Button);
    // Reads from the master side what the notice drew on the terminal, up to its prompt.
    const std::string strScreen = terminal.ReadUntil("Press Enter for OK");
    EXPECT_NE(strScreen.find("| message "), std::string::npos) << strScreen;
    EXPECT_NE(strScreen.find("Press Enter for OK"), std::string::npos) << strScreen;
}

TEST_F(TerminalConsole, ALineTypedInPiecesIsTakenWhenItEnds)
{
    CPseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    DrawOn(terminal.Slave());
    // A line of 1000 characters reaches the console in several reads; it is taken only once its
    // newline arrives, and nothing is left behind.
    ASSERT_TRUE(terminal.Type(std::string(1000, 'x') + "\n"));
    EXPECT_EQ(ShowOn(terminal.Slave(), 3600 * 1000L), EQXNoticeResponse::Button);
    pollfd input{terminal.Slave(), POLLIN, 0};
    EXPECT_EQ(poll(&input, 1, 0), 0) << "the whole line was taken";
}

TEST_F(TerminalConsole, ATerminalNobodyAnswersTimesOut)
{
    CPseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    DrawOn(terminal.Slave());
    // Nobody types, so a 50 ms time-out ends the wait as TimedOut.
    EXPECT_EQ(ShowOn(terminal.Slave(), 50), EQXNoticeResponse::TimedOut);
}

// The notice is drawn on another terminal, which stays up.
TEST_F(TerminalConsole, ATerminalThatHangsUpEndsTheWait)
{
    CPseudoTerminal terminal;
    CPseudoTerminal screen;
    ASSERT_TRUE(terminal.IsOpen());
    ASSERT_TRUE(screen.IsOpen());
    DrawOn(screen.Slave());
    // Closing the master hangs up the input terminal; the notice is drawn on the other terminal,
    // so drawing still succeeds and only the input ends the wait.
    terminal.CloseMaster();
    EXPECT_EQ(ShowOn(terminal.Slave(), 3600 * 1000L), EQXNoticeResponse::Unattended);
}

}  // namespace
