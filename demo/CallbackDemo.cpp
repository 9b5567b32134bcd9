// Demonstration 20: two operators implemented by functions of this program and one
// written in the language, used in the line loop: yfunc(6, 3) is 2, zfunc(2, 10) is
// 1024, and xfunc(1, "text", true) is true.

#include "DemoConsole.h"
#include "Demonstrations.h"
#include "kovra.h"

namespace {

// Reads every operand as a host function may; only the third becomes the result.
long MyExternalFunction(QXHandle hOperator)
{
    qxGetParmSig(hOperator);
    qxGetNumParm(hOperator, 0);
    qxGetRealParm(hOperator, 0);
    qxGetImagParm(hOperator, 0);
    qxGetStrParm(hOperator, 1);
    qxSetBoolResult(hOperator, qxGetBoolParm(hOperator, 2));
    return 0;
}

long MyOtherExternalFunction(QXHandle hOperator)
{
    qxSetNumResult(hOperator, qxGetNumParm(hOperator, 0) / qxGetNumParm(hOperator, 1));
    return 0;
}

}  // namespace

void CallbackDemo()
{
    qxCreatePublicContext("CallbackDemo");
    if (qxSetContext("CallbackDemo", false) == 0)
        PrintFailure("Failed to set Kovra context.\r\n");

    qxLinkCallbackOp('G', "xfunc", "prefix", "boolean", "number first, string second, boolean third", "/",
                     MyExternalFunction);
    qxLinkCallbackOp('G', "yfunc", "prefix", "number", "number first, number second", "^", MyOtherExternalFunction);
    if (qxDefineExpOp('G', "zfunc", "prefix", "number", "number first, number second", "/", "first^second") != 0)
        PrintFailure("Failed to load external operator.\r\n");

    RunLineLoop();
    qxDestroyPublicContext("CallbackDemo");
}
