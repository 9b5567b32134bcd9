// The operator files kovra_demo reads from its directory: each converts as the body of
// its operator, each read as the demonstrations read it runs, and the board that
// "initlife.qxo" makes holds its starting pattern.

#include "DemoProcess.h"
#include "kovra.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

namespace {

std::string OperatorFilePath(const char* pszName)
{
    return std::string(kDemoDirectory) + "/" + pszName;
}

std::string ReadOperatorFile(const char* pszName)
{
    std::ifstream file(OperatorFilePath(pszName), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each test works in a public context of its own, as the demonstrations do.
class OperatorFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        qxInitialize(nullptr);
        qxCreatePublicContext("OperatorFiles");
        qxSetContext("OperatorFiles", false);
    }
    void TearDown() override { qxReset(); }
};

TEST_F(OperatorFiles, EachConvertsToTheBodyOfItsOperator)
{
    for (const char* pszName : {"select.qxo", "initlife.qxo", "life.qxo"}) {
        SCOPED_TRACE(pszName);
        const std::string strBody = ReadOperatorFile(pszName);
        ASSERT_FALSE(strBody.empty());
        const char* pszReadBack = qxCheckExp(strBody.c_str());
        EXPECT_EQ(qxGetLastErrorID(), 0) << (pszReadBack ? pszReadBack : "");
        // Conversion reads the text up to its end (the blanks that end it are trimmed).
        EXPECT_EQ(qxGetLastParseIndex(), static_cast<long>(strBody.find_last_not_of(" \n") + 1));
    }
}

TEST_F(OperatorFiles, InitlifeMakesABoardOfSixteenRowsOfSixteenCells)
{
    qxEvalExpStrToStr(ReadOperatorFile("initlife.qxo").c_str());
    ASSERT_EQ(qxGetLastErrorID(), 0) << qxGetLastErrorText();
    EXPECT_TRUE(qxIsArray('G', "board"));
    EXPECT_EQ(qxGetVarType('G', "board"), 'S');
    long lLiveCells = 0;
    for (long lRow = 0; lRow < 16; ++lRow) {
        SCOPED_TRACE(lRow);
        const char* pszRow = qxGetStrArrayElement('G', "board", 1, lRow, 0, 0, 0, 0, 0);
        ASSERT_NE(pszRow, nullptr);
        const std::string strRow = pszRow;
        EXPECT_EQ(strRow.size(), 16u);
        EXPECT_EQ(strRow.find_first_not_of(" #"), std::string::npos) << strRow;
        for (char c : strRow)
            lLiveCells += c == '#';
    }
    EXPECT_EQ(lLiveCells, 5 + 3 + 4) << "a glider, a blinker and a block";
    EXPECT_EQ(qxGetStrArrayElement('G', "board", 1, 16, 0, 0, 0, 0, 0), nullptr);
}

// Fractional scores count by their tens too: 89.9 is in the eighties.
TEST_F(OperatorFiles, StepfuncGivesTheGradePointsOfAScore)
{
    ASSERT_EQ(qxReadExpOp('G', "stepfunc", "prefix", "number", "number x", "sin",
                          OperatorFilePath("select.qxo").c_str()),
              0)
        << qxGetLastErrorText();
    struct SCase {
        const char* pszText;
        double dPoints;
    };
    const SCase kCases[] = {
        {"stepfunc(100)", 4}, {"stepfunc(95)", 4},  {"stepfunc(90)", 4},    {"stepfunc(89.9)", 3},
        {"stepfunc(85)", 3},  {"stepfunc(79.5)", 2}, {"stepfunc(72)", 2},   {"stepfunc(61)", 1},
        {"stepfunc(60.1)", 1}, {"stepfunc(59.5)", 0}, {"stepfunc(0)", 0},    {"stepfunc(-5)", 0},
        {"stepfunc(110)", 0},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(qxEvalExpStrToNum(c.pszText), c.dPoints);
        EXPECT_EQ(qxGetLastErrorID(), 0);
        const QXHandle hParsed = qxParseExp(c.pszText);
        ASSERT_NE(hParsed, 0u);
        for (int nRun = 1; nRun <= 2; ++nRun)
            EXPECT_EQ(qxEvalExpHndlToNum(hParsed), c.dPoints) << "parsed, run " << nRun;
        qxDeleteExp(hParsed);
    }
}

// "life" is declared without a body and given it from its file, as the game does.
// Its blinker comes back every second generation and its block stays; the glider
// moves on.
TEST_F(OperatorFiles, LifeAdvancesTheBoardThatInitlifeMakes)
{
    ASSERT_EQ(qxReadExpOp('G', "initlife", "nofix", "void", nullptr, "sin", OperatorFilePath("initlife.qxo").c_str()),
              0);
    ASSERT_EQ(qxDefineExpOp('G', "life", "nofix", "void", nullptr, "sin", nullptr), 0);
    ASSERT_EQ(qxReadExpOpStr('G', "life", OperatorFilePath("life.qxo").c_str()), 0) << qxGetLastErrorText();
    qxEvalExpStrToStr("initlife");
    ASSERT_EQ(qxGetLastErrorID(), 0) << qxGetLastErrorText();
    auto readBoard = [] {
        std::array<std::string, 16> board;
        for (long lRow = 0; lRow < 16; ++lRow)
            board[lRow] = qxGetStrArrayElement('G', "board", 1, lRow, 0, 0, 0, 0, 0);
        return board;
    };
    const std::array<std::string, 16> start = readBoard();
    const QXHandle hLife = qxParseExp("life");
    ASSERT_NE(hLife, 0u);
    qxEvalExpHndlToStr(hLife);
    ASSERT_EQ(qxGetLastErrorID(), 0) << qxGetLastErrorText();
    const std::array<std::string, 16> first = readBoard();
    EXPECT_NE(first[12].substr(11, 3), start[12].substr(11, 3)) << "the blinker turned";
    qxEvalExpHndlToStr(hLife);
    const std::array<std::string, 16> second = readBoard();
    for (long lRow = 0; lRow <= 4; ++lRow)
        EXPECT_EQ(second[lRow], start[lRow]) << "the block, row " << lRow;
    for (long lRow = 10; lRow <= 14; ++lRow)
        EXPECT_EQ(second[lRow].substr(8), start[lRow].substr(8)) << "the blinker, row " << lRow;
    EXPECT_NE(second, start) << "the glider moved";
}

}  // namespace
