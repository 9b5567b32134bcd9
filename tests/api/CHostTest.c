/* A plain C host: includes the public header as C99, links libkovra_shared and
 * calls the interface. Exits 0 when every check holds. */
#include "kovra.h"

#include <stdio.h>
#include <string.h>

static int nFailures = 0;

/* A host function: the sum of the squares of its two operands. */
static long SumOfSquares(QXHandle handle)
{
    /* Both operands are read first; a call with other than two operands, or with a signature other
       than "NN" (two numbers), returns 10002 instead of setting a result, and the evaluation takes
       that return as the operator's failure. */
    double dFirst = qxGetNumParm(handle, 0);
    double dSecond = qxGetNumParm(handle, 1);
    if (qxGetParmCount(handle) != 2 || strcmp(qxGetParmSig(handle), "NN") != 0)
        return 10002;
    /* For sumsq(3, 4) the result set is 3*3 + 4*4 = 25. */
    return qxSetNumResult(handle, dFirst * dFirst + dSecond * dSecond);
}

/* A failed check prints its text and adds to nFailures but never stops main, so every later check
   still runs and the exit status is 1 if any one failed. */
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

    /* The output base H also holds in Host, created next, so 14 later prints there as 0xE.0. */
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
    /* After qxDeleteExp the same handle evaluates to type 'X', so a host must not rely on an old
       handle. */
    Check(qxEvalExpHndl(ullExpression) == 'X', "a deleted expression's handle names nothing");
    Check(qxParseExp("(1+2") == 0, "text that does not convert gives no handle");
    Check(qxGetLastErrorID() == 2050, "its error is the converter's");
    Check(strcmp(qxGetLastErrorText(), "Postfixer: missing right parenthesis") == 0, "with its text");
    Check(qxDefineError('G', 10001, "host failure") && strcmp(qxGetErrorText(10001), "host failure") == 0,
          "a host error gets its text");

    /* The library reads and writes x through the address of dHostX, so x * 2 gives 1.5 * 2 = 3,
       and after the host stores -4 it gives -8 without a new parse. */
    double dHostX = 1.5;
    Check(qxLinkNumVar('G', "x", &dHostX), "a host double is linked");
    ullExpression = qxParseExp("x * 2");
    Check(qxEvalExpHndlToNum(ullExpression) == 3.0, "the expression reads the host's x");
    dHostX = -4.0;
    Check(qxEvalExpHndlToNum(ullExpression) == -8.0, "and the host's change to it");
    Check(qxSetNumVar('G', "x", 0.25) && dHostX == 0.25, "a library write lands in the host's memory");
    /* With x at 0.25, x = x * 4 stores 1.0 into dHostX, and the assignment itself evaluates to
       1.0. */
    Check(qxEvalExpStrToNum("x = x * 4") == 1.0 && dHostX == 1.0, "so does an assignment");
    /* The parsed "x * 2" still refers to x, so deletion is refused with 3440; once that expression
       is deleted the same call returns 0. */
    Check(qxDeleteVar('G', "x") == 3440, "the kept expression uses the variable");
    qxDeleteExp(ullExpression);
    Check(qxDeleteVar('G', "x") == 0, "then it can be deleted");
    /* The check names it 2 by 3; element (1, 2), set next, is called its last one, which holds
       when indices start at 0. */
    Check(qxCreateNumArray('G', "a", 2, 2, 3, 0, 0, 0, 0) != 0, "an array of 2 by 3");
    Check(qxSetNumArrayElement('G', "a", 5.0, 2, 1, 2, 0, 0, 0, 0), "its last element is set");
    Check(qxGetNumArrayElement('G', "a", 2, 1, 2, 0, 0, 0, 0) == 5.0, "and read back");

    Check(qxLinkCallbackOp('G', "sumsq", "prefix", "number", "number a, number b", NULL, SumOfSquares) == 0,
          "a host function becomes an operator");
    /* sumsq(3, 4) + 1 = 25 + 1 = 26. */
    Check(qxEvalExpStrToNum("sumsq(3, 4) + 1") == 26.0, "the expression calls it");
    /* hyp(6, 8) calls the host's sumsq(6, 8) = 36 + 64 = 100 and raises it to 0.5, giving 10. */
    Check(qxDefineExpOp('G', "hyp", "prefix", "number", "number a, number b", NULL, "(sumsq(a, b))^0.5") == 0,
          "an operator written in the language");
    Check(qxEvalExpStrToNum("hyp(6, 8)") == 10.0, "calls the host's operator in its body");
    Check(qxDeleteOp('G', "sumsq") == 0 && !qxIsOp('G', "sumsq"), "the host's operator is deleted");

    /* After unloading, no library object is left and qxInitialize refuses to start the library a
       second time. */
    Check(qxUnloadKovra(), "qxUnloadKovra shuts the library down");
    Check(qxGetKovraObjectCount() == 0, "no live object after shut-down");
    Check(!qxInitialize(NULL), "the library cannot start again");
    return nFailures == 0 ? 0 : 1;
}
