/* A tiny host built against an installed Kovra: starts the library, uses a
 * context, evaluates text and a parsed expression, and shuts it down. Exits 0 when
 * all went as it should. */
#include <kovra.h>

#include <stdio.h>
#include <string.h>

int main(void)
{
    if (!qxInitialize(NULL) || strcmp(qxGetCurrentContextName(), "Kovra") != 0) {
        printf("the library did not start\n");
        return 1;
    }
    if (qxCreatePublicContext("Host") == 0 || qxSetContext("Host", false) == 0) {
        printf("no public context\n");
        return 1;
    }
    QXHandle ullExpression = qxParseExp("2*(3+4)");
    if (qxEvalExpStrToNum("1/4") != 0.25 || qxEvalExpHndlToNum(ullExpression) != 14.0) {
        printf("evaluation went wrong\n");
        return 1;
    }
    if (!qxUnloadKovra() || qxGetKovraObjectCount() != 0) {
        printf("the library did not shut down\n");
        return 1;
    }
    printf("Kovra %.1f\n", qxVersion());
    return 0;
}
