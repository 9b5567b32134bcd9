// Demonstration 60: the operator "stepfunc", read from the operator file "select.qxo"
// in the working directory, is used in the line loop.

#include "DemoConsole.h"
#include "Demonstrations.h"
#include "kovra.h"

void SelectDemo()
{
    qxCreatePublicContext("SelectContext");
    qxSetContext("SelectContext", false);

    const std::string strPath = OperatorFilePath("select.qxo");
    if (qxReadExpOp('G', "stepfunc", "prefix", "number", "number x", "sin", strPath.c_str()) != 0)
        PrintFailure("Failed to load STEPFUNC operator.\r\n");

    RunLineLoop();
    qxDestroyPublicContext("SelectContext");
}
