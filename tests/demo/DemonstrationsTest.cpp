// kovra_demo end to end: each row chooses a demonstration from the menu, types its
// lines and compares everything the demonstration printed, up to the menu that
// follows it, with the texts it must print.

#include "DemoProcess.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SDemonstrationCase {
    const char* pszName;
    const char* pszChoice;
    std::vector<std::string> vLines;  // typed after the choice, each with its line feed
    std::string strExpected;          // printed between the two menus
};

std::string DataTypeSizes()
{
    return "\n\nData Type sizes:\n\n"
           "bool         " + std::to_string(sizeof(bool)) + "\n"
           "char         " + std::to_string(sizeof(char)) + "\n"
           "int          " + std::to_string(sizeof(int)) + "\n"
           "short        " + std::to_string(sizeof(short)) + "\n"
           "long         " + std::to_string(sizeof(long)) + "\n"
           "long long    " + std::to_string(sizeof(long long)) + "\n"
           "float        " + std::to_string(sizeof(float)) + "\n"
           "double       " + std::to_string(sizeof(double)) + "\n"
           "long double  " + std::to_string(sizeof(long double)) + "\n";
}

// Each result line of a line loop follows the prompt of the line it answers.
std::string LineLoop(const std::vector<std::string>& vPrinted)
{
    std::string strOutput;
    for (const std::string& strPrinted : vPrinted)
        strOutput += "> " + strPrinted;
    return strOutput + "> ";  // the line that ends the loop
}

const SDemonstrationCase kDemonstrations[] = {
    {"data type sizes", "80", {}, DataTypeSizes()},
    {"command line: a line that converts, one that does not",
     "10",
     {"a = 2*(3+4)", "2*(3", "\\"},
     LineLoop({
         // The annotated listing, the result at seven digits and the text read back.
         "  \n@a\t\ta\n#d2\t\td2\n#d3\t\td3\n#d4\t\td4\n!1101.2\t\t+\n!1301.2\t\t*\n!101.2\t\t=\n;\n\n"
         "  14.0000000\n"
         "  a=2*(3+4)\n",
         // No listing, the last result again, the error and where conversion stopped.
         "  \n\n"
         "  14.0000000\n"
         "Postfixer: missing right parenthesis\n"
         "4\n",
     })},
    {"external operators: host functions and an operator of the language",
     "20",
     {"yfunc(6, 3)", "zfunc(2, 10)", "xfunc(1, \"a\", true)", ""},
     LineLoop({
         "  2.000000000000\n",
         "  1024.000000000000\n",
         "  true\n",
     })},
    {"external variables: linked and library storage",
     "30",
     {"fester", "hodaddy[0,1]", "hodaddy[1,0]", "hodaddy[1,1]", "oohbaby[1,2,1]", "oohbaby[2,2,2]", "frodo",
      "gandalf[0,1]", "gandalf[1,0]", "sauron[0,0]", "sauron[1,1]", "zindo[4]", "gimli[15]", "samwise", "wazoo",
      "fester = 3", "fester", "oohbaby[0,0,2] = oohbaby[0,0,2] * 10", "oohbaby[0,0,2]", "2*(3", ""},
     LineLoop({
         "  14.000000000000\n",
         "  1959.050000000000\n",
         "  1958.050000000000\n",
         "  0.000000000000\n",
         "  121.000000000000\n",
         "  222.000000000000\n",
         "  ( 22.000000000000 |_ -31.000000000000 )\n",
         "  ( 1959.050000000000 |_ 14.000000000000 )\n",
         "  ( 1958.050000000000 |_ 1.000000000000 )\n",
         "  ( 2000.000000000000 |_ -3000.000000000000 )\n",
         "  0.000000000000\n",  // the host storage nothing set is zero
         "  vrask\n",
         "  \n",
         "  \n",
         "  \n",  // setting wazoo made nothing
         "  3.000000000000\n",
         "  3.000000000000\n",  // read back from the host double the line assigned
         "  20.000000000000\n",
         "  20.000000000000\n",
         "  20.000000000000\nPostfixer: missing right parenthesis\n",
     })},
    {"recursive operators: the factorial calling itself, and two calling each other",
     "40",
     {},
     "  720.000000000000\r\n"
     "  720.000000000000\r\n"},
    {"select-case: the grade points of a score out of 100, read from select.qxo",
     "60",
     {"stepfunc(95)", "stepfunc(100)", "stepfunc(85)", "stepfunc(72)", "stepfunc(61)", "stepfunc(59.5)",
      "stepfunc(-5)", "stepfunc(\"a\")", ""},
     LineLoop({
         "  4.000000000000\n",
         "  4.000000000000\n",
         "  3.000000000000\n",
         "  2.000000000000\n",
         "  1.000000000000\n",
         "  0.000000000000\n",
         "  0.000000000000\n",
         // A string is no number x: the last result stays, with the error.
         "  0.000000000000\nExecutor: operand type mismatch\n",
     })},
    {"multiple contexts: by turns without and with implied multiplication",
     "50",
     {"2*7", "2 7", "2 7", "0.5", ""},
     LineLoop({
         "  14.000000000000\n",
         "  0xE.0\n",
         // The first context keeps its own last result.
         "  14.000000000000\nExecutor: too many operands supplied to operator\n",
         "  0x.8\n",
     })},
};

