// Demonstration 80: the sizes in bytes of the C types on the platform it was built for.

#include "DemoConsole.h"
#include "Demonstrations.h"

#include <cstddef>
#include <cstdio>

namespace {

struct STypeSize {
    const char* pszLabel;  // 13 characters wide
    std::size_t nBytes;
};

constexpr STypeSize kTypeSizes[] = {
    {"bool         ", sizeof(bool)},  {"char         ", sizeof(char)},      {"int          ", sizeof(int)},
    {"short        ", sizeof(short)}, {"long         ", sizeof(long)},      {"long long    ", sizeof(long long)},
    {"float        ", sizeof(float)}, {"double       ", sizeof(double)},    {"long double  ", sizeof(long double)},
};

}  // namespace

void ShowDataTypeSizes()
{
    PrintText("\n\nData Type sizes:\n\n");
    for (const STypeSize& type : kTypeSizes) {
        std::printf("%s%zu\n", type.pszLabel, type.nBytes);
        std::fflush(stdout);
    }
}
