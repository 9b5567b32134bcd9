// Demonstration 90: a game of life. The operators "initlife" and "life", read from the
// operator files "initlife.qxo" and "life.qxo" in the working directory, make the
// board and advance it; a line feed shows the next generation, a backslash ends.

#include "DemoConsole.h"
#include "Demonstrations.h"
#include "kovra.h"

#include <cstdio>

namespace {

constexpr long kMaxGenerations = 50;
constexpr long kBoardRows = 16;  // the global string array "board", a row of cells each
constexpr char kBoardEdge[] = "+----------------+\n";

QXHandle FailLoading(const char* pszFailure, const char** ppszFailure)
{
    *ppszFailure = pszFailure;
    return 0;
}

std::string OpenOperatorFile(const char* pszFileName)
{
    std::string strPath = OperatorFilePath(pszFileName);
    PrintText("Opening ");
    PrintText(strPath.c_str());
    PrintText("\r\n");
    return strPath;
}

// Reads and defines both operators, makes the board and parses "life"; returns its
// handle, or 0 with the text of the step that failed in '*ppszFailure'.
QXHandle LoadLife(const char** ppszFailure)
{
    const std::string strInitPath = OpenOperatorFile("initlife.qxo");
    if (qxReadExpOp('G', "initlife", "nofix", "void", nullptr, "sin", strInitPath.c_str()) != 0)
        return FailLoading("Failed to load INITLIFE operator.\r\n", ppszFailure);
    if (qxDefineExpOp('G', "life", "nofix", "void", nullptr, "sin", nullptr) != 0)
        return FailLoading("Failed to define LIFE operator.\r\n", ppszFailure);
    const std::string strLifePath = OpenOperatorFile("life.qxo");
    if (qxReadExpOpStr('G', "life", strLifePath.c_str()) != 0)
        return FailLoading("Failed to read LIFE operator.\r\n", ppszFailure);
    qxEvalExpStrToStr("initlife");
    const QXHandle hLife = qxParseExp("life");
    return hLife ? hLife : FailLoading("Failed to parse LIFE operator.\r\n", ppszFailure);
}

void ShowBoard()
{
    PrintText(kBoardEdge);
    for (long lRow = kBoardRows - 1; lRow >= 0; --lRow) {
        PrintText("|");
        PrintText(qxGetStrArrayElement('G', "board", 1, lRow, 0, 0, 0, 0, 0));
        PrintText("|\n");
    }
    PrintText(kBoardEdge);
}

// Shows generation after generation, each after one character of input, until a
// backslash, the end of the input, or the last generation.
void RunGenerations(QXHandle hLife)
{
    for (long lGeneration = 1; lGeneration <= kMaxGenerations; ++lGeneration) {
        qxEvalExpHndlToStr(hLife);
        std::printf(" Generation %ld\n", lGeneration);
        ShowBoard();
        std::fflush(stdout);
        const int c = std::getchar();
        if (c == '\\' || c == EOF)
            return;
    }
}

}  // namespace

void LifeDemo()
{
    qxCreatePublicContext("LifeContext");
    qxSetContext("LifeContext", false);

    const char* pszFailure = nullptr;
    if (const QXHandle hLife = LoadLife(&pszFailure))
        RunGenerations(hLife);
    else
        PrintFailure(pszFailure);

    qxDestroyPublicContext("LifeContext");
}