TEST(Demonstrations, PrintWhatTheUserAsked)
{
    for (const SDemonstrationCase& c : kDemonstrations) {
        SCOPED_TRACE(c.pszName);
        std::string strInput = std::string(c.pszChoice) + "\n";
        for (const std::string& strLine : c.vLines)
            strInput += strLine + "\n";
        const SDemoRun run = RunDemo(strInput + "99\n");
        ASSERT_TRUE(run.bEnded);
        EXPECT_EQ(run.nExitStatus, 0);
        EXPECT_EQ(run.strOutput, kMenuPrompt + c.strExpected + kMenuPrompt);
    }
}

// Every demonstration leaves the library as it found it: run twice, each prints the
// same; the command line's global variable went with its context.
TEST(Demonstrations, RunAgainTheyStartAfresh)
{
    const SDemoRun run = RunDemo("10\na = 5\n\\\n10\na\n\\\n30\nfester = 3\n\n30\nfester\n\n99\n");
    ASSERT_TRUE(run.bEnded);
    const std::string strAnswerA = "  \n@a\t\ta\n#d5\t\td5\n!101.2\t\t=\n;\n\n  5.0000000\n  a=5\n";
    const std::string strNoA = "  \n@a\t\ta\n;\n\n  \n  a\n";
    EXPECT_EQ(run.strOutput, kMenuPrompt + "> " + strAnswerA + "> " + kMenuPrompt + "> " + strNoA + "> " +
                                 kMenuPrompt + "> " + "  3.000000000000\n" + "> " + kMenuPrompt + "> " +
                                 "  14.000000000000\n" + "> " + kMenuPrompt);
}

// The demonstrations that define operators delete them with their contexts: chosen
// again, each defines them afresh and prints what it printed the first time.
TEST(Demonstrations, ThoseDefiningOperatorsRunAgainAlike)
{
    struct SCase {
        const char* pszInput;  // one choice with its lines
        std::string strPrinted;
    };
    const SCase kCases[] = {
        {"40\n", "  720.000000000000\r\n  720.000000000000\r\n"},
        {"60\nstepfunc(72)\n\n", "> " + std::string("  2.000000000000\n") + "> "},
        {"20\nzfunc(2, 3)\n\n", "> " + std::string("  8.000000000000\n") + "> "},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszInput);
        const SDemoRun run = RunDemo(std::string(c.pszInput) + c.pszInput + "99\n");
        ASSERT_TRUE(run.bEnded);
        EXPECT_EQ(run.strOutput, kMenuPrompt + c.strPrinted + kMenuPrompt + c.strPrinted + kMenuPrompt);
    }
}

}  // namespace
