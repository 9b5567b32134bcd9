/* A plain C host: includes the public header as C99, links libkovra_shared and
 * calls the interface. Exits 0 when every check holds. */
#include "kovra.h"

#include <stdio.h>
#include <string.h>

static int nFailures = 0;

static void Check(bool bHolds, const char* pszWhat)
{
    if (!bHolds) {
        printf("failed: %s\n", pszWhat);
        ++nFailures;
    }
}

int main(void)
{
    Check(qxLoadKovra(), "qxLoadKovra returns true");
    Check(qxVersion() == 2.5, "qxVersion is 2.5");
    Check(qxGetKovraObjectCount() == 0, "no live object before start-up");

    Check(qxInitialize(NULL), "qxInitialize starts the library");
    Check(strcmp(qxGetCurrentContextName(), "Kovra") == 0, "the primary context is current");

    qxSetOutputBase('H');
    Check(qxGetOutputBase() == 'H', "a run-time setting reaches the current context");
    QXHandle ullContext = qxCreatePublicContext("Host");
    Check(ullContext != 0, "a public context is created");
    Check(qxSetContext("Host", true) == ullContext, "the public context is selected with its lock");
    Check(strcmp(qxGetContextName(ullContext), "Host") == 0, "the context is named by its handle");
    Check(qxReleaseContext(), "its lock is released");

    Check(qxEvalExpStr("2*(3+4)") == 'N', "text evaluates to a number");
    Check(qxGetLastNumResult() == 14.0, "the last result is 14");
    Check(strcmp(qxEvalExpStrToStr("2*(3+4)"), "0xE.0") == 0, "result text in the output base");
    QXHandle ullExpression = qxParseExp("(1+2)*3");
    Check(ullExpression != 0, "text parses");
    Check(qxEvalExpHndlToNum(ullExpression) == 9.0, "the parsed expression gives 9");
    Check(qxEvalExpHndlToNum(ullExpression) == 9.0, "and 9 again");
    qxDeleteExp(ullExpression);
    Check(qxEvalExpHndl(ullExpression) == 'X', "a deleted expression's handle names nothing");
    Check(qxParseExp("(1+2") == 0, "text that does not convert gives no handle");

    Check(qxUnloadKovra(), "qxUnloadKovra shuts the library down");
    Check(qxGetKovraObjectCount() == 0, "no live object after shut-down");
    Check(!qxInitialize(NULL), "the library cannot start again");
    return nFailures == 0 ? 0 : 1;
}
