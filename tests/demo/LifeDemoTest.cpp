// kovra_demo's game of life (menu choice 90) end to end: the generations it shows,
// against the rules worked out here from the board "initlife.qxo" makes, and how the
// input moves it on and ends it.

#include "DemoProcess.h"
#include "kovra.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

constexpr int kSide = 16;  // rows of the board, and cells of a row
constexpr long kMaxGenerations = 50;
using Board = std::array<std::string, kSide>;  // by row index, row 0 at the bottom

constexpr char kOpening[] = "Opening ./initlife.qxo\r\nOpening ./life.qxo\r\n";

// The board "initlife" makes, made by the library in this process.
Board StartingBoard()
{
    Board board;
    qxInitialize(nullptr);
    qxCreatePublicContext("Reference");
    qxSetContext("Reference", false);
    const std::string strPath = std::string(kDemoDirectory) + "/initlife.qxo";
    EXPECT_EQ(qxReadExpOp('G', "initlife", "nofix", "void", nullptr, "sin", strPath.c_str()), 0);
    qxEvalExpStrToStr("initlife");
    EXPECT_EQ(qxGetLastErrorID(), 0) << qxGetLastErrorText();
    for (int nRow = 0; nRow < kSide; ++nRow) {
        const char* pszRow = qxGetStrArrayElement('G', "board", 1, nRow, 0, 0, 0, 0, 0);
        board[nRow] = pszRow ? pszRow : "";
        EXPECT_EQ(board[nRow].size(), static_cast<std::size_t>(kSide)) << "row " << nRow;
    }
    qxReset();
    return board;
}

bool IsAlive(const Board& board, int nRow, int nColumn)
{
    const std::string& strRow = board[(nRow + kSide) % kSide];
    const std::size_t nCell = static_cast<std::size_t>((nColumn + kSide) % kSide);
    return nCell < strRow.size() && strRow[nCell] == '#';
}

// One generation of the game on a board whose edges wrap around: a live cell with
// two or three live neighbours lives on, an empty one with three comes alive.
Board NextGeneration(const Board& board)
{
    Board next;
    for (int nRow = 0; nRow < kSide; ++nRow) {
        next[nRow] = std::string(kSide, ' ');
        for (int nColumn = 0; nColumn < kSide; ++nColumn) {
            int nNeighbours = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    nNeighbours += (dr != 0 || dc != 0) && IsAlive(board, nRow + dr, nColumn + dc);
            const bool bAlive = IsAlive(board, nRow, nColumn);
            if (nNeighbours == 3 || (bAlive && nNeighbours == 2))
                next[nRow][static_cast<std::size_t>(nColumn)] = '#';
        }
    }
    return next;
}

// What the demonstration prints for its first 'lGenerations' generations.
std::string Generations(long lGenerations)
{
    const std::string strEdge = "+" + std::string(kSide, '-') + "+\n";
    std::string strOutput = kOpening;
    Board board = StartingBoard();
    for (long lGeneration = 1; lGeneration <= lGenerations; ++lGeneration) {
        board = NextGeneration(board);
        strOutput += " Generation " + std::to_string(lGeneration) + "\n" + strEdge;
        for (int nRow = kSide - 1; nRow >= 0; --nRow)
            strOutput += "|" + board[nRow] + "|\n";
        strOutput += strEdge;
    }
    return strOutput;
}

TEST(LifeDemo, ShowsTheGenerationsOfTheGameUntilABackslashOrTheLast)
{
    struct SCase {
        const char* pszName;
        std::string strInput;  // after the choice
        std::string strExpected;
    };
    const SCase kCases[] = {
        // The line feed typed after the backslash is the menu's next choice, an
        // empty one; the game starts afresh when chosen again.
        {"a line feed shows the next, a backslash ends", "\n\n\\\n90\n\\\n99\n",
         Generations(3) + kMenuPrompt + kMenuPrompt + Generations(1) + kMenuPrompt + kMenuPrompt},
        {"the last generation ends it", std::string(kMaxGenerations + 1, '\n') + "99\n",
         Generations(kMaxGenerations) + kMenuPrompt + kMenuPrompt},
        {"any other character shows the next", "ab\\\n99\n", Generations(3) + kMenuPrompt + kMenuPrompt},
        {"the end of the input ends it, and the menu", "", Generations(1) + kMenuPrompt},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const SDemoRun run = RunDemo("90\n" + c.strInput);
        ASSERT_TRUE(run.bEnded);
        EXPECT_EQ(run.nExitStatus, 0);
        EXPECT_EQ(run.strOutput, kMenuPrompt + c.strExpected);
    }
}

}  // namespace
