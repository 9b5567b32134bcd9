// kovra_demo's menu and its input: the choices that only show the menu again, quitting,
// lines read whole or in pieces by their buffer's size, the lines that end a line
// loop, and the end of the input, which quits the menu and ends any line loop.

#include "DemoProcess.h"

#include <gtest/gtest.h>

namespace {

// What the variable demonstration (30) prints for the value of fester, its host
// double of 14, and for a line summing 'nOnes' ones.
const std::string kFester = "  14.000000000000\n";
std::string SumOfOnes(int nOnes)
{
    std::string strSum = "1";
    for (int i = 1; i < nOnes; ++i)
        strSum += "+1";
    return strSum;
}

TEST(DemoMenu, NumbersWithoutADemonstrationShowTheMenuAgainAndNinetyNineQuits)
{
    const SDemoRun run = RunDemo("5\n15\n100\nno digits\n\n99\nnot read\n");
    ASSERT_TRUE(run.bEnded);
    EXPECT_EQ(run.nExitStatus, 0);
    std::string strExpected;
    for (int i = 0; i < 6; ++i)
        strExpected += kMenuPrompt;
    EXPECT_EQ(run.strOutput, strExpected);
}

TEST(DemoMenu, TheEndOfTheInputQuitsTheMenu)
{
    for (const char* pszInput : {"", "5\n", "5"}) {
        SCOPED_TRACE(pszInput);
        const SDemoRun run = RunDemo(pszInput, std::chrono::seconds(60));
        ASSERT_TRUE(run.bEnded);
        EXPECT_EQ(run.nExitStatus, 0);
        EXPECT_EQ(run.strOutput, std::string(pszInput).empty() ? kMenuPrompt : kMenuPrompt + kMenuPrompt);
    }
}

TEST(DemoMenu, TheEndOfTheInputEndsALineLoop)
{
    struct SCase {
        const char* pszInput;
        std::string strExpected;
    };
    const SCase kCases[] = {
        // After a line, and in the middle of one: the rest is evaluated first.
        {"30\nfester\n", kMenuPrompt + "> " + kFester + "> " + kMenuPrompt},
        {"30\nfester", kMenuPrompt + "> " + kFester + "> " + kMenuPrompt},
        {"50\n", kMenuPrompt + "> " + kMenuPrompt},
        {"10\n", kMenuPrompt + "> " + kMenuPrompt},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszInput);
        const SDemoRun run = RunDemo(c.pszInput, std::chrono::seconds(60));
        ASSERT_TRUE(run.bEnded) << "the program waits for input that has ended";
        EXPECT_EQ(run.nExitStatus, 0);
        EXPECT_EQ(run.strOutput, c.strExpected);
    }
}

TEST(DemoInput, ALineThatFillsTheBufferIsReadWhole)
{
    const std::string strLine = SumOfOnes(64);  // 127 characters: the buffer holds 128
    ASSERT_EQ(strLine.size(), 127u);
    const SDemoRun run = RunDemo("30\n" + strLine + "\nfester\n\n99\n");
    ASSERT_TRUE(run.bEnded);
    EXPECT_EQ(run.strOutput, kMenuPrompt + "> " + "  64.000000000000\n" + "> " + kFester + "> " + kMenuPrompt);
}

TEST(DemoInput, TheRestOfALongerLineIsTheNextLine)
{
    const std::string strLine = SumOfOnes(64) + "2";  // 128 characters
    const SDemoRun run = RunDemo("30\n" + strLine + "\n\n99\n");
    ASSERT_TRUE(run.bEnded);
    EXPECT_EQ(run.strOutput,
              kMenuPrompt + "> " + "  64.000000000000\n" + "> " + "  2.000000000000\n" + "> " + kMenuPrompt);
}

TEST(DemoInput, TheLinesThatEndALineLoop)
{
    struct SCase {
        const char* pszName;
        const char* pszEnd;
    };
    const SCase kCases[] = {
        {"an empty line", "\n"},
        {"a lone carriage return", "\r\n"},
        {"a backslash", "\\\n"},
        {"a line beginning with a backslash", "\\fester\n"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const SDemoRun run = RunDemo(std::string("30\nfester\n") + c.pszEnd + "fester\n99\n");
        ASSERT_TRUE(run.bEnded);
        // The menu reads the last fester as no number.
        EXPECT_EQ(run.strOutput, kMenuPrompt + "> " + kFester + "> " + kMenuPrompt + kMenuPrompt);
    }
}

TEST(DemoInput, ALineLoopEvaluatesALineThatOnlyBeginsWithACarriageReturn)
{
    const SDemoRun run = RunDemo("30\n\rfester\n\n99\n");
    ASSERT_TRUE(run.bEnded);
    EXPECT_EQ(run.strOutput, kMenuPrompt + "> " + kFester + "> " + kMenuPrompt);
}

TEST(DemoInput, TheCommandLineEndsAtALineBeginningWithACarriageReturn)
{
    const SDemoRun run = RunDemo("10\n\r2+2\n99\n");
    ASSERT_TRUE(run.bEnded);
    EXPECT_EQ(run.strOutput, kMenuPrompt + "> " + kMenuPrompt);
}

}  // namespace
