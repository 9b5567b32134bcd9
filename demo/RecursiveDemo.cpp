// Demonstration 40: the factorial as an operator that calls itself, and as two
// operators that call each other; both give 720 for 6.

#include "DemoConsole.h"
#include "Demonstrations.h"
#include "kovra.h"

#include <cstdio>

namespace {

constexpr const char* kOperatorNames[] = {"fact", "facta", "factb"};

struct SDefinitionStep {
    const char* pszName;
    const char* pszBody;  // null: the step declares the operator without a body
};

// An operator declared without a body gets it later and compiles it at every call,
// so a body may name the operator itself, or one declared after it: facta and factb
// are both declared before either is given its body.
constexpr SDefinitionStep kDefinitionSteps[] = {
    {"fact", nullptr},
    {"fact", "if (x>0) then return (x * fact( x-1 )); else return 1; end"},
    {"facta", nullptr},
    {"factb", nullptr},
    {"facta", "if (x>0) then return (x * factb( x-1 )); else return 1; end"},
    {"factb", "if (x>0) then return (x * facta( x-1 )); else return 1; end"},
};

// Runs the steps in order up to the first that fails; returns its error, or 0.
long DefineRecursiveOperators()
{
    for (const SDefinitionStep& step : kDefinitionSteps) {
        const long lError = step.pszBody ? qxDefineExpOpStr('G', step.pszName, step.pszBody)
                                         : qxDefineExpOp('G', step.pszName, "prefix", "number", "number x", "sin",
                                                         nullptr);
        if (lError != 0)
            return lError;
    }
    return 0;
}

void EvaluateParsed(const char* pszText)
{
    const QXHandle hExpression = qxParseExp(pszText);
    if (hExpression != 0) {
        PrintText("  ");
        PrintText(qxEvalExpHndlToStr(hExpression));
        PrintText("\r\n");
    }
    if (qxGetLastErrorID() != 0) {
        PrintText(qxGetLastErrorText());
        PrintText("\r\n\n");
    }
    std::fflush(stdout);
}

}  // namespace

void RecursiveDemo()
{
    qxCreatePublicContext("RecurseContext");
    qxSetContext("RecurseContext", false);

    if (DefineRecursiveOperators() == 0) {
        EvaluateParsed("fact( 6 )");
        EvaluateParsed("facta( 6 )");
    } else {
        PrintFailure("Failed to load recursive operator.\r\n");
    }

    for (const char* pszName : kOperatorNames)
        qxDeleteOp('G', pszName);
    qxDestroyPublicContext("RecurseContext");
}
