// Demonstration 50: the lines typed are evaluated by turns in two private contexts,
// one without implied multiplication printing decimal results, one with it printing
// hexadecimal results.

#include "DemoConsole.h"
#include "Demonstrations.h"
#include "kovra.h"

void ContextDemo()
{
    qxClearContext();
    qxSetAllowImpliedMult(false);
    qxSetOutputBase('D');
    qxCreatePrivateContext("FirstContext");
    qxClearContext();
    qxSetAllowImpliedMult(true);
    qxSetOutputBase('H');
    qxCreatePrivateContext("SecondContext");

    const char* const kContextsByTurn[] = {"FirstContext", "SecondContext"};
    long lLine = 0;
    RunLineLoop([&] { qxSetContext(kContextsByTurn[lLine++ % 2], false); });

    qxDestroyPrivateContext("FirstContext");
    qxDestroyPrivateContext("SecondContext");
}
