/* A plain C host: includes the public header as C99, links libkovra_shared and
 * calls the interface. Exits 0 when every check holds. */
#include "kovra.h"

#include <stdio.h>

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
    return nFailures == 0 ? 0 : 1;
}
