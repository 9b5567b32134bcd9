// kovra_demo: the console demonstration of the exported interface.

#include "kovra.h"

#include <cstdio>

int main()
{
    std::printf("Kovra %.1f\n", qxVersion());
    return 0;
}
