// The operator files kovra_demo reads from its directory: each converts as the body of
// its operator, and the board that "initlife.qxo" makes holds its starting pattern.

#include "DemoProcess.h"
#include "kovra.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadOperatorFile(const char* pszName)
{
    std::ifstream file(std::string(kDemoDirectory) + "/" + pszName, std::ios::binary);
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

}  // namespace
