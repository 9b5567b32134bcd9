// The performance test of kovra_demo (menu choice 70): its results and the table it
// prints, whose figures are checked for sense, never for speed.

#include "DemoProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <vector>

namespace {

// The sum of the step over both counters from 'dFirst' down to 'dLast', written as
// the demonstration writes it.
std::string SumOfSteps(double dFirst, double dLast)
{
    double dSum = 0.0;
    for (double dOuter = dFirst; dOuter >= dLast; dOuter -= 1.0)
        for (double dInner = dFirst; dInner >= dLast; dInner -= 1.0)
            dSum += std::fabs(std::sin(std::sqrt(dOuter * dOuter + dInner * dInner)) * 255.0);
    char szSum[64];
    std::snprintf(szSum, sizeof szSum, "%g", dSum);
    return szSum;
}

// The host loops run their counters from 2000 down to 1. The script's loops
// "until (fester-- == 0)" count down before each pass, the first (which is not
// tested) included, so their bodies see 1999 down to 0.
const std::string kBaselineResult = SumOfSteps(2000.0, 1.0);
const std::string kInternalResult = SumOfSteps(1999.0, 0.0);

// The lines of 'strText'.
std::vector<std::string> LinesOf(const std::string& strText)
{
    std::vector<std::string> vLines;
    std::size_t nStart = 0;
    for (std::size_t nEnd; (nEnd = strText.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
        vLines.push_back(strText.substr(nStart, nEnd - nStart));
    return vLines;
}

// The figures of one line of the table: what stands in its figure columns, which
// must read as finite numbers above 0 (a ratio with its percent sign).
void ExpectSaneFigures(const std::string& strLine, const std::regex& shape)
{
    std::smatch match;
    ASSERT_TRUE(std::regex_match(strLine, match, shape)) << strLine;
    for (std::size_t i = 1; i < match.size(); ++i) {
        const std::string strFigure = match[i];
        char* pszEnd = nullptr;
        const double dFigure = std::strtod(strFigure.c_str(), &pszEnd);
        EXPECT_TRUE(std::isfinite(dFigure) && dFigure > 0.0) << strLine;
        EXPECT_TRUE(*pszEnd == '\0' || std::string(pszEnd) == "%") << strLine;
    }
}

// One printed table, from its first line on.
void ExpectTable(const std::vector<std::string>& vLines, std::size_t nFirst, long lRuns)
{
    const std::string B = "                 ";
    ASSERT_GE(vLines.size(), nFirst + 16);
    const std::string* pLine = &vLines[nFirst];
    const std::regex figures("(?:Cummulative      |Current          )\tMIPS      \\|\t([^\t]+)\t\t([^\t]+)");
    const std::regex ratios("(?:   Baseline:     |     w/call:     )\t([^\t]+)\t\t([^\t]+)\t([^\t]+)");
    EXPECT_EQ(pLine[0], B + "\t\t\t  Kovra   \t  Kovra   ");
    EXPECT_EQ(pLine[1], B + "\t\t\tInner Loop\tOuter Loop");
    EXPECT_EQ(pLine[2], B + "\t\t\t----------\t----------");
    EXPECT_EQ(pLine[3].rfind("Cummulative      \t", 0), 0u) << pLine[3];
    ExpectSaneFigures(pLine[3], figures);
    EXPECT_EQ(pLine[4], B + "\t----------+");
    EXPECT_EQ(pLine[5].rfind("   Baseline:     \t", 0), 0u) << pLine[5];
    ExpectSaneFigures(pLine[5], ratios);
    EXPECT_EQ(pLine[6].rfind("     w/call:     \t", 0), 0u) << pLine[6];
    ExpectSaneFigures(pLine[6], ratios);
    EXPECT_EQ(pLine[7], "");
    EXPECT_EQ(pLine[8].rfind("Current          \t", 0), 0u) << pLine[8];
    ExpectSaneFigures(pLine[8], figures);
    EXPECT_EQ(pLine[9], B + "\t----------+");
    ExpectSaneFigures(pLine[10], ratios);
    ExpectSaneFigures(pLine[11], ratios);
    EXPECT_EQ(pLine[12], "");
    EXPECT_EQ(pLine[13], B + "\tMIPS: Million Iterations Per Second.");
    EXPECT_EQ(pLine[14], B + "\tTotal Test Runs: " + std::to_string(lRuns));
    EXPECT_EQ(pLine[15], B + "\tClocks Per Second = 1000000");
    if (lRuns == 1) {
        // One run: the averages are that run's figures.
        EXPECT_EQ(pLine[3].substr(17), pLine[8].substr(17));
        EXPECT_EQ(pLine[5], pLine[10]);
        EXPECT_EQ(pLine[6], pLine[11]);
    }
}

TEST(PerformanceTest, PrintsItsResultsAndATableThatAccumulatesOverRuns)
{
    const SDemoRun run = RunDemo("70\n70\n99\n");
    ASSERT_TRUE(run.bEnded);
    EXPECT_EQ(run.nExitStatus, 0);
    const std::vector<std::string> vLines = LinesOf(run.strOutput);

    std::vector<std::size_t> vBaselines;
    for (std::size_t i = 0; i < vLines.size(); ++i)
        if (vLines[i].rfind("Baseline result: ", 0) == 0)
            vBaselines.push_back(i);
    ASSERT_EQ(vBaselines.size(), 2u) << run.strOutput;
    for (std::size_t nRun = 0; nRun < vBaselines.size(); ++nRun) {
        SCOPED_TRACE(nRun + 1);
        const std::size_t nFirst = vBaselines[nRun];
        ASSERT_GE(vLines.size(), nFirst + 3);
        EXPECT_EQ(vLines[nFirst], "Baseline result: " + kBaselineResult);
        EXPECT_EQ(vLines[nFirst + 1], "Internal result: " + kInternalResult);
        EXPECT_EQ(vLines[nFirst + 2], "External result: " + kBaselineResult) << "the host loop over linked counters";
        ExpectTable(vLines, nFirst + 3, static_cast<long>(nRun + 1));
    }
}

}  // namespace
