// Demonstration 10: each line typed is annotated, evaluated and read back in a
// private context that prints polar coordinates with seven fraction digits.

#include "DemoConsole.h"
#include "Demonstrations.h"
#include "kovra.h"

#include <cstdio>

namespace {

constexpr long kCommandLineCapacity = 1024;

// Shows where an error callback goes; it is installed for the first line only.
void MyErrorCallback(long) {}

bool EndsCommandLine(const char* pszLine)
{
    return pszLine[0] == '\r' || pszLine[0] == '\\' || pszLine[0] == '\0';
}

}  // namespace

void CommandLine()
{
    qxClearContext();
    qxSetRadixMark('P');
    qxSetAllowImpliedMult(false);
    qxCreatePrivateContext("RadixTest");
    qxSetContext("RadixTest", false);
    qxSetCoordinateFormat('P');
    qxSetAngleUnit('D');
    qxSetDefaultVariableScope('G');
    qxSetFormattedResultPrecisionLimit(7);
    qxSetErrorCallback(MyErrorCallback);

    char szLine[kCommandLineCapacity];
    while (GetInputString(szLine, sizeof szLine) && !EndsCommandLine(szLine)) {
        PrintText("  ");
        PrintText(qxAnnotateExp(szLine));
        PrintText("\n\n  ");
        PrintText(qxEvalExpStrToStr(szLine));
        PrintText("\n");
        if (qxGetLastErrorID() != 0) {
            PrintText(qxGetLastErrorText());
            std::printf("\n%ld\n", qxGetLastParseIndex());
        } else {
            PrintText("  ");
            PrintText(qxCheckExp(szLine));
            PrintText("\n");
        }
        std::fflush(stdout);
        qxClearErrorCallback();
    }

    qxClearErrorCallback();
    qxClearContext();
    qxDestroyPrivateContext("RadixTest");
    qxReset();
}
